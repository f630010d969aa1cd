#pragma once
// Command-line options of the game runner.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct RunnerOptions {
    bool headless = false;
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    int fps = 60;
    uint64_t seed = 0;
    bool seedGiven = false;
    std::string prefsPath;  // empty: the default store under the XDG data home
    std::string contentDir;
    std::string scene;      // empty: the first scene from the settings
    std::string scriptPath;
    std::string tracePath;
    std::optional<int64_t> screenshotFrame;
    std::string screenshotPath;
    int width = 1280;
    int height = 720;

    // Parses `args` (without the program name). On error returns false with a message.
    static bool Parse(const std::vector<std::string>& args, RunnerOptions& out, std::string& error);
    static const char* Usage();
};

} // namespace app
