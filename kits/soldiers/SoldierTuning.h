#pragma once
// How a soldier sees, moves and shoots at one difficulty. Records are authored per
// difficulty name ("Easy", "Medium", "Hard") on the AIDirector; a soldier without a
// matching record uses its own copy.
#include <string>
#include <string_view>
#include <vector>

#include "engine/registry/TypeBuilder.h"

namespace kits {

struct SoldierTuning {
    std::string name = "Medium";
    float sightRange = 35.0f;        // metres; opponents farther away are not seen
    float fieldOfView = 140.0f;      // degrees, full width of the view cone
    float reactionTime = 0.6f;       // seconds from spotting a target to the first shot
    int burstLength = 3;             // shots per burst
    float shotInterval = 0.12f;      // seconds between shots of a burst
    float burstPause = 1.2f;         // seconds between bursts
    float spreadAngle = 4.0f;        // degrees off the aim line a shot may go
    float damage = 8.0f;             // per hit, before the hit zone multiplier
    float preferredRange = 14.0f;    // the soldier closes in to about this distance
    float moveSpeed = 3.5f;          // metres per second on the navigation mesh
    float coverSearchRadius = 9.0f;  // how far it looks for cover around itself
    float repositionTime = 7.0f;     // seconds in one spot before moving elsewhere
    float memoryTime = 4.0f;         // seconds a lost target is still hunted at its last seen spot

    // First record with that name (exact, case-sensitive), or null.
    static const SoldierTuning* Find(const std::vector<SoldierTuning>& records, std::string_view name);
    // Empty when the values can be used; otherwise what is wrong ("burstLength must be at least 1").
    std::string Problem() const;

    static void Reflect(engine::TypeBuilder<SoldierTuning>& t) {
        t.Name("SoldierTuning")
            .Field("name", &SoldierTuning::name)
            .Field("sightRange", &SoldierTuning::sightRange)
            .Field("fieldOfView", &SoldierTuning::fieldOfView)
            .Field("reactionTime", &SoldierTuning::reactionTime)
            .Field("burstLength", &SoldierTuning::burstLength)
            .Field("shotInterval", &SoldierTuning::shotInterval)
            .Field("burstPause", &SoldierTuning::burstPause)
            .Field("spreadAngle", &SoldierTuning::spreadAngle)
            .Field("damage", &SoldierTuning::damage)
            .Field("preferredRange", &SoldierTuning::preferredRange)
            .Field("moveSpeed", &SoldierTuning::moveSpeed)
            .Field("coverSearchRadius", &SoldierTuning::coverSearchRadius)
            .Field("repositionTime", &SoldierTuning::repositionTime)
            .Field("memoryTime", &SoldierTuning::memoryTime);
    }
};

} // namespace kits
