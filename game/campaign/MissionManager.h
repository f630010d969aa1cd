#pragma once
// The process-wide mission catalogue and campaign progress. Each mission is a named
// chapter of levels; per level the catalogue holds the scene, the cash reward, the
// experience and the objective text. The selected mission ("CurrentUnLockedMission")
// and each mission's highest unlocked level (key = the mission's name) live in the
// preference store; the selected level and the menu to open are memory only.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/ProcessState.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class MissionManager : public engine::Component {
public:
    // One mission; every array is indexed by the level number counted from 0, and the
    // number of objective texts is the number of levels.
    struct Mission {
        std::string MissionName;
        std::vector<std::string> SceneName;
        std::vector<int> reward;
        std::vector<int> Xp;
        std::vector<std::string> MSG;
        std::vector<int> ObjectiveTimeOrKill;

        static void Reflect(engine::TypeBuilder<Mission>& t);
    };

    std::vector<Mission> TotalMissions;  // display order; the first is the default selection
    int SelectedLevel = 0;               // level of the selected mission played next
    std::string CurrentMenu = "MainMenu";  // main menu screen to open when the menu scene starts

    // Level starts left before the main menu offers the rate-us pop-up again.
    static inline engine::Static<int> showRateUsPupRandomly{2};
    static inline engine::Static<engine::Handle<MissionManager>> _Instance{{}};

    // The registered catalogue, else the first active one in the loaded scenes
    // (which then becomes the registered one); null when there is none.
    static MissionManager* Instance();

    void Awake() override;

    std::string GetSelectedMission() const;
    void SetSelectedMission(const std::string& MissionName);
    int GetunLockedLevels(const std::string& MissionName) const;
    std::string GetMissionType() const;
    int GetTotalLevel(const std::string& MissionName) const;
    std::string GetCurrentObjective(const std::string& MissionName, int levelNo) const;
    // The same text without a copy (screens that refresh often keep their own buffer).
    const std::string& CurrentObjectiveText(const std::string& MissionName, int levelNo) const;
    std::string GetSceneName() const;
    std::string GetSceneName(const std::string& MissionName, int levelNo) const;
    int GetReward(const std::string& MissionName, int levelNo) const;
    int GetXP(const std::string& MissionName, int levelNo) const;
    int ObjectiveTimerOrTotalKill(const std::string& MissionName, int levelNo) const;
    bool CheckToSeeIfAnyLevelOneCleared() const;
    // Advances progression after the selected level was won.
    void SetNextLevel();
    // The level a win of the selected level would unlock now (SetNextLevel's rule), or -1.
    int LevelUnlockedByWin() const;

    static void Reflect(engine::TypeBuilder<MissionManager>& t);

private:
    // The last record with that name (lookups walk the whole catalogue), or null.
    const Mission* Find(const std::string& name) const;

    static inline engine::Static<bool> ObjCreated{false};
};

} // namespace game
