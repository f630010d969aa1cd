/*
 * Answers questions about the catalogue by mission name and level, and moves the campaign forward
 * after a win. Progress lives in the preference store; Awake and SetSelectedMission derive
 * SelectedLevel from it, so the selection follows the stored value. Lookups go through Find and
 * give an empty text or 0 for an unknown mission or a level outside the arrays. LevelUnlockedByWin
 * holds the unlock rule, and SetNextLevel applies it.
 */
#include "game/campaign/MissionManager.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/Scene.h"
#include "engine/core/SingleCopy.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/shell/PrefKeys.h"

namespace game {

namespace {

// Entry `levelNo` of a per-level array, or the fallback when the level is outside it.
template <class T>
T At(const std::vector<T>& values, int levelNo, T fallback) {
    // The check is against the array at hand, not the mission's number of levels: with five
    // objective texts but three rewards, levels 3 and 4 get the fallback reward.
    if (levelNo < 0 || static_cast<size_t>(levelNo) >= values.size()) return fallback;
    return values[static_cast<size_t>(levelNo)];
}

} // namespace

void MissionManager::Mission::Reflect(engine::TypeBuilder<Mission>& t) {
    t.Name("MissionManager.Mission")
        .Field("MissionName", &Mission::MissionName)
        .Field("SceneName", &Mission::SceneName)
        .Field("reward", &Mission::reward)
        .Field("Xp", &Mission::Xp)
        .Field("MSG", &Mission::MSG)
        .Field("ObjectiveTimeOrKill", &Mission::ObjectiveTimeOrKill);
}

void MissionManager::Reflect(engine::TypeBuilder<MissionManager>& t) {
    t.Field("TotalMissions", &MissionManager::TotalMissions)
        .Field("SelectedLevel", &MissionManager::SelectedLevel)
        .Field("CurrentMenu", &MissionManager::CurrentMenu)
        .StaticField("showRateUsPupRandomly", showRateUsPupRandomly)
        .Method("SetSelectedMission", &MissionManager::SetSelectedMission)
        .Method("SetNextLevel", &MissionManager::SetNextLevel)
        .Method("LevelUnlockedByWin", &MissionManager::LevelUnlockedByWin);
}

MissionManager* MissionManager::Instance() { return engine::SingleCopy<MissionManager>::Find(_Instance); }

void MissionManager::Awake() {
    // A copy from a reloaded scene goes at the end of the frame, but still registers
    // any mission it knows that has no progress key yet.
    engine::SingleCopy<MissionManager>::Keep(*this, _Instance, ObjCreated);

    // An existing key is left alone, so earlier progress is kept; a new mission starts at 0, which
    // means its first level is unlocked.
    for (const Mission& m : TotalMissions)
        if (!engine::PlayerPrefs::HasKey(m.MissionName)) engine::PlayerPrefs::SetInt(m.MissionName, 0);

    // An empty catalogue must skip this, since front() on an empty vector is undefined.
    if (!engine::PlayerPrefs::HasKey(PrefKeys::CurrentUnLockedMission) && !TotalMissions.empty())
        SetSelectedMission(TotalMissions.front().MissionName);

    // SelectedLevel is not stored, so it starts again at the newest unlocked level, even if an
    // older one was being replayed before.
    SelectedLevel = GetunLockedLevels(GetSelectedMission());
}

// The walk goes on after a match, so of two records with the same name the later one wins. The
// pointer leads into TotalMissions and is valid only until that vector changes.
const MissionManager::Mission* MissionManager::Find(const std::string& name) const {
    const Mission* found = nullptr;
    for (const Mission& m : TotalMissions)
        if (m.MissionName == name) found = &m;
    return found;
}

std::string MissionManager::GetSelectedMission() const {
    return engine::PlayerPrefs::GetString(PrefKeys::CurrentUnLockedMission);
}

// Changing the mission overwrites SelectedLevel, so a caller that wants an older level must set it
// after this call.
void MissionManager::SetSelectedMission(const std::string& MissionName) {
    engine::PlayerPrefs::SetString(PrefKeys::CurrentUnLockedMission, MissionName);
    SelectedLevel = GetunLockedLevels(MissionName);
}

int MissionManager::GetunLockedLevels(const std::string& MissionName) const {
    return engine::PlayerPrefs::GetInt(MissionName);
}

// Gives the selected name only when the catalogue holds it, otherwise an empty string.
std::string MissionManager::GetMissionType() const {
    const Mission* m = Find(GetSelectedMission());
    return m ? m->MissionName : std::string();
}

int MissionManager::GetTotalLevel(const std::string& MissionName) const {
    const Mission* m = Find(MissionName);
    return m ? static_cast<int>(m->MSG.size()) : 0;
}

std::string MissionManager::GetCurrentObjective(const std::string& MissionName, int levelNo) const {
    return CurrentObjectiveText(MissionName, levelNo);
}

// The reference leads into the catalogue or to the shared empty string, which exists so that a
// miss has something lasting to refer to. A caller must not keep it across a change of
// TotalMissions.
const std::string& MissionManager::CurrentObjectiveText(const std::string& MissionName, int levelNo) const {
    static const std::string none;
    const Mission* m = Find(MissionName);
    if (!m || levelNo < 0 || levelNo >= static_cast<int>(m->MSG.size())) return none;
    return m->MSG[static_cast<std::size_t>(levelNo)];
}

std::string MissionManager::GetSceneName() const { return GetSceneName(GetSelectedMission(), SelectedLevel); }

std::string MissionManager::GetSceneName(const std::string& MissionName, int levelNo) const {
    const Mission* m = Find(MissionName);
    return m ? At(m->SceneName, levelNo, std::string()) : std::string();
}

int MissionManager::GetReward(const std::string& MissionName, int levelNo) const {
    const Mission* m = Find(MissionName);
    return m ? At(m->reward, levelNo, 0) : 0;
}

int MissionManager::GetXP(const std::string& MissionName, int levelNo) const {
    const Mission* m = Find(MissionName);
    return m ? At(m->Xp, levelNo, 0) : 0;
}

int MissionManager::ObjectiveTimerOrTotalKill(const std::string& MissionName, int levelNo) const {
    const Mission* m = Find(MissionName);
    return m ? At(m->ObjectiveTimeOrKill, levelNo, 0) : 0;
}

// Progress counts from 0, so a value above 0 marks a mission that has moved past its first level.
bool MissionManager::CheckToSeeIfAnyLevelOneCleared() const {
    for (const Mission& m : TotalMissions)
        if (GetunLockedLevels(m.MissionName) > 0) return true;
    return false;
}

int MissionManager::LevelUnlockedByWin() const {
    const std::string mission = GetSelectedMission();
    // A mission the catalogue does not hold has no levels to advance through.
    if (!Find(mission)) return -1;
    // With five levels, unlocked 2 and selected 2 give 3; selected 1 gives -1 as a replay, and
    // unlocked 4 gives -1 because 4 is the last index.
    const int unlocked = GetunLockedLevels(mission);
    // Only a win of the newest unlocked level, not the last one, unlocks the next.
    return unlocked == SelectedLevel && unlocked < GetTotalLevel(mission) - 1 ? unlocked + 1 : -1;
}

// Call this once per win: afterwards the new level is both selected and unlocked, so a second call
// would treat it as won and unlock another.
void MissionManager::SetNextLevel() {
    const std::string mission = GetSelectedMission();
    if (!Find(mission)) return;
    const int unlocked = GetunLockedLevels(mission);
    const int total = GetTotalLevel(mission);
    const int selected = SelectedLevel;
    // The rule compares SelectedLevel with the stored progress, so it is asked before either is
    // written. In a replay of level 1 with 3 unlocked, it gives -1 and the branch below selects 2,
    // leaving the store untouched.
    if (const int next = LevelUnlockedByWin(); next >= 0) {
        // The newest unlocked level was won: unlock and select the next one.
        SelectedLevel = next;
        engine::PlayerPrefs::SetInt(mission, next);
    } else if (selected < unlocked && selected < total - 1) {
        // An older level was replayed: offer the one after it.
        SelectedLevel = selected + 1;
    }
    // Otherwise the last level stays selected.
}

} // namespace game
