#pragma once
// Plays chosen levels one after another as a person would, with the autopilot on the
// player: consent, main menu, mission selection, START, the level, the result panel and
// back to the main menu for the next one. Per level it writes one report line with the
// outcome taken from the game's own result (mission completed, level failed, the
// deathmatch result, or a timeout), the time from the objective tap to the result, the
// player's deaths and kills and the awards the game's result logic pays. At the end it
// checks in process that the store holds exactly the start values plus the awards and
// that the live-object count at the main menu did not grow from one level to the next.
//
// The runner creates it (one object kept across scene loads) when --autopilot is given
// and steps frames until `finished()`; `exitCode()` is then the process's exit code.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class GameObject;
}

namespace game {

class Autopilot;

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
    // Creates the driver on its own object kept across scene loads.
    static AutoplayDriver* Create(const AutoplaySettings& settings);

    // --- Phases: where the driver is in its round of one level ----------------------
    enum class Phase {
        Consent,    // accepting the privacy policy on first start
        Menu,       // waiting for the main menu, then choosing mode, difficulty and level
        Loading,    // the level's scene is loading
        Objective,  // the level runs; waiting for the objective panel's tap
        Playing,    // the autopilot plays until a result or the timeout
        Result,     // the result panel counts up; then home to the main menu
        Done,       // every level played and the checks written
    };

    // --- State (readable by name) ---------------------------------------------------
    std::string phaseName = "Consent";
    int levelIndex = 0;          // index into the settings' levels being played
    std::string levelName;       // its autoplay name
    float skill = -1;            // the skill given to the autopilot (-1: the template's)
    double levelTime = 0;        // game seconds since the objective tap
    int64_t levelFrames = 0;     // frames since the objective tap
    int deaths = 0;              // the player's deaths in this level
    int kills = 0;               // the player's kills in this level
    int levelsPlayed = 0;
    int wins = 0;
    int losses = 0;
    int timeouts = 0;
    int awardedCash = 0;         // sums of the game's awards over the run
    int awardedXp = 0;
    int awardedUnlocks = 0;
    int leakedObjects = 0;       // growth of the live-object count at the main menu
    bool storeOk = true;
    std::vector<std::string> faults;

    bool finished() const { return phase_ == Phase::Done; }
    int exitCode() const { return exitCode_; }
    Phase phase() const { return phase_; }

    void Update() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<AutoplayDriver>& t);

private:
    void SetPhase(Phase phase);

    AutoplaySettings settings_;
    Phase phase_ = Phase::Consent;
    int exitCode_ = kExitOk;
    std::FILE* report_ = nullptr;
};

} // namespace game
