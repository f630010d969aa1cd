/*
 * Plays a list of levels through the game's own menus and reports each result. Update runs one
 * step per frame for the current phase: consent, menu, loading, objective, playing, result, then
 * the menu again for the next level, until Done. Decide fixes a level's outcome, the result step
 * collects its rewards, and FinishLevel books them once the menu is back, before BeginLevel wipes
 * the per-level values. FinishRun compares the player's stored values with the start values plus
 * those awards.
 */
#include "game/autopilot/AutoplayDriver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>

#include "engine/app/TraceLog.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneManager.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "game/autopilot/Autopilot.h"
#include "game/campaign/InGameController.h"
#include "game/campaign/MissionManager.h"
#include "game/campaign/_LevelManager.h"
#include "game/deathmatch/TDM_Manager.h"
#include "game/deathmatch/TDM_Stats.h"
#include "game/hud/BaseUI.h"
#include "game/hud/InGameUIController.h"
#include "game/menu/GenericPopUp.h"
#include "game/menu/MainMenuTutorial.h"
#include "game/menu/MainUIController.h"
#include "game/menu/MissionSelectionUI.h"
#include "game/shell/PrefKeys.h"
#include "game/shell/StarterScriptConsent.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/fps/PlayerWeapons.h"
#include "kits/scroller/PageScroller.h"

