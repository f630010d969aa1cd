#include "app/runner/Runner.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/desktop/DesktopFrontend.h"
#include "app/runner/AppTypes.h"
#include "app/runner/ContentLocator.h"
#include "app/session/ScriptPlayer.h"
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
        ScriptInputs inputs{controls.ButtonNames(), controls.AxisNames()};
        inputs.scenes = ContentLibrary(contentDir).SceneNames();
        inputs.scenesKnown = true;
        if (!Script::Load(options_.scriptPath, inputs, script, error)) {
            std::cerr << "fps: " << error << "\n";
            return 2;
        }
        scriptName_ = options_.scriptPath;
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
        services.trace.Event("run", {{"scene", scene}, {"seed", options_.seed}, {"fps", options_.fps}});
        services.scenes.LoadNow(scene);
        int code = desktop ? desktop->Run(player) : options_.autopilot ? RunAutopilot(engine) : RunHeadless(engine, script, player);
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

int Runner::RunAutopilot(Engine& engine) {
    game::AutoplaySettings settings;
    settings.levels = options_.levels;
    settings.skill = options_.skill;
    settings.reportPath = options_.reportPath;
    settings.levelTimeout = options_.levelTimeout;
    settings.seed = options_.seed;
    game::AutoplayDriver* created = game::AutoplayDriver::Create(settings);
    const Handle<game::AutoplayDriver> driver(created);
    // As fast as the CPU allows: fixed steps of 1/fps game time, no waiting. The driver
    // ends every level by its result or its timeout, so the loop ends with it.
    const double dt = 1.0 / options_.fps;
    while (driver && !driver->finished() && !engine.services().app.quitRequested) engine.Frame(dt);
    std::fflush(stdout);
    if (!driver) {
        std::cerr << "fps: the autoplay driver was destroyed before it finished\n";
        return game::AutoplayDriver::kExitCheckFailed;
    }
    if (!driver->finished()) {
        std::cerr << "fps: the game quit before the autopilot finished its levels\n";
        return game::AutoplayDriver::kExitCheckFailed;
    }
    return driver->exitCode();
}

int Runner::RunHeadless(Engine& engine, const Script& script, ScriptPlayer& player) {
    const double dt = 1.0 / options_.fps;
    int64_t limit;
    if (options_.frames) limit = *options_.frames;
    else if (options_.seconds) limit = static_cast<int64_t>(std::ceil(*options_.seconds * options_.fps - 1e-9));
    else if (!script.actions().empty()) limit = static_cast<int64_t>(std::ceil((script.LastTime() + 1.0) * options_.fps));
    else limit = 10 * static_cast<int64_t>(options_.fps);

    bool quit = false;
    for (int64_t frame = 0; frame < limit && !quit; ++frame) {
        std::string error;
        if (!player.RunDue(engine, quit, error)) {
            std::cerr << "fps: " << error << "\n";
            return 2;
        }
        if (quit) break;
        engine.Frame(dt);
        if (engine.services().app.quitRequested) break;
    }
    std::fflush(stdout);
    return 0;
}

} // namespace app
