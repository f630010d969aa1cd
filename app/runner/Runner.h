#pragma once
// Runs the game: headless at a fixed frame rate driven by a script, or in a desktop
// window. Returns the process exit code: 0 done, 1 the game or its content failed,
// 2 bad options or script.
#include "app/session/RunnerOptions.h"
#include "app/session/Script.h"

#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace app {

class ScriptPlayer;
class ScriptRecorder;

class Runner {
public:
    explicit Runner(RunnerOptions options) : options_(std::move(options)) {}
    int Run();

    // Where content is read from when --content is not given.
    static std::string DefaultContentDir();

private:
    int RunHeadless(engine::Engine& engine, const Script& script, ScriptPlayer& player);
    // --autopilot: frames until the autoplay driver has played its levels.
    int RunAutopilot(engine::Engine& engine);
    // The comment at the top of a recording: how to replay it.
    std::vector<std::string> ReplayHeader(const std::string& scene, int width, int height) const;

    RunnerOptions options_;
    std::string scriptName_;
};

} // namespace app