namespace game {

namespace {

// Columns are the name asked for, the catalogue's mission, the zero-based level in it and the
// match difficulty. The three matches share one mission and level and differ only in difficulty. A
// row added here also needs the array size and the hand-written LevelNamesText changed.
constexpr std::array<AutoplayLevel, 18> kLevels = {{
    {"Level_1", "Mission_1", 0, ""},   {"Level_2", "Mission_1", 1, ""},   {"Level_3", "Mission_1", 2, ""},
    {"Level_4", "Mission_1", 3, ""},   {"Level_5", "Mission_1", 4, ""},   {"Level_6", "Mission_1", 5, ""},
    {"Level_7", "Mission_1", 6, ""},   {"Level_8", "Mission_1", 7, ""},   {"Level_9", "Mission_1", 8, ""},
    {"Level_10", "Mission_1", 9, ""},  {"Level_11", "Mission_1", 10, ""}, {"Level_12", "Mission_1", 11, ""},
    {"Bonus_1", "Bonus Mission", 0, ""}, {"Bonus_2", "Bonus Mission", 1, ""}, {"Bonus_3", "Bonus Mission", 2, ""},
    {"Easy_TDM", "Mission_2", 0, "Easy"}, {"Medium_TDM", "Mission_2", 0, "Medium"}, {"Hard_TDM", "Mission_2", 0, "Hard"},
}};

const engine::Resources::Name kAutopilotTemplate{"Play/Autopilot"};
constexpr const char* kMenuScene = "MainMenuUI";
constexpr const char* kPlayButton = "Canvas/Screens/MainMenu/PlayButton";
constexpr const char* kBackButton = "Canvas/BackButton";
// Only the start of a path: NavigateMenu adds a one-based number, so level index 4 ends in
// Level_5.
constexpr const char* kLevelButtons = "Canvas/Screens/MissionSelection/Levels/Content/Level_";
constexpr const char* kStartButton = "Canvas/Screens/MissionSelection/Info/StartButton";
constexpr const char* kNextPage = "Canvas/Screens/MissionSelection/NextPage";
constexpr const char* kPrevPage = "Canvas/Screens/MissionSelection/PrevPage";
// Also a prefix, completed with the mode and its button, such as Campaign/Play.
constexpr const char* kModeButtons = "Canvas/Screens/ModeSelection/";
constexpr const char* kAdClose = "AdScreen/CloseButton";
// The main menu's screens, in the order of MainUIController::MenuScreens.
enum Screen { kMainScreen = 0, kModeScreen = 1, kMissionScreen = 2 };
// How long an ad in front of the menu is watched before it is closed (real seconds).
constexpr double kAdPatience = 1.0;

const char* PhaseName(AutoplayDriver::Phase phase) {
    switch (phase) {
        case AutoplayDriver::Phase::Consent: return "Consent";
        case AutoplayDriver::Phase::Menu: return "Menu";
        case AutoplayDriver::Phase::Loading: return "Loading";
        case AutoplayDriver::Phase::Objective: return "Objective";
        case AutoplayDriver::Phase::Playing: return "Playing";
        case AutoplayDriver::Phase::Result: return "Result";
        case AutoplayDriver::Phase::Done: return "Done";
    }
    return "";
}

// An empty handle counts as inactive, so callers need no null test of their own.
bool ActiveInHierarchy(const engine::Handle<engine::GameObject>& h) { return h && h->activeInHierarchy(); }

// The first object named `name` below `root`, depth-first.
engine::GameObject* FindBelow(engine::GameObject& root, std::string_view name) {
    // The root itself is not tested, and inactive objects are returned too. Callers press the
    // result through Press or PressWhenIgnored, which check that it can be pressed.
    for (engine::Transform* child : root.transform().children()) {
        engine::GameObject& o = child->gameObject();
        if (o.name() == name) return &o;
        if (engine::GameObject* found = FindBelow(o, name)) return found;
    }
    return nullptr;
}

// The first active, interactable button below `root`, depth-first.
engine::GameObject* FirstTappableBelow(engine::GameObject& root) {
    for (engine::Transform* child : root.transform().children()) {
        engine::GameObject& o = child->gameObject();
        // An inactive object hides everything below it, so its whole branch is skipped. An active
        // one whose button cannot be pressed is still searched further down.
        if (!o.activeInHierarchy()) continue;
        if (engine::Button* b = o.GetComponent<engine::Button>(); b && b->IsInteractable()) return &o;
        if (engine::GameObject* found = FirstTappableBelow(o)) return found;
    }
    return nullptr;
}

// Two decimals for the report: 12.346 becomes 1234.6, rounds to 1235 and comes out as 12.35.
double Rounded(double seconds) { return std::round(seconds * 100.0) / 100.0; }

} // namespace

// Exact, case-sensitive match, null for an unknown name. The pointer leads into the static table,
// so levels_ can keep it for the whole run.
const AutoplayLevel* AutoplayDriver::Resolve(const std::string& name) {
    for (const AutoplayLevel& l : kLevels)
        if (name == l.name) return &l;
    return nullptr;
}

std::string AutoplayDriver::LevelNamesText() {
    return "Level_1..Level_12, Bonus_1..Bonus_3, Easy_TDM, Medium_TDM, Hard_TDM";
}

// Puts the driver on an object that outlives scene loads, since the run crosses from the menu into
// levels and back. It is returned even when the settings cannot be used; it is then already in
// Done, where Update does nothing, and carries the exit code.
AutoplayDriver* AutoplayDriver::Create(const AutoplaySettings& settings) {
    engine::GameObject* object = engine::GameObject::Create("AutoplayDriver");
    engine::DontDestroyOnLoad(object);
    AutoplayDriver* driver = object->AddComponent<AutoplayDriver>();
    driver->settings_ = settings;
    if (settings.skill) driver->skill = *settings.skill;
    // Unknown names are dropped here and caught by the size comparison below: three names with one
    // misspelt give two levels, and 2 != 3 ends the run before it starts.
    for (const std::string& name : settings.levels)
        if (const AutoplayLevel* level = Resolve(name)) driver->levels_.push_back(level);
    driver->phaseStart_ = driver->Now();
    if (driver->levels_.empty() || driver->levels_.size() != settings.levels.size()) {
        driver->Fault("no levels to play, or a name that is not a level");
        driver->SetPhase(Phase::Done);
        return driver;
    }
    driver->levelName = driver->levels_.front()->name;
    if (!settings.reportPath.empty()) {
        driver->report_ = std::fopen(settings.reportPath.c_str(), "w");
        if (!driver->report_) {
            driver->Fault("cannot write the report " + settings.reportPath + ": " + std::strerror(errno));
            // Has to follow Fault, which sets kExitCheckFailed; the later assignment wins.
            driver->exitCode_ = kExitBadFlags;
            driver->SetPhase(Phase::Done);
        }
    }
    return driver;
}

// Each change of phase restarts the phase clock and forgets the watched button, so patience built
// up in one phase does not carry into the next.
void AutoplayDriver::SetPhase(Phase phase) {
    phase_ = phase;
    phaseName = PhaseName(phase);
    phaseStart_ = Now();
    waitingButton_ = {};
}

// Real time, used for pauses and phase limits. Play time is measured with Time::time() instead.
double AutoplayDriver::Now() const { return engine::Time::realtimeSinceStartup(); }

// Needs levelIndex within levels_; FinishLevel puts it back on the last entry when the list runs
// out.
const AutoplayLevel& AutoplayDriver::Current() const { return *levels_[static_cast<size_t>(levelIndex)]; }

// Records a problem and sets the exit code but does not stop the run; callers that want it to end
// also call FinishRun or SetPhase. The text is printed before it is moved into faults, which the
// end line reports.
void AutoplayDriver::Fault(std::string text) {
    std::cerr << "fps: autoplay: " << text << "\n";
    faults.push_back(std::move(text));
    exitCode_ = kExitCheckFailed;
}

void AutoplayDriver::WriteLine(const std::string& json) {
    if (!report_) return;
    std::fputs(json.c_str(), report_);
    std::fputc('\n', report_);
    std::fflush(report_);  // a run that dies later keeps every line written so far
}

// Snapshot of the saved values, taken at the start and the end for FinishRun's comparison. The
// unlocked count is a sum over the catalogue's missions, so a level opened in any of them raises
// it.
AutoplayDriver::Store AutoplayDriver::ReadStore() const {
    Store s;
    s.cash = engine::PlayerPrefs::GetInt(PrefKeys::TotalCoins);
    s.xp = engine::PlayerPrefs::GetInt(PrefKeys::TotalXP);
    s.grenades = engine::PlayerPrefs::GetInt(PrefKeys::TotalGrenades);
    s.medikits = engine::PlayerPrefs::GetInt(PrefKeys::MediKitPack);
    s.armour = engine::PlayerPrefs::GetInt(PrefKeys::TotalAmor);
    if (const MissionManager* catalogue = MissionManager::Instance())
        for (const MissionManager::Mission& m : catalogue->TotalMissions)
            s.unlocked += catalogue->GetunLockedLevels(m.MissionName);
    return s;
}

// True only when the button was really pressed, so callers can fall back to something else:
// NavigateMenu turns the page, LeaveLevel goes home directly.
bool AutoplayDriver::Press(engine::GameObject* object) {
    if (!object || !object->activeInHierarchy()) return false;
    engine::Button* button = object->GetComponent<engine::Button>();
    if (!button || !button->IsInteractable()) return false;
    button->Press();
    return true;
}

// Presses a button only after it has been pressable for `patience` seconds, which leaves the first
// chance to whoever is playing. It makes progress only by being called again: with patience 1.0, a
// first call at 20.0 s notes the time, one at 20.6 returns false and one at 21.0 presses.
bool AutoplayDriver::PressWhenIgnored(engine::GameObject* object, double patience) {
    engine::Button* button = object && object->activeInHierarchy() ? object->GetComponent<engine::Button>() : nullptr;
    if (!button || !button->IsInteractable()) {
        // A watched button that hides or locks loses its time and starts from zero when it
        // returns.
        if (waitingButton_.get() == object) waitingButton_ = {};
        return false;
    }
    if (waitingButton_.get() != object) {
        waitingButton_ = object;
        waitingSince_ = Now();
        return false;
    }
    if (Now() - waitingSince_ < patience) return false;
    // Forgotten before the press, so a button that stays on screen must be ignored for the full
    // patience again before a second press.
    waitingButton_ = {};
    button->Press();
    return true;
}

// ---- the frame ------------------------------------------------------------------------

void AutoplayDriver::Update() {
    switch (phase_) {
        case Phase::Consent: StepConsent(); break;
        case Phase::Menu: StepMenu(); break;
        case Phase::Loading: StepLoading(); break;
        case Phase::Objective: StepObjective(); break;
        case Phase::Playing: StepPlaying(); break;
        case Phase::Result: StepResult(); break;
        case Phase::Done: return;
    }
    // Limit for the phases that have none of their own. StepObjective and StepPlaying time out a
    // single level and the run goes on; getting stuck here ends the whole run. The message adds
    // the last trouble NavigateMenu noted.
    if (phase_ != Phase::Done && phase_ != Phase::Playing && phase_ != Phase::Objective && InPhase() > kStuckAfter) {
        Fault(std::string("stuck in ") + phaseName + " for " + std::to_string(static_cast<int>(kStuckAfter)) +
              " s (level " + levelName + ", scene " + engine::SceneManager::ActiveSceneName() + ")" +
              (menuTrouble_.empty() ? std::string() : ": " + menuTrouble_));
        FinishRun();
    }
}

void AutoplayDriver::StepConsent() {
    // Tested first because the menu may already be up, with no consent screen left to answer.
    if (engine::SceneManager::ActiveSceneName() == kMenuScene && engine::FindObjectOfType<MainUIController>()) {
        SetPhase(Phase::Menu);
        return;
    }
    StarterScriptConsent* consent = engine::FindObjectOfType<StarterScriptConsent>();
    if (!consent || consent->loadingStarted() || !ActiveInHierarchy(consent->panel)) return;
    if (InPhase() < kMenuTapPause) return;  // the time to read it
    Press(FindBelow(*consent->panel, "AcceptButton"));
}

// Bookkeeping comes before tapping. The first visit takes the start values; a visit with
// levelOpen_ set books the level just played. Navigation reads Current(), which FinishLevel moves
// on to the next level, so a tap made earlier would head for the old one.
void AutoplayDriver::StepMenu() {
    MainUIController* menu = engine::FindObjectOfType<MainUIController>();
    if (!menu || engine::SceneManager::ActiveSceneName() != kMenuScene) return;
    if (InPhase() < kMenuSettle) return;
    if (!started_) PrepareStore();
    if (levelOpen_) FinishLevel();
    // FinishLevel may have ended the run; going on would navigate to the last level again.
    if (phase_ == Phase::Done) return;
    // Loading is recognised from the menu's own state and not from the press, so a press without
    // effect is simply repeated after the pause.
    if (menu->loadingStarted()) {
        SetPhase(Phase::Loading);
        return;
    }
    if (Now() < nextTap_) return;
    if (!CloseBlockers(kAdPatience)) NavigateMenu();
    nextTap_ = Now() + kMenuTapPause;
}

// Returns true when something in front of the menu takes this round. An ad claims it even before
// its patience is up, so nothing behind it is pressed. A pop-up or the tour counts only when a
// press landed; otherwise navigation goes on.
bool AutoplayDriver::CloseBlockers(double patience) {
    if (engine::GameObject* close = engine::GameObject::Find(kAdClose)) {
        PressWhenIgnored(close, patience);
        return true;
    }
    if (GenericPopUp* popUp = engine::FindObjectOfType<GenericPopUp>())
        if (Press(popUp->ExitButton.get())) return true;
    if (MainMenuTutorial* tour = engine::FindObjectOfType<MainMenuTutorial>())
        if (Press(FirstTappableBelow(tour->gameObject()))) return true;
    return false;
}

// Makes one step from whatever screen is showing towards starting Current(). The screen is read
// afresh each round, so a missed tap or a wrong screen corrects itself. Level_3 goes through the
// play button, Campaign/Play and the button Level_3, then START once the catalogue reports level 2
// as selected.
void AutoplayDriver::NavigateMenu() {
    MainUIController* menu = engine::FindObjectOfType<MainUIController>();
    MissionManager* catalogue = MissionManager::Instance();
    if (!menu || !catalogue) return;
    const AutoplayLevel& level = Current();
    int screen = -1;
    // With several screens active the last one wins; with none, -1 leaves the round without a tap.
    for (size_t i = 0; i < menu->MenuScreens.size(); ++i)
        if (ActiveInHierarchy(menu->MenuScreens[i])) screen = static_cast<int>(i);

    if (screen == kMainScreen) {
        Press(engine::GameObject::Find(kPlayButton));
    } else if (screen == kModeScreen) {
        std::string button = kModeButtons;
        if (level.deathmatch()) {
            // Takes two rounds: the difficulty is pressed until the saved one matches, and only
            // then Play. Easy_TDM presses Deathmatch/Easy first and Deathmatch/Play after it.
            const bool ticked = engine::PlayerPrefs::GetString(PrefKeys::DifficultyLevel) == level.difficulty;
            button += ticked ? std::string("Deathmatch/Play") : std::string("Deathmatch/") + level.difficulty;
            if (ticked) expectedScene_ = catalogue->GetSceneName(level.mission, level.level);
        } else {
            button += std::strcmp(level.mission, "Bonus Mission") == 0 ? "Bonus/Play" : "Campaign/Play";
        }
        Press(engine::GameObject::Find(button));
    } else if (screen == kMissionScreen) {
        MissionSelectionUI* selection = engine::FindObjectOfType<MissionSelectionUI>();
        // Another mission's list is showing, or a match is wanted: step back so the mode screen
        // can choose again.
        if (level.deathmatch() || !selection || selection->Mission != level.mission) {
            Press(engine::GameObject::Find(kBackButton));
        } else if (catalogue->SelectedLevel != level.level) {
            if (Press(engine::GameObject::Find(kLevelButtons + std::to_string(level.level + 1)))) return;
            // Off its page the button takes no taps: page towards it, as a person would.
            const kits::PageScroller* pages = selection->levelPages.get();
            const int page = kits::PageScroller::PageForItem(level.level, MissionSelectionUI::kLevelsPerPage);
            // Turns one page per round, and none while the scroller still glides. If the right
            // page is showing and the button still refuses, the reason is kept for the stuck
            // message.
            if (pages && !pages->IsGliding() && pages->CurrentPage() != page)
                Press(engine::GameObject::Find(pages->CurrentPage() < page ? kNextPage : kPrevPage));
            else if (pages && !pages->IsGliding())
                menuTrouble_ = std::string("the level button of ") + level.name + " takes no tap (locked?)";
        } else {
            expectedScene_ = catalogue->GetSceneName(level.mission, level.level);
            Press(engine::GameObject::Find(kStartButton));
        }
    } else if (screen >= 0) {
        Press(engine::GameObject::Find(kBackButton));
    }
}

void AutoplayDriver::PrepareStore() {
    started_ = true;
    // A level beyond the save's progress is played from the save of a player who got
    // that far: the mission's unlocked level is raised to it before the start values.
    if (MissionManager* catalogue = MissionManager::Instance()) {
        for (const AutoplayLevel* level : levels_) {
            if (level->deathmatch()) continue;
            // Raises but does not lower: for Level_4, index 3, a mission standing at 1 is set to 3
            // under its own name as the key, and one at 5 is left alone.
            if (catalogue->GetunLockedLevels(level->mission) < level->level)
                engine::PlayerPrefs::SetInt(level->mission, level->level);
        }
    } else {
        Fault("the main menu has no mission catalogue");
    }
    // Read after the raise above, or the raised levels would look like unlocks that no win
    // awarded.
    start_ = ReadStore();
    nlohmann::ordered_json line = {{"event", "start"}, {"seed", settings_.seed}};
    if (settings_.skill) line["skill"] = *settings_.skill;
    else line["skill"] = nullptr;
    line["levels"] = settings_.levels;
    line["cash"] = start_.cash;
    line["xp"] = start_.xp;
    line["unlocked"] = start_.unlocked;
    line["medikits"] = start_.medikits;
    line["grenades"] = start_.grenades;
    line["armour"] = start_.armour;
    line["objects"] = engine::Engine::Current().KeptObjectCount();
    line["liveObjects"] = engine::Engine::Current().ObjectCount();
    WriteLine(line.dump());
    engine::TraceLog::Event("autoplay_start", line);
    BeginLevel();
}

// Clears what belongs to one level; run totals such as grenadesThrown, armourUsed and the awards
// stay. The handles are emptied so the next level's objects are looked up afresh.
void AutoplayDriver::BeginLevel() {
    levelName = Current().name;
    menuTrouble_.clear();
    levelTime = 0;
    levelFrames = 0;
    deaths = 0;
    kills = 0;
    outcome.clear();
    tdmResult_.clear();
    levelCash_ = levelXp_ = levelUnlocked_ = levelGrenades_ = 0;
    autopilotAttached = false;
    objectiveSeen_ = false;
    leaving_ = false;
    playerWasDead_ = false;
    armourWasOn_ = false;
    expectedScene_.clear();
    controller_ = {};
    beginButton_ = {};
    player_ = {};
    weapons_ = {};
    panel_ = {};
    board_ = {};
}

void AutoplayDriver::StepLoading() {
    if (engine::GameObject* close = engine::GameObject::Find(kAdClose)) PressWhenIgnored(close, kAdPatience);
    const std::string& scene = engine::SceneManager::ActiveSceneName();
    if (scene == kMenuScene) return;
    InGameController* controller = InGameController::Instance();
    if (!controller) return;
    // A wrong scene is recorded but played all the same, and reported under the level name that
    // was asked for.
    if (!expectedScene_.empty() && scene != expectedScene_)
        Fault("START of " + levelName + " loaded the scene " + scene + ", not " + expectedScene_);
    expectedScene_ = scene;
    controller_ = controller;
    if (controller->BeginGamePanel) beginButton_ = FindBelow(*controller->BeginGamePanel, "BeginButton");
    SetPhase(Phase::Objective);
}

// ---- in the level ------------------------------------------------------------------------

void AutoplayDriver::StepObjective() {
    InGameController* controller = controller_.get();
    if (!controller) {
        Fault("the in-game controller of " + levelName + " went away before play");
        SetPhase(Phase::Result);
        return;
    }
    engine::GameObject* body = controller->Player.get();
    // Tried every frame until an Autopilot sits on the player, since the player object may not be
    // there yet.
    if (!autopilotAttached && body) {
        // The autopilot's components go onto the player's own object, as if a person
        // took the controls; they wake when the player shows (after a target preview).
        if (const engine::Template* pilot = engine::Resources::Load(kAutopilotTemplate)) {
            engine::AddComponentsFrom(pilot, *body);
            if (settings_.skill)
                if (Autopilot* autopilot = body->GetComponent<Autopilot>()) autopilot->skill = *settings_.skill;
        }
        autopilotAttached = body->GetComponent<Autopilot>() != nullptr;
        player_ = body->GetComponent<kits::FPSPlayer>();
        weapons_ = body->GetComponentInChildren<kits::PlayerWeapons>(true);
    }
    Watch();
    // Watch may just have decided the level; going on could put the phase back to Playing.
    if (phase_ != Phase::Objective) return;

    InGameUIController* hud = controller->ref_InGameUIController.get();
    bool begin = Current().deathmatch();  // a match has no objective to tap
    if (!begin && hud) {
        // A hidden panel can mean not offered yet or already tapped; objectiveSeen_ tells the two
        // apart.
        if (ActiveInHierarchy(hud->objectivePanel)) objectiveSeen_ = true;
        else if (objectiveSeen_) begin = true;  // tapped
        PressWhenIgnored(hud->objectiveBtn.get(), kFallbackTap);
        PressWhenIgnored(beginButton_.get(), kFallbackTap);
    }
    if (!begin && !hud && InPhase() > kFallbackTap) begin = true;  // no HUD: nothing to wait for
    if (begin) {
        // Play time counts from here, not from the scene load.
        tapStart_ = engine::Time::time();
        SetPhase(Phase::Playing);
        return;
    }
    // A level that never offers its objective (a cut-scene included) counts as timed out.
    if (InPhase() > kStuckAfter) {
        Fault("the objective of " + levelName + " was never offered");
        // Ends only this level: the timeout sets leaving_, StepResult walks out to the menu, and
        // the run continues.
        Decide("timeout");
    }
}

// Per-frame bookkeeping of the level: the result, deaths, armour, grenades.
void AutoplayDriver::Watch() {
    InGameController* controller = controller_.get();
    if (!controller) return;
    if (kits::FPSPlayer* player = player_.get()) {
        const bool dead = player->IsDead();
        // Counts the change from alive to dead, so a player lying dead for many frames is one
        // death. The armour below is counted the same way, by its switching on.
        if (dead && !playerWasDead_) ++deaths;
        playerWasDead_ = dead;
    }
    if (controller->isArmorActive && !armourWasOn_) ++armourUsed;
    armourWasOn_ = controller->isArmorActive;
    if (kits::PlayerWeapons* weapons = weapons_.get()) {
        // The weapons report a running total, so only the growth since the last look is added:
        // readings of 2 and then 5 add 2 and then 3. This also runs after the outcome is known,
        // because FinishRun takes every counted grenade off the expected stock.
        grenadesThrown += weapons->grenadesThrown() - levelGrenades_;
        levelGrenades_ = weapons->grenadesThrown();
    }
    if (!Current().deathmatch())
        if (_LevelManager* waves = controller->_levelManager.get()) kills = waves->GetTotalEnemiesKilled();
    // The first decision stands, so a timed-out level cannot turn into a win while it is being
    // left.
    if (!outcome.empty()) return;
    if (Current().deathmatch()) {
        if (TDM_Manager::isTDMOver) {
            // A tie is tallied as a loss; tdmResult_ keeps the difference for the report.
            const char* result = TDM_Manager::isPlayerTeamWon ? "victory" : TDM_Manager::isEnemyTeamWon ? "defeat" : "tie";
            Decide(TDM_Manager::isPlayerTeamWon ? "win" : "loss", result);
        }
    } else if (controller->isMissionComplete) {
        // Asked before the end sequence advances the catalogue.
        const MissionManager* catalogue = MissionManager::Instance();
        // A win adds at most one unlock, and FinishRun expects the stored sum to have grown by
        // that much.
        levelUnlocked_ = catalogue && catalogue->LevelUnlockedByWin() >= 0 ? 1 : 0;
        Decide("win");
    } else if (controller->isGameOver) {
        Decide("loss");
    }
}

void AutoplayDriver::Decide(const char* result, const char* tdmResult) {
    outcome = result;
    if (tdmResult) tdmResult_ = tdmResult;
    // Must come before SetPhase changes the phase. A level decided before play began keeps a time
    // of 0, since tapStart_ was not set for it.
    if (phase_ == Phase::Playing) levelTime = engine::Time::time() - tapStart_;
    if (outcome == "timeout") leaving_ = true;
    // Leaves the level to be booked by FinishLevel on the next menu visit.
    levelOpen_ = true;
    SetPhase(Phase::Result);
}

void AutoplayDriver::StepPlaying() {
    ++levelFrames;
    levelTime = engine::Time::time() - tapStart_;
    if (!controller_) {
        Fault("the scene of " + levelName + " changed during play, to " + engine::SceneManager::ActiveSceneName());
        Decide("loss");
        return;
    }
    Watch();
    // Watch has gone first, so a win in the very frame the limit is reached still counts as a win.
    if (phase_ == Phase::Playing && levelTime >= settings_.levelTimeout) Decide("timeout");
}

void AutoplayDriver::StepResult() {
    const std::string& scene = engine::SceneManager::ActiveSceneName();
    if (scene == kMenuScene && engine::FindObjectOfType<MainUIController>()) {
        SetPhase(Phase::Menu);
        return;
    }
    InGameController* controller = controller_.get();
    if (!controller) {
        // The level's scene went without the main menu: a replay, or a scene of its own.
        if (InGameController::Instance()) {
            // The old controller is gone and a new one is running. Its play would not belong to
            // the outcome already held, so the run ends here. With no controller at all the step
            // just waits, up to the stuck limit in Update.
            Fault("the level " + levelName + " was loaded again without the main menu");
            FinishRun();
        }
        return;
    }
    Watch();
    InGameUIController* hud = controller->ref_InGameUIController.get();
    if (leaving_) {
        LeaveLevel();
        return;
    }
    if (Current().deathmatch()) {
        if (!board_) board_ = engine::FindObjectOfType<TDM_Stats>();
        TDM_Stats* board = board_.get();
        // The reward is read only once the board is filled. levelXp_ is left at 0 here, so a match
        // adds no XP to the total expected of the store.
        if (!board || !board->filled()) return;
        levelCash_ = board->reward();
        kills = board->playerKills();
        if (!PressWhenIgnored(engine::GameObject::Find(kAdClose), kFallbackTap))
            PressWhenIgnored(board->continueBtn ? &board->continueBtn->gameObject() : nullptr, kFallbackTap);
        return;
    }
    if (!panel_ && hud && hud->CurrentPanel()) panel_ = hud->CurrentPanel()->GetComponent<BaseUI>();
    BaseUI* panel = panel_.get();
    // Amounts are taken only after they were paid, because FinishRun holds them against the store.
    if (!panel || !panel->rewardPaid()) return;
    levelCash_ = panel->paidCoins();
    levelXp_ = panel->paidXp();
    if (PressWhenIgnored(engine::GameObject::Find(kAdClose), kFallbackTap)) return;
    engine::GameObject& root = panel->gameObject();
    // Only a win looks for NextButton; after a loss, or where the panel has none, HomeButton is
    // used.
    engine::GameObject* next = outcome == "win" ? FindBelow(root, "NextButton") : nullptr;
    PressWhenIgnored(next ? next : FindBelow(root, "HomeButton"), kFallbackTap);
}

// A timed-out level: the pause button, then the pause panel's HOME; a match has no
// pause button, so the HUD's own home, as the board's CONTINUE does.
void AutoplayDriver::LeaveLevel() {
    // Called every frame but taps once per kMenuTapPause. The first tap opens the pause panel; a
    // later call finds it as the current panel and presses its HomeButton.
    InGameController* controller = controller_.get();
    InGameUIController* hud = controller ? controller->ref_InGameUIController.get() : nullptr;
    if (!hud || Now() < nextTap_) return;
    nextTap_ = Now() + kMenuTapPause;
    if (engine::GameObject* open = hud->CurrentPanel()) {
        if (engine::GameObject* close = engine::GameObject::Find(kAdClose)) {
            Press(close);
            return;
        }
        Press(FindBelow(*open, "HomeButton"));
        return;
    }
    if (!Press(controller->pauseBtn.get())) hud->Home();
}

// ---- back at the menu --------------------------------------------------------------------

void AutoplayDriver::FinishLevel() {
    // Cleared at once so that a level is booked a single time.
    levelOpen_ = false;
    ++levelsPlayed;
    if (outcome == "win") ++wins;
    else if (outcome == "loss") ++losses;
    else ++timeouts;
    awardedCash += levelCash_;
    awardedXp += levelXp_;
    awardedUnlocks += levelUnlocked_;

    // Only what outlives scene loads is compared: the menu's own objects differ with the
    // screen it opens on.
    const engine::Engine& world = engine::Engine::Current();
    // Baseline for the leak check: this count is compared with the one taken after the level
    // before, less what was created for the first time.
    const size_t objects = world.KeptObjectCount();
    // A process-wide object made on first use (the tween runner, say) appears once, under a
    // name never kept before; a leak comes back with every play, as a second copy.
    std::vector<std::string> roots;
    size_t firstUse = 0;
    for (const engine::Transform* t : world.RootTransforms())
        if (t->gameObject().keepAlive()) roots.push_back(t->gameObject().name());
    for (const engine::Transform* t : world.RootTransforms()) {
        const std::string& name = t->gameObject().name();
        // All conditions must hold for a root to be excused: it is kept, an earlier level has been
        // counted, its name is new, and there is one of it. Two new roots of the same name are not
        // excused.
        if (t->gameObject().keepAlive() && !menuObjects_.empty() && !everKeptRoots_.count(name) &&
            std::count(roots.begin(), roots.end(), name) == 1)
            firstUse += world.HierarchyObjectCount(*t);
    }
    std::sort(roots.begin(), roots.end());
    // Has to follow the loop: inserted earlier, every name would already be known and firstUse
    // would stay 0.
    everKeptRoots_.insert(roots.begin(), roots.end());
    // With 40 objects after the level before, 45 now and 2 of first use, 45 > 42 and 3 count as
    // leaked. The test also keeps the unsigned subtraction from wrapping. The first level has
    // nothing to compare with and only sets the baseline.
    if (!menuObjects_.empty() && objects > menuObjects_.back() + firstUse) {
        const size_t grew = objects - menuObjects_.back() - firstUse;
        leakedObjects += static_cast<int>(grew);
        std::vector<std::string> added;
        // Both lists must be sorted, and repeats count: a name kept twice now and once before is
        // listed once. When only the objects below an existing root grew, the list is empty and
        // the message leaves it out.
        std::set_difference(roots.begin(), roots.end(), menuRoots_.begin(), menuRoots_.end(), std::back_inserter(added));
        std::string names;
        for (const std::string& n : added) names += (names.empty() ? "" : ", ") + n;
        Fault(std::to_string(grew) + " more objects outlive scene loads after " + levelName + " than after the level before" +
              (names.empty() ? std::string() : " (new kept roots: " + names + ")"));
    }
    // The newest count is the next baseline, so the same growth is not reported again after every
    // later level.
    menuObjects_.push_back(objects);
    menuRoots_ = std::move(roots);

    nlohmann::ordered_json line = {{"event", "level"}, {"level", levelName}, {"outcome", outcome}};
    if (!tdmResult_.empty()) line["result"] = tdmResult_;
    line["time"] = Rounded(levelTime);
    line["frames"] = levelFrames;
    line["deaths"] = deaths;
    line["kills"] = kills;
    line["cash"] = levelCash_;
    line["xp"] = levelXp_;
    line["unlocked"] = levelUnlocked_;
    line["objects"] = objects;
    line["liveObjects"] = world.ObjectCount();
    line["autopilot"] = autopilotAttached;
    WriteLine(line.dump());
    engine::TraceLog::Event("autoplay_level", line);
    std::cout << levelName << ": " << outcome << " in " << Rounded(levelTime) << " s, " << kills << " kills, "
              << deaths << " deaths, " << levelCash_ << " cash" << std::endl;

    if (++levelIndex >= static_cast<int>(levels_.size())) {
        // Keeps Current() valid after the end: with three levels, index 3 goes back to 2.
        levelIndex = static_cast<int>(levels_.size()) - 1;
        FinishRun();
        return;
    }
    BeginLevel();
}

void AutoplayDriver::FinishRun() {
    // A second call would repeat the checks and write another end line.
    if (phase_ == Phase::Done) return;
    // A run that ended before its first settled menu has no start values, so nothing is compared
    // and storeOk becomes false.
    const Store end = started_ ? ReadStore() : Store{};
    if (started_) {
        // What the store should hold: a start of 100 cash with awards of 50 and 70 makes 220.
        // Medikits have no counter, so they are expected unchanged.
        Store want = start_;
        want.cash += awardedCash;
        want.xp += awardedXp;
        want.unlocked += awardedUnlocks;
        // Thrown grenades come off the stock, which stops at 0; with everything
        // unlocked they are free.
        if (engine::PlayerPrefs::GetString(PrefKeys::UnlockedAll) != PrefKeys::Values::True)
            want.grenades = std::max(0, start_.grenades - grenadesThrown);
        // Each time armour went on takes one off, down to 0: a start of 1 with 3 used gives 0, not
        // -2.
        want.armour = std::max(0, start_.armour - armourUsed);
        const struct {
            const char* what;
            int have, want;
        } checks[] = {{"cash", end.cash, want.cash},           {"xp", end.xp, want.xp},
                      {"unlocked", end.unlocked, want.unlocked}, {"grenades", end.grenades, want.grenades},
                      {"armour", end.armour, want.armour},     {"medikits", end.medikits, want.medikits}};
        for (const auto& c : checks) {
            if (c.have == c.want) continue;
            storeOk = false;
            Fault(std::string("the store holds ") + c.what + " " + std::to_string(c.have) + ", the run's start and awards make " +
                  std::to_string(c.want));
        }
    } else {
        storeOk = false;
    }
    // Built after the checks, so storeOk and faults already include what they found.
    nlohmann::ordered_json line = {{"event", "end"},         {"levels", levelsPlayed},   {"wins", wins},
                                   {"losses", losses},        {"timeouts", timeouts},     {"cash", end.cash},
                                   {"xp", end.xp},            {"unlocked", end.unlocked}, {"medikits", end.medikits},
                                   {"grenades", end.grenades}, {"armour", end.armour},     {"grenadesThrown", grenadesThrown},
                                   {"armourUsed", armourUsed}, {"awardedCash", awardedCash}, {"awardedXp", awardedXp},
                                   {"awardedUnlocks", awardedUnlocks}, {"storeOk", storeOk},
                                   {"leakedObjects", leakedObjects}, {"faults", faults}};
    WriteLine(line.dump());
    engine::TraceLog::Event("autoplay_end", line);
    SetPhase(Phase::Done);
}

void AutoplayDriver::OnDestroy() {
    if (report_) std::fclose(report_);
    // Makes any later WriteLine do nothing instead of writing to a closed file.
    report_ = nullptr;
}

// The phase is exposed through its text, phaseName, which SetPhase keeps in step with phase_.
void AutoplayDriver::Reflect(engine::TypeBuilder<AutoplayDriver>& t) {
    t.Field("phaseName", &AutoplayDriver::phaseName)
        .Field("levelIndex", &AutoplayDriver::levelIndex)
        .Field("levelName", &AutoplayDriver::levelName)
        .Field("skill", &AutoplayDriver::skill)
        .Field("autopilotAttached", &AutoplayDriver::autopilotAttached)
        .Field("levelTime", &AutoplayDriver::levelTime)
        .Field("levelFrames", &AutoplayDriver::levelFrames)
        .Field("deaths", &AutoplayDriver::deaths)
        .Field("kills", &AutoplayDriver::kills)
        .Field("outcome", &AutoplayDriver::outcome)
        .Field("levelsPlayed", &AutoplayDriver::levelsPlayed)
        .Field("wins", &AutoplayDriver::wins)
        .Field("losses", &AutoplayDriver::losses)
        .Field("timeouts", &AutoplayDriver::timeouts)
        .Field("awardedCash", &AutoplayDriver::awardedCash)
        .Field("awardedXp", &AutoplayDriver::awardedXp)
        .Field("awardedUnlocks", &AutoplayDriver::awardedUnlocks)
        .Field("grenadesThrown", &AutoplayDriver::grenadesThrown)
        .Field("armourUsed", &AutoplayDriver::armourUsed)
        .Field("leakedObjects", &AutoplayDriver::leakedObjects)
        .Field("storeOk", &AutoplayDriver::storeOk)
        .Field("faults", &AutoplayDriver::faults);
}

} // namespace game
