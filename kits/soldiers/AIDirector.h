#pragma once
// Scene-wide control of the soldiers: the tuning records per difficulty, the
// difficulty in play, and the order to stop fighting. Soldiers look for it every
// time they decide what to do, so changes apply at once to all of them.
//
//   {"type": "AIDirector", "difficulty": "Hard",
//    "tunings": [{"name": "Easy", "reactionTime": 1.2}, {"name": "Hard", "reactionTime": 0.3}]}
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "kits/soldiers/SoldierTuning.h"

namespace kits {

class AIDirector : public engine::Component {
public:
    std::vector<SoldierTuning> tunings;
    std::string difficulty = "Medium";

    void Awake() override;
    void OnDestroy() override;

    // The first director that woke in this engine, else an active one in the scene; null when none.
    static AIDirector* Instance();
    // Instance(), or a new object "AIDirector" when there is none.
    static AIDirector& Ensure();

    // Every soldier forgets its targets and holds fire until Resume, soldiers
    // activated later too.
    void DropAllTargets();
    void Resume();
    bool targetsDropped() const { return targetsDropped_; }

    // Chooses the records used from now on; an unknown name is kept and reported, and
    // soldiers then use their own tuning.
    void SetDifficulty(const std::string& name);
    // The record named `name`, or (empty name) the one of the current difficulty; null when none.
    const SoldierTuning* FindTuning(const std::string& name = {}) const;

    static void Reflect(engine::TypeBuilder<AIDirector>& t);

private:
    void CheckTunings();
    bool targetsDropped_ = false;
};

} // namespace kits
