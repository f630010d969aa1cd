#pragma once
// Command-line options of the game runner, shared by the headless loop and the
// desktop window. Every flag is one row of Flags(): the parser and --help both
// read that table, so a flag cannot be accepted without being listed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct RunnerOptions {
    // The longest run: a day of game time. Bounds --seconds, --frames (at the
    // run's frame rate) and the times in a script.
    static constexpr double kMaxSeconds = 24.0 * 60.0 * 60.0;
    // "from 0 to 86400 (a day)", for messages.
    static std::string MaxSecondsText();

    bool headless = false;
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    int fps = 60;
    uint64_t seed = 0;
    bool seedGiven = false;
    std::string prefsPath;  // empty: the default store under the XDG data home
    std::string contentDir; // empty: found next to the executable, else the build tree's
    std::string scene;      // empty: the first scene from the settings
    std::string scriptPath;
    std::string tracePath;
    std::string recordPath; // --record: the window run's input is written there as a script
    std::optional<int64_t> screenshotFrame;
    std::string screenshotPath;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool help = false;
    bool version = false;

    // Autoplay child mode: the autopilot plays the named levels one after another
    // through the menus, from this run's store and seed.
    bool autopilot = false;
    std::optional<float> skill;       // none: the autopilot template's skill
    std::vector<std::string> levels;  // e.g. Level_3, Bonus_1, Easy_TDM
    std::string reportPath;           // JSON lines: start, one per level, end
    double levelTimeout = 600.0;      // game seconds from the objective tap to a result

    // One flag: its name, the values it takes (as shown in --help, empty for a
    // switch), one line on what it does, and how it is applied.
    struct Flag {
        const char* name;
        std::vector<const char*> values;
        const char* help;
        // Applies the flag's values; false with `error` set when one is bad.
        bool (*apply)(RunnerOptions& options, const std::vector<std::string>& values, std::string& error);
        const char* shortName = nullptr;  // e.g. "-h"
    };
    static const std::vector<Flag>& Flags();

    // Parses `args` (without the program name). On error returns false with a message.
    static bool Parse(const std::vector<std::string>& args, RunnerOptions& out, std::string& error);
    // The --help text: the commands and every flag, one line each.
    static std::string Help();
};

} // namespace app
