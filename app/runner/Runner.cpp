#include "app/runner/Runner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/runner/AppTypes.h"
#include "engine/app/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/Services.h"
#include "engine/prefs/PrefStore.h"
#include "engine/registry/ContentError.h"
#include "engine/registry/TypeInfo.h"

#ifndef FPS_DEFAULT_CONTENT_DIR
#define FPS_DEFAULT_CONTENT_DIR "content"
#endif

namespace app {

using namespace engine;

std::string Runner::DefaultContentDir() {
    if (const char* env = std::getenv("FPS_CONTENT_DIR"); env && *env) return env;
    return FPS_DEFAULT_CONTENT_DIR;
}

int Runner::Run() {
    RegisterAppTypes();
    Script script;
    if (!options_.scriptPath.empty()) {
        std::string error;
        if (!Script::Load(options_.scriptPath, script, error)) {
            std::cerr << "fps: " << error << "\n";
            return 2;
        }
        scriptName_ = options_.scriptPath;
    }
    if (!options_.headless) {
        std::cerr << "fps: this build runs headless only; start it with --headless\n";
        return 2;
    }

    EngineConfig config;
    config.headless = options_.headless;
    config.contentDir = options_.contentDir.empty() ? DefaultContentDir() : options_.contentDir;
    config.prefsPath = options_.prefsPath.empty() ? PrefStore::DefaultPath() : options_.prefsPath;
    config.tracePath = options_.tracePath;
    config.seed = options_.seed;
    config.screenWidth = options_.width;
    config.screenHeight = options_.height;

    try {
        Engine engine(config);
        Services& services = engine.services();
        std::string scene = options_.scene.empty() ? services.content.Setting("firstScene") : options_.scene;
        if (scene.empty()) {
            std::cerr << "fps: no scene to start: give --scene NAME or set \"firstScene\" in "
                      << config.contentDir << "/settings.json\n";
            return 2;
        }
        services.trace.Event("run", {{"scene", scene}, {"seed", options_.seed}, {"fps", options_.fps}});
        services.scenes.LoadNow(scene);
        int code = RunHeadless(engine, script);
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

int Runner::RunHeadless(Engine& engine, const Script& script) {
    const double dt = 1.0 / options_.fps;
    int64_t limit;
    if (options_.frames) limit = *options_.frames;
    else if (options_.seconds) limit = static_cast<int64_t>(std::ceil(*options_.seconds * options_.fps - 1e-9));
    else if (!script.actions().empty()) limit = static_cast<int64_t>(std::ceil((script.LastTime() + 1.0) * options_.fps));
    else limit = 10 * static_cast<int64_t>(options_.fps);

    const auto& actions = script.actions();
    size_t next = 0;
    bool quit = false;
    for (int64_t frame = 0; frame < limit && !quit; ++frame) {
        double now = engine.time().realtimeSinceStartup;
        while (next < actions.size() && actions[next].at <= now + 1e-9) {
            std::string error;
            if (!Execute(engine, actions[next], quit, error)) {
                std::cerr << "fps: " << scriptName_ << ":" << actions[next].line << ": " << error << "\n";
                return 2;
            }
            ++next;
            if (quit) break;
        }
        if (quit) break;
        engine.Frame(dt);
        if (engine.services().app.quitRequested) break;
    }
    std::fflush(stdout);
    return 0;
}

namespace {
Component* FirstActive(Engine& engine, const TypeInfo& type) {
    Component* found = nullptr;
    engine.ForEachObject([&](GameObject& o) {
        if (found || !o.activeInHierarchy() || o.IsDestroying()) return;
        found = o.GetComponent(type);
    });
    return found;
}
} // namespace

bool Runner::Execute(Engine& engine, const ScriptAction& a, bool& quit, std::string& error) {
    Services& s = engine.services();
    switch (a.kind) {
    case ScriptAction::Kind::Call: {
        Component* target = FirstActive(engine, *a.type);
        if (!target) {
            error = "no active " + a.type->name() + " in the loaded scenes";
            return false;
        }
        s.trace.Event("call", {{"target", a.text}});
        a.method->Invoke(*target, a.arg);
        return true;
    }
    case ScriptAction::Kind::Print: {
        Component* target = FirstActive(engine, *a.type);
        if (!target) {
            error = "no active " + a.type->name() + " in the loaded scenes";
            return false;
        }
        std::string value = a.field->print(static_cast<Component*>(target));
        std::printf("%s = %s\n", a.text.c_str(), value.c_str());
        s.trace.Event("print", {{"field", a.text}, {"value", value}});
        return true;
    }
    case ScriptAction::Kind::Tap: {
        error = "no UI yet";
        return false;
        s.trace.Event("tap", {{"path", a.text}});
        return true;
    }
    case ScriptAction::Kind::Axis: s.input.SetAxis(InternName(a.text), a.value); return true;
    case ScriptAction::Kind::Press: s.input.SetButton(InternName(a.text), true); return true;
    case ScriptAction::Kind::Release: s.input.SetButton(InternName(a.text), false); return true;
    case ScriptAction::Kind::Key: s.input.SetKey(InternName(a.text), a.down); return true;
    case ScriptAction::Kind::Pointer:
        s.input.SetPointer({a.x, a.y});
        s.input.SetPointerButton(0, a.down);
        return true;
    case ScriptAction::Kind::Quit:
        quit = true;
        s.trace.Event("quit");
        return true;
    }
    return true;
}

} // namespace app
