/*
 * Builds the subsystems of an engine from its config, wires preference writes into the trace and
 * registers the per-frame systems with the engine. After that the frame hooks forward to the
 * members: BeginFrame stamps the trace, so it has to come before the frame's events, BeginGui and
 * EndGui bracket a GUI pass, and EndFrame closes the frame for scenes and input.
 */
#include "engine/core/Services.h"

#include <filesystem>

#include "engine/core/Engine.h"

namespace engine {

namespace {
// An explicit dataDir wins; otherwise the folder of prefsPath is used, so "save/prefs.json" gives
// "save" and a bare "prefs.json" gives ".". With neither set the result is empty, and
// AnalyticsFile then returns an empty path too.
std::string DataDir(const EngineConfig& c) {
    if (!c.dataDir.empty()) return c.dataDir;
    if (!c.prefsPath.empty()) {
        std::string parent = std::filesystem::path(c.prefsPath).parent_path().string();
        return parent.empty() ? "." : parent;
    }
    return {};
}
std::string AnalyticsFile(const EngineConfig& c) {
    std::string dir = DataDir(c);
    return dir.empty() ? std::string() : dir + "/analytics.jsonl";
}
} // namespace

Services::Services(Engine& engine, const EngineConfig& cfg)
    : config(cfg),
      urls(cfg.headless ? UrlOpener::Mode::Record : UrlOpener::Mode::Launch, &trace),
      analytics(AnalyticsFile(cfg), &trace),
      random(cfg.seed),
      content(cfg.contentDir),
      scenes(*this),
      ui(engine),
      engine_(engine) {
    // An empty tracePath leaves the trace closed, and Event then writes nothing.
    if (!cfg.tracePath.empty() && !trace.Open(cfg.tracePath))
        throw std::runtime_error("cannot write the trace file " + cfg.tracePath);
    if (cfg.prefsPath.empty()) {
        prefs.SetMessageSink([](const std::string&) {});  // a throwaway store is expected here
        prefs.Open("");
        prefs.SetMessageSink(nullptr);
    } else {
        prefs.Open(cfg.prefsPath);
    }
    prefs.SetWriteListener([this](std::string_view key, PrefType type, const std::string& text) {
        trace.Event("pref", {{"key", key}, {"type", PrefStore::TypeName(type)}, {"value", text}});
    });
    engine.AddSystem(&ui);  // routes the pointer before anything else runs
    engine.AddSystem(&audio);
    engine.AddSystem(&graphics);
    engine.AddSystem(&physics);
    engine.AddSystem(&navigation);
    if (content.HasContent()) {
        app.identifier = content.Setting("packageIdentifier", app.identifier);
    }
}

Services::~Services() = default;

void Services::BeginFrame(int64_t frame, double gameTime) { trace.SetClock(frame, gameTime); }

void Services::BeginGui() {
    gui.BeginPass(static_cast<float>(config.screenHeight), input.pointer().x, input.pointer().y,
                  input.PointerButtonUp(0));
}

void Services::EndGui() { gui.EndPass(); }

void Services::EndFrame() {
    scenes.EndFrame();
    input.EndFrame();
}

} // namespace engine
