#pragma once
// Plays chosen levels one after another as a person would, with the autopilot on the
// player: consent, main menu, mission selection, START, the level, the result panel and
// back to the main menu for the next one. Per level it writes one report line with the
// outcome taken from the game's own result (mission completed, level failed, the
// deathmatch result, or a timeout), the time from the objective tap to the result, the
// player's deaths and kills and the awards the game's result logic paid. At the end it
// checks in process that the store holds exactly the start values plus the awards and
// that the live-object count at the main menu did not grow from one level to the next.
//
// The runner creates it (one object kept across scene loads) when --autopilot is given
// and steps frames until `finished()`; `exitCode()` is then the process's exit code.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class GameObject;
}

namespace kits {
class FPSPlayer;
class PlayerWeapons;
} // namespace kits

namespace game {

class BaseUI;
class InGameController;
class TDM_Stats;

// One playable level by its autoplay name.
struct AutoplayLevel {
    const char* name;        // "Level_3", "Bonus_1", "Easy_TDM"
    const char* mission;     // the catalogue's mission: "Mission_1", "Bonus Mission", "Mission_2"
    int level;               // the catalogue's level number counted from 0 (campaign and bonus)
    const char* difficulty;  // deathmatch difficulty ("Easy", "Medium", "Hard"), else empty
    bool deathmatch() const { return difficulty[0] != '\0'; }
};

// What the runner hands the driver.
struct AutoplaySettings {
    std::vector<std::string> levels;  // names Resolve knows
    std::optional<float> skill;       // none: the autopilot template's skill
    std::string reportPath;           // empty: no report file
    double levelTimeout = 600.0;      // game seconds from the objective tap to a result
    uint64_t seed = 0;
};

class AutoplayDriver : public engine::Component {
public:
    // Process exit codes of a child run.
    static constexpr int kExitOk = 0;
    static constexpr int kExitBadFlags = 2;
    static constexpr int kExitCheckFailed = 3;

    // The level of that autoplay name, or null.
    static const AutoplayLevel* Resolve(const std::string& name);
    // Every autoplay name, for messages: "Level_1..Level_12, Bonus_1..Bonus_3, ...".
    static std::string LevelNamesText();
    // Creates the driver on its own object kept across scene loads. A report file that
    // cannot be opened ends the run at once (finished, exit code 3, the reason in faults).
    static AutoplayDriver* Create(const AutoplaySettings& settings);

    // --- Phases: where the driver is in its round of one level ----------------------
    enum class Phase {
        Consent,    // accepting the privacy policy on first start, services loading
        Menu,       // at the main menu: choosing mode, difficulty and level, START
        Loading,    // the level's scene is loading
        Objective,  // the level is up; waiting for the objective panel's tap
        Playing,    // the autopilot plays until a result or the timeout
        Result,     // the result panel or board; then home to the main menu
        Done,       // every level played and the checks written
    };

    // --- State (readable by name) ---------------------------------------------------
    std::string phaseName = "Consent";
    int levelIndex = 0;          // index into the settings' levels being played
    std::string levelName;       // its autoplay name
    float skill = -1;            // the skill given by --skill (-1: the template's)
    bool autopilotAttached = false;  // the autopilot template was put on this level's player
    double levelTime = 0;        // game seconds since the objective tap
    int64_t levelFrames = 0;     // frames since the objective tap
    int deaths = 0;              // the player's deaths in this level
    int kills = 0;               // the player's kills in this level
    std::string outcome;         // "win", "loss", "timeout" once decided
    int levelsPlayed = 0;
    int wins = 0;
    int losses = 0;
    int timeouts = 0;
    int awardedCash = 0;         // sums of the game's awards over the run
    int awardedXp = 0;
    int awardedUnlocks = 0;
    int grenadesThrown = 0;      // over the run, as the player's weapons counted them
    int armourUsed = 0;          // armour packs put on over the run
    int leakedObjects = 0;       // growth of the live-object count at the main menu
    bool storeOk = true;
    std::vector<std::string> faults;

