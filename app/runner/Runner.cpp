/*
 * Starts the engine on a content folder, plays one run and turns its outcome into an exit code.
 * Run sets things up in a fixed order (content folder, controls, script, recording file, engine,
 * window, first scene) and leaves with a message on stderr when a step fails. The frames are then
 * driven by the desktop front end, RunAutopilot or RunHeadless; the last two call Engine::Frame
 * themselves with a step in seconds. A ScriptPlayer carries the script into headless and window
 * runs, and ReplayHeader supplies the text at the top of a recording.
 */
#include "app/runner/Runner.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>

#include "app/desktop/DesktopFrontend.h"
#include "app/runner/AppTypes.h"
#include "app/runner/ContentLocator.h"
#include "app/session/ScriptPlayer.h"
#include "app/session/ScriptRecorder.h"
#include "engine/app/Application.h"
#include "engine/core/Engine.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/EngineConfig.h"
#include "engine/prefs/PrefStore.h"
#include "engine/registry/ContentError.h"
#include "engine/runtime/Services.h"
#include "game/autopilot/AutoplayDriver.h"

namespace app {

using namespace engine;

std::string Runner::DefaultContentDir() { return ContentLocator::Default(); }

int Runner::Run() {
    RegisterAppTypes();
    const std::string contentDir = options_.contentDir.empty() ? DefaultContentDir() : options_.contentDir;
    std::error_code ec;
    // The overloads taking an error_code report a failed lookup as false instead of throwing,
    // which matters because this runs outside any try block.
    if (!std::filesystem::is_directory(contentDir, ec)) {
        std::cerr << "fps: the content folder " << contentDir
                  << (std::filesystem::exists(contentDir, ec) ? " is not a folder" : " does not exist") << "\n";
        return 1;
    }
    // The controls come first: a script may only drive the names they define.
    InputMapper controls;
    bool controlsFromFile = false;
    try {
        controls = DesktopFrontend::LoadControls(contentDir, controlsFromFile);
    } catch (const ContentError& e) {
        std::cerr << "fps: " << e.what() << "\n";
        return 1;
    }
    Script script;
    if (!options_.scriptPath.empty()) {
        std::string error;
        // The names are taken while the controls are still here; opening the window later moves
        // them into the front end.
        ScriptInputs inputs{controls.ButtonNames(), controls.AxisNames()};
        inputs.scenes = ContentLibrary(contentDir).SceneNames();
        inputs.scenesKnown = true;
        if (!Script::Load(options_.scriptPath, inputs, script, error)) {
            std::cerr << "fps: " << error << "\n";
            return 2;
        }
        // Set only after the script has loaded, so the name stays empty when no script is given.
        scriptName_ = options_.scriptPath;
    }
    // The recording's file is created before anything starts, so a path that
    // cannot be written stops the run at once.
    ScriptRecorder recorder;
    // The recorder lives outside the try block below and so outlasts the player, which keeps a
    // pointer to it.
    if (!options_.recordPath.empty()) {
        std::string error;
        if (!recorder.Open(options_.recordPath, error)) {
            std::cerr << "fps: " << error << "\n";
            return 1;
        }
    }
    EngineConfig config;
    config.headless = options_.headless;
    config.contentDir = contentDir;
    config.prefsPath = options_.prefsPath.empty() ? PrefStore::DefaultPath() : options_.prefsPath;
    config.tracePath = options_.tracePath;
    config.seed = options_.seed;
    config.screenWidth = options_.width;
    config.screenHeight = options_.height;

    try {
        Engine engine(config);
        Services& services = engine.services();
        // A scene given in the options wins over the first scene of the content, and an empty
        // result from both ends the run as a usage error.
        std::string scene = options_.scene.empty() ? services.content.FirstScene() : options_.scene;
        if (scene.empty()) {
            std::cerr << "fps: no scene to start: give --scene NAME or set \"firstScene\" in "
                      << config.contentDir << "/settings.json\n";
            return 2;
        }
        ScriptPlayer player(script, scriptName_);
        // The window, renderer and sound open before the first scene loads, so its
        // Awake and Start already see the real screen size and can play sounds.
        std::unique_ptr<DesktopFrontend> desktop;
        // The front end is declared after the engine it is built on, so it is destroyed first on
        // every way out of this block, including the early return and an exception.
        if (!options_.headless) {
            if (!controlsFromFile)
                std::cerr << "fps: no " << DesktopFrontend::InputMapPath(contentDir)
                          << "; using the built-in controls\n";
            desktop = std::make_unique<DesktopFrontend>(engine, options_, std::move(controls));
            std::string error;
            if (!desktop->Open(error)) {
                std::cerr << "fps: " << error << "\n";
                return 1;
            }
        }
        if (recorder.IsOpen()) {
            // The size comes from the engine's configuration after the window has opened, not from
            // the options, so the header describes the screen the run really has.
            const EngineConfig& screen = services.config;
            recorder.Header(ReplayHeader(scene, screen.screenWidth, screen.screenHeight), screen.screenWidth,
                            screen.screenHeight);
            player.SetRecorder(&recorder);
        }
        // Written before the scene loads, so the trace opens the run ahead of whatever that load
        // records.
        services.trace.Event("run", {{"scene", scene}, {"seed", options_.seed}, {"fps", options_.fps}});
        services.scenes.LoadNow(scene);
        // The window takes precedence: RunAutopilot is chosen only when there is no front end, and
        // RunHeadless when neither applies.
        int code = desktop ? desktop->Run(player, recorder.IsOpen() ? &recorder : nullptr)
                   : options_.autopilot ? RunAutopilot(engine)
                                        : RunHeadless(engine, script, player);
        // Reached on a normal end, whatever the code. After an exception the handlers below run
        // instead, once the engine has been destroyed by unwinding.
        engine.Shutdown();
        return code;
    } catch (const ContentError& e) {
        std::cerr << "fps: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "fps: error: " << e.what() << "\n";
        return 1;
    }
}

// Copies the options into the driver's settings, creates the driver in the running engine and
// steps frames until it has finished. The first scene has to be loaded already, which Run sees to.
int Runner::RunAutopilot(Engine& engine) {
    game::AutoplaySettings settings;
    settings.levels = options_.levels;
    settings.skill = options_.skill;
    settings.reportPath = options_.reportPath;
    settings.levelTimeout = options_.levelTimeout;
    settings.seed = options_.seed;
    game::AutoplayDriver* created = game::AutoplayDriver::Create(settings);
    // The loop tests this handle, not the raw pointer, before every use, because a frame may
    // destroy the driver; the handle then tests false.
    const Handle<game::AutoplayDriver> driver(created);
    // As fast as the CPU allows: fixed steps of 1/fps game time, no waiting. The driver
    // ends every level by its result or its timeout, so the loop ends with it.
    const double dt = 1.0 / options_.fps;
    while (driver && !driver->finished() && !engine.services().app.quitRequested) engine.Frame(dt);
    std::fflush(stdout);
    // This test has to come before the one on finished(), which needs a live driver.
    if (!driver) {
        std::cerr << "fps: the autoplay driver was destroyed before it finished\n";
        return game::AutoplayDriver::kExitCheckFailed;
    }
    // With the driver alive but unfinished, the loop can only have ended on a quit request, which
    // counts as a failed check and not as a normal end.
    if (!driver->finished()) {
        std::cerr << "fps: the game quit before the autopilot finished its levels\n";
        return game::AutoplayDriver::kExitCheckFailed;
    }
    return driver->exitCode();
}

// Each turn applies the script's due actions first and then steps one frame, so input is in place
// before the frame that should see it. A script error ends the run with code 2, and a quit from
// the script or the game ends it with 0.
int Runner::RunHeadless(Engine& engine, const Script& script, ScriptPlayer& player) {
    const double dt = 1.0 / options_.fps;
    // No limit (-1): a script that steps its frames runs until its actions are used up.
    int64_t limit = -1;
    // The first case that applies sets the limit: frames, seconds, a self-stepping script, a
    // script's last action plus one second, or ten seconds. At 60 fps a last action at 2 s gives
    // 180 frames, and no script gives 600. Taking 1e-9 off stops rounding from adding a frame:
    // 0.07 s at 100 fps multiplies out to slightly more than 7 and still gives 7.
    if (options_.frames) limit = *options_.frames;
    else if (options_.seconds) limit = static_cast<int64_t>(std::ceil(*options_.seconds * options_.fps - 1e-9));
    else if (script.stepsFrames()) limit = -1;
    else if (!script.actions().empty()) limit = static_cast<int64_t>(std::ceil((script.LastTime() + 1.0) * options_.fps));
    else limit = 10 * static_cast<int64_t>(options_.fps);

    bool quit = false;
    for (int64_t frame = 0; !quit; ++frame) {
        // A limit of 0 leaves before any action or frame. Without a limit the player decides, and
        // it is asked again below because RunDue may have used up the last actions.
        if (limit >= 0 ? frame >= limit : player.finished()) break;
        std::string error;
        if (!player.RunDue(engine, quit, error)) {
            std::cerr << "fps: " << error << "\n";
            return 2;
        }
        if (quit) break;
        // A step taken from the script replaces the fixed 1/fps for this frame, so a recorded run
        // is replayed with its own frame times.
        const std::optional<double> step = player.TakeStep();
        // Input recorded after a run's last frame steps no frame of its own.
        if (limit < 0 && !step && player.finished()) break;
        engine.Frame(step.value_or(dt));
        // Checked after the frame, so the frame in which the game asks to quit is completed.
        if (engine.services().app.quitRequested) break;
    }
    std::fflush(stdout);
    return 0;
}

// Builds the lines so that the command repeats what shaped this run: seed, frame rate, size, scene
// and content folder. FILE stays as a placeholder for the recording's own path.
std::vector<std::string> Runner::ReplayHeader(const std::string& scene, int width, int height) const {
    // Shell quoting for the reader who copies the line: single quotes around
    // anything but plain characters.
    auto quoted = [](const std::string& text) {
        // An empty text fails this test and comes out as a pair of quotes, so it still counts as
        // an argument in the shell.
        if (!text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                                    "_-+=./:,@%") == std::string::npos)
            return text;
        std::string out = "'";
        // A single quote cannot be escaped inside single quotes, so each one closes the quoting,
        // adds an escaped quote and opens it again: it's becomes 'it'\''s'.
        for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    };
    std::string replay = "replay: fps --headless --seed " + std::to_string(options_.seed) + " --fps " +
                         std::to_string(options_.fps) + " --size " + std::to_string(width) + "x" +
                         std::to_string(height) + " --scene " + quoted(scene);
    // Left out when no folder was given, so the replay then looks for the default folder itself.
    if (!options_.contentDir.empty()) replay += " --content " + quoted(options_.contentDir);
    replay += " --script FILE";
    // The same choice as in Run, so the line names the store this run really uses.
    const std::string prefs = options_.prefsPath.empty() ? PrefStore::DefaultPath() : options_.prefsPath;
    return {
        "A recorded window run of fps: the player's input before each frame, then the frame's real time.",
        replay,
        "with --prefs on a copy of the save file as it was when the recording started (" + quoted(prefs) + "),",
        "and --trace FILE to compare its trace with the recorded run's.",
    };
}

} // namespace app
