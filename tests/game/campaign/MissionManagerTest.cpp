/*
 * Checks the mission catalogue: lookups by mission and level, the stored progress, and the single
 * shared instance. Progress is one integer per mission, stored under the mission's own name and
 * holding the highest unlocked level, counted from zero. The selected mission is stored too, while
 * the selected level lives in the object. Waking up writes missing keys and picks the selection,
 * so records have to be in place before that. SetNextLevel then moves the selection and the stored
 * progress, and LevelUnlockedByWin tells beforehand what it will unlock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "game/GameTypes.h"
#include "game/campaign/MissionManager.h"
#include "game/shell/PrefKeys.h"

using engine::GameObject;
using engine::PlayerPrefs;
using game::MissionManager;
namespace Keys = game::PrefKeys;

namespace {

// Fills the parallel lists with one entry per level, each value derived from its index so that a
// wrong lookup shows. With a base of 900, level 4 has reward 904, experience 50 and time or kill
// value 64.
MissionManager::Mission MakeMission(const std::string& name, int levels, int rewardBase = 100) {
    MissionManager::Mission m;
    m.MissionName = name;
    for (int i = 0; i < levels; ++i) {
        m.SceneName.push_back(name + "_scene" + std::to_string(i));
        m.reward.push_back(rewardBase + i);
        m.Xp.push_back(10 * (i + 1));
        m.MSG.push_back(name + " objective " + std::to_string(i));
        m.ObjectiveTimeOrKill.push_back(60 + i);
    }
    return m;
}

engine::EngineConfig FixtureConfig() {
    engine::EngineConfig c;
    c.contentDir = std::string(FPS_TEST_FIXTURES) + "/economy";
    return c;
}

struct MissionManagerTest : ::testing::Test {
    // The engine member is built before this body runs, so the types are registered with an engine
    // already present and before any test spawns a catalogue.
    MissionManagerTest() {
        engine::RegisterEngineTypes();
        game::RegisterGameTypes();
    }

    // A catalogue object whose records are set before it wakes up, as content would.
    MissionManager* Spawn(std::vector<MissionManager::Mission> missions) {
        GameObject* go = GameObject::Create("Missions");
        // Switched off before the component is added. Otherwise it would wake with an empty list
        // and write no keys for these missions.
        go->SetActive(false);
        auto* m = go->AddComponent<MissionManager>();
        m->TotalMissions = std::move(missions);
        go->SetActive(true);
        return m;
    }

    engine::Engine engine{FixtureConfig()};
};

TEST_F(MissionManagerTest, FirstRunWritesEveryMissionKeyAndSelectsTheFirstMission) {
    PlayerPrefs::SetInt("B", 2);  // progress from an earlier run is kept
    MissionManager* m = Spawn({MakeMission("A", 3), MakeMission("B", 4)});
    // HasKey shows that the key was really written, which a value of 0 might not prove on its own.
    EXPECT_TRUE(PlayerPrefs::HasKey("A"));
    EXPECT_EQ(PlayerPrefs::GetInt("A"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("B"), 2);
    // Nothing was selected before, so the first record wins, even though B has more progress.
    EXPECT_EQ(PlayerPrefs::GetString(Keys::CurrentUnLockedMission), "A");
    EXPECT_EQ(m->SelectedLevel, 0);
    EXPECT_EQ(m->CurrentMenu, "MainMenu");
    EXPECT_EQ(MissionManager::Instance(), m);
}

TEST_F(MissionManagerTest, StartUpOffersTheHighestUnlockedLevelOfTheStoredSelection) {
    PlayerPrefs::SetString(Keys::CurrentUnLockedMission, "B");
    PlayerPrefs::SetInt("B", 3);
    MissionManager* m = Spawn({MakeMission("A", 3), MakeMission("B", 4)});
    EXPECT_EQ(PlayerPrefs::GetString(Keys::CurrentUnLockedMission), "B");
    EXPECT_EQ(m->SelectedLevel, 3);
    EXPECT_EQ(m->GetSceneName(), "B_scene3");

    // Changing the mission moves the selected level as well: 3 for B becomes 0 for A. Code that
    // wants a particular level must set it after this call.
    m->SetSelectedMission("A");
    EXPECT_EQ(m->GetSelectedMission(), "A");
    EXPECT_EQ(m->SelectedLevel, 0);
    EXPECT_EQ(m->GetMissionType(), "A");
}

TEST_F(MissionManagerTest, LookupsTakeTheLastRecordOfANameAndDefaultOutsideTheCatalogue) {
    // Two records share the name "A", with 3 and 5 levels. Their reward bases of 100 and 900 tell
    // which one a lookup used, and level 4 exists only in the later one.
    MissionManager* m = Spawn({MakeMission("A", 3, 100), MakeMission("B", 2), MakeMission("A", 5, 900)});
    struct Case {
        std::string mission;
        int level;
        int reward, xp, timeOrKill;
        std::string scene, objective;
    };
    const std::vector<Case> cases = {
        {"A", 0, 900, 10, 60, "A_scene0", "A objective 0"},  // the later "A" wins
        {"A", 4, 904, 50, 64, "A_scene4", "A objective 4"},
        {"B", 1, 101, 20, 61, "B_scene1", "B objective 1"},
        {"A", 5, 0, 0, 0, "", ""},   // past the last level
        {"A", -1, 0, 0, 0, "", ""},  // before the first
        {"a", 0, 0, 0, 0, "", ""},   // names match exactly
        {"Z", 0, 0, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission + " level " + std::to_string(c.level));
        EXPECT_EQ(m->GetReward(c.mission, c.level), c.reward);
        EXPECT_EQ(m->GetXP(c.mission, c.level), c.xp);
        EXPECT_EQ(m->ObjectiveTimerOrTotalKill(c.mission, c.level), c.timeOrKill);
        EXPECT_EQ(m->GetSceneName(c.mission, c.level), c.scene);
        EXPECT_EQ(m->GetCurrentObjective(c.mission, c.level), c.objective);
    }
    // The last record counts here too, giving 5 and not the 3 of the first or the sum of 8.
    EXPECT_EQ(m->GetTotalLevel("A"), 5);
    EXPECT_EQ(m->GetTotalLevel("B"), 2);
    EXPECT_EQ(m->GetTotalLevel("Z"), 0);

    // A selection the catalogue does not hold.
    m->SetSelectedMission("Z");
    // Lookups without arguments go through the stored selection, so an unknown mission yields
    // empty strings instead of the previous mission's data.
    EXPECT_EQ(m->GetMissionType(), "");
    EXPECT_EQ(m->GetSceneName(), "");
}

TEST_F(MissionManagerTest, SetNextLevelUnlocksAfterTheNewestLevelAndOnlyStepsOnAfterAReplay) {
    struct Case {
        const char* what;
        // The stored number is the highest unlocked level and the selected one is the level just
        // won. Progress grows only when the two are equal and a further level exists.
        int stored, selected;
        int wantSelected, wantStored;
    };
    // Mission "A" has 3 levels.
    const std::vector<Case> cases = {
        {"newest level won", 0, 0, 1, 1},
        {"newest middle level won", 1, 1, 2, 2},
        {"older level replayed", 2, 0, 1, 2},
        {"last level won", 2, 2, 2, 2},
        {"stored level beyond the mission", 7, 2, 2, 7},
    };
    MissionManager* m = Spawn({MakeMission("A", 3)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerPrefs::SetInt("A", c.stored);
        m->SelectedLevel = c.selected;
        // With stored 2 and selected 0, the selection steps to 1 and the progress stays at 2. With
        // both at 2, the last of three levels, neither moves.
        m->SetNextLevel();
        EXPECT_EQ(m->SelectedLevel, c.wantSelected);
        EXPECT_EQ(PlayerPrefs::GetInt("A"), c.wantStored);
    }
}

TEST_F(MissionManagerTest, LevelUnlockedByWinForetellsWhatSetNextLevelUnlocks) {
    struct Case {
        const char* what;
        const char* mission;
        int stored, selected;
        int want;  // the level unlocked, -1 for none
    };
    // Mission "A" has 3 levels; "Retired" is not in the catalogue.
    const std::vector<Case> cases = {
        {"newest level won", "A", 0, 0, 1},
        {"newest middle level won", "A", 1, 1, 2},
        {"older level replayed", "A", 2, 0, -1},
        {"last level won", "A", 2, 2, -1},
        {"selected beyond the unlocked level", "A", 0, 2, -1},
        {"mission outside the catalogue", "Retired", 0, 0, -1},
    };
    // One catalogue serves all cases, since a second one would remove itself while the first is
    // alive. Each case therefore resets its own progress and selection.
    MissionManager* m = Spawn({MakeMission("A", 3)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerPrefs::SetInt(c.mission, c.stored);
        m->SetSelectedMission(c.mission);
        // Set after choosing the mission, because that call changes the selected level.
        m->SelectedLevel = c.selected;
        EXPECT_EQ(m->LevelUnlockedByWin(), c.want);
        m->SetNextLevel();
        // The forecast must match what is stored afterwards: the level it named, or the old value
        // when it answered -1. This also proves that asking did not unlock anything by itself.
        EXPECT_EQ(PlayerPrefs::GetInt(c.mission), c.want >= 0 ? c.want : c.stored);
    }
}

TEST_F(MissionManagerTest, WinningLevelZeroTwiceUnlocksOnlyOnce) {
    MissionManager* m = Spawn({MakeMission("A", 3)});
    m->SetNextLevel();
    EXPECT_EQ(m->SelectedLevel, 1);
    // The stored number is an index, so 1 means that levels 0 and 1 are open.
    EXPECT_EQ(m->GetunLockedLevels("A"), 1);
    EXPECT_TRUE(m->CheckToSeeIfAnyLevelOneCleared());

    m->SelectedLevel = 0;  // replayed by hand from the selection screen
    m->SetNextLevel();
    // The replay moves the selection to 1 again, but level 1 was open already and the progress
    // does not rise to 2.
    EXPECT_EQ(m->SelectedLevel, 1);
    EXPECT_EQ(m->GetunLockedLevels("A"), 1);
}

TEST_F(MissionManagerTest, SetNextLevelLeavesAMissionOutsideTheCatalogueAlone) {
    MissionManager* m = Spawn({MakeMission("A", 3)});
    EXPECT_FALSE(m->CheckToSeeIfAnyLevelOneCleared());
    PlayerPrefs::SetInt("Retired", 2);  // progress of a mission no longer authored
    m->SetSelectedMission("Retired");
    m->SelectedLevel = 0;
    m->SetNextLevel();
    // With no record there is no level count to step within, so both the selection and the old
    // progress must stay as they are.
    EXPECT_EQ(m->SelectedLevel, 0);
    EXPECT_EQ(PlayerPrefs::GetInt("Retired"), 2);
    // Only catalogue missions count as cleared.
    EXPECT_FALSE(m->CheckToSeeIfAnyLevelOneCleared());
}

TEST_F(MissionManagerTest, ACopyFromAReloadedSceneAddsItsKeysAndRemovesItself) {
    MissionManager* first = Spawn({MakeMission("A", 3)});
    first->CurrentMenu = "MissionSelection";
    // A handle turns empty when its object is destroyed, so it can be tested after the frame and
    // the scene load, where a raw pointer could not.
    engine::Handle<MissionManager> keep(first);

    MissionManager* copy = Spawn({MakeMission("A", 3), MakeMission("C", 2)});
    engine::Handle<GameObject> copyObject(&copy->gameObject());
    // The copy still writes the key for C on waking, so a mission that only the reloaded scene
    // lists has progress from then on. The stored selection is left alone.
    EXPECT_EQ(PlayerPrefs::GetInt("C"), 0);
    EXPECT_TRUE(PlayerPrefs::HasKey("C"));
    EXPECT_EQ(PlayerPrefs::GetString(Keys::CurrentUnLockedMission), "A");
    EXPECT_TRUE(copyObject);  // removed at the end of the frame
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(copyObject);

    // The first one survives scene loads and stays the registered instance.
    engine.services().scenes.LoadNow("Empty");
    engine.Frame(1.0 / 60);
    ASSERT_TRUE(keep);
    EXPECT_EQ(MissionManager::Instance(), keep.get());
    // The menu name was set on the first object by hand, so finding it here proves that its state
    // survived and was not replaced by the copy's.
    EXPECT_EQ(MissionManager::Instance()->CurrentMenu, "MissionSelection");
}

} // namespace

// Process-wide state belongs to one engine: a new engine starts without a catalogue
// and with the rate-us countdown back at 2.
TEST(MissionManagerProcessState, EveryEngineStartsFresh) {
    engine::RegisterEngineTypes();
    game::RegisterGameTypes();
    {
        engine::Engine first;
        GameObject::Create("Missions")->AddComponent<MissionManager>();
        // Moved away from 2 on purpose, since the check below would otherwise pass without any
        // reset.
        MissionManager::showRateUsPupRandomly = 0;
        EXPECT_NE(MissionManager::Instance(), nullptr);
    }
    engine::Engine second;
    EXPECT_EQ(MissionManager::showRateUsPupRandomly.get(), 2);
    EXPECT_EQ(MissionManager::Instance(), nullptr);
    // With the role free again, the next catalogue claims it.
    auto* m = GameObject::Create("Missions")->AddComponent<MissionManager>();
    EXPECT_EQ(MissionManager::Instance(), m);
    // A catalogue that finds the role taken marks itself for destruction on waking, so this
    // confirms that nothing was left over from the first engine.
    EXPECT_FALSE(m->gameObject().IsDestroying());
}