    bool finished() const { return phase_ == Phase::Done; }
    int exitCode() const { return exitCode_; }
    Phase phase() const { return phase_; }

    void Update() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<AutoplayDriver>& t);

    // How long a tappable button may stay up untapped before the driver taps it itself
    // (real seconds; the autopilot taps first when it plays).
    static constexpr double kFallbackTap = 3.0;
    // Pause between two menu taps, as a person's (real seconds).
    static constexpr double kMenuTapPause = 0.4;
    // How long the main menu is left to settle before its objects are counted.
    static constexpr double kMenuSettle = 1.0;
    // A phase outside play that lasts longer than this (real seconds) is stuck.
    static constexpr double kStuckAfter = 180.0;

private:
    // The store's values the checks compare.
    struct Store {
        int cash = 0, xp = 0, unlocked = 0, grenades = 0, medikits = 0, armour = 0;
    };

    void SetPhase(Phase phase);
    double Now() const;
    double InPhase() const { return Now() - phaseStart_; }
    const AutoplayLevel& Current() const;

    void StepConsent();
    void StepMenu();
    void StepLoading();
    void StepObjective();
    void StepPlaying();
    void StepResult();

    // The first arrival at the main menu: levels beyond the save unlocked, start line.
    void PrepareStore();
    // Back at the main menu after a level: objects counted, the level's line written.
    void FinishLevel();
    void FinishRun();
    void BeginLevel();
    void Decide(const char* result, const char* tdmResult = nullptr);
    // Taps the menu's next button on the way to the current level.
    void NavigateMenu();
    // Closes an ad, a pop-up or the tutorial that stands in front of the menu; true when
    // one was there.
    bool CloseBlockers(double patience);
    void LeaveLevel();
    void Watch();

    // Presses the button on `object` as a tap does, when it is active and interactable.
    static bool Press(engine::GameObject* object);
    // Presses it when it has been up and tappable for `patience` real seconds untapped.
    bool PressWhenIgnored(engine::GameObject* object, double patience);
    void Fault(std::string text);
    Store ReadStore() const;
    void WriteLine(const std::string& json);

    AutoplaySettings settings_;
    std::vector<const AutoplayLevel*> levels_;
    Phase phase_ = Phase::Consent;
    int exitCode_ = kExitOk;
    std::FILE* report_ = nullptr;
    double phaseStart_ = 0;
    double nextTap_ = 0;
    double tapStart_ = 0;  // game time of the objective tap
    bool started_ = false;  // the start line is written
    bool levelOpen_ = false;  // a level was played and its line is not written yet
    bool objectiveSeen_ = false;
    bool leaving_ = false;    // a timed-out level is being left through the pause menu
    bool playerWasDead_ = false;
    bool armourWasOn_ = false;
    int levelCash_ = 0;
    int levelXp_ = 0;
    int levelUnlocked_ = 0;
    int levelGrenades_ = 0;
    std::string tdmResult_;
    std::string expectedScene_;
    std::string menuTrouble_;  // why the menu does not go on, for the stuck report
    Store start_;
    engine::Handle<InGameController> controller_;
    engine::Handle<engine::GameObject> beginButton_;  // of a level that shows its target first
    engine::Handle<kits::FPSPlayer> player_;
    engine::Handle<kits::PlayerWeapons> weapons_;
    engine::Handle<BaseUI> panel_;
    engine::Handle<TDM_Stats> board_;
    engine::Handle<engine::GameObject> waitingButton_;
    double waitingSince_ = 0;
    std::vector<size_t> menuObjects_;       // live objects at the main menu after each level
    std::vector<std::string> menuRoots_;    // root names at the last count, for leak reports
    std::set<std::string> everKeptRoots_;   // every root name kept at any count so far
};

} // namespace game
