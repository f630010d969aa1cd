/*
 * Builds one engine's services as members of a single object, publishes them in the engine's slots
 * and connects them to each other. Construction fills the slots, opens the trace, opens the
 * preferences and then adds the systems; a trace file that cannot be opened or a refused
 * preferences path ends it with an exception. The trace is shared: several services take it when
 * built, and the preference listeners write to it. Each frame is bracketed by BeginFrame and
 * EndFrame, and a GUI pass by BeginGui and EndGui.
 */
#include "engine/runtime/Services.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/runtime/EngineTypes.h"

namespace engine {

namespace {
// An explicit dataDir wins, otherwise the folder of the preferences file is used: "save/prefs"
// gives "save", and a bare "prefs" has no parent and gives ".". With neither set the result is
// empty.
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
    // An empty folder must stay an empty path, or the file would land in the filesystem root.
    return dir.empty() ? std::string() : dir + "/analytics.jsonl";
}
} // namespace

std::unique_ptr<EngineRuntime> EngineRuntime::Assemble(Engine& engine, const EngineConfig& config) {
    RegisterEngineTypes();
    return std::make_unique<Services>(engine, config);
}

// Members are built in the order the class declares them, not the order of this list; trace has to
// come before urls, analytics and scenes, and content before scenes.
Services::Services(Engine& engine, const EngineConfig& cfg)
    : config(cfg),
      urls(cfg.headless ? UrlOpener::Mode::Record : UrlOpener::Mode::Launch, &trace),
      analytics(AnalyticsFile(cfg), &trace),
      random(cfg.seed),
      sideRandom(cfg.seed),
      content(cfg.contentDir),
      scenes(content, trace),
      ui(engine),
      engine_(engine) {
    ProvideSlots(engine);
    if (!cfg.tracePath.empty() && !trace.Open(cfg.tracePath))
        throw std::runtime_error("cannot write the trace file " + cfg.tracePath);
    // Asked before Open, so a refused path never reaches the store.
    if (std::string why = PrefStore::RefusalReason(cfg.prefsPath); !why.empty())
        throw std::runtime_error("the preferences path " + cfg.prefsPath + " " + why +
                                 ", not a file; it was left untouched");
    // While saving fails the player sees why on screen, and the trace records it.
    prefs.SetSavingListener([this](bool saving, const std::string& reason) {
        trace.Event("saving", {{"state", saving ? "recovered" : "failing"}, {"reason", reason}});
        saving ? gui.ClearNotice() : gui.SetNotice("Progress cannot be saved: " + reason);
    });
    if (cfg.prefsPath.empty()) prefs.SetMessageSink([](const std::string&) {});  // a throwaway store is expected here
    // The saving listener is already set here, while the write listener follows later, so nothing
    // done while opening is traced as a "pref" event.
    prefs.Open(cfg.prefsPath);
    prefs.SetMessageSink([](const std::string& message) { Debug::LogWarning(message); });
    prefs.SetWriteListener([this](std::string_view key, PrefType type, const std::string& text) {
        trace.Event("pref", {{"key", key}, {"type", PrefStore::TypeName(type)}, {"value", text}});
    });
    engine.AddSystem(&ui);  // routes the pointer before anything else runs
    engine.AddSystem(&audio);
    engine.AddSystem(&graphics);
    engine.AddSystem(&physics);
    engine.AddSystem(&navigation);
    if (content.HasContent()) {
        // The current identifier is passed as the fallback.
        app.identifier = content.Setting("packageIdentifier", app.identifier);
    }
}

Services::~Services() {
    prefs.SetMessageSink(nullptr);  // the log is going away with the services
    // The saving listener is still attached; the trace and gui it uses outlive this body.
    prefs.WriteThrough();           // a last try for changes still waiting for the file
}

void Services::ProvideSlots(Engine& engine) {
    ServiceSlots& s = engine.slots();
    s.Provide(config);
    s.Provide(trace);
    s.Provide(app);
    s.Provide(urls);
    s.Provide(prefs);
    s.Provide(analytics);
    s.Provide(random);
    s.Provide(sideRandom);
    s.Provide(input);
    s.Provide(gui);
    s.Provide(content);
    s.Provide(scenes);
    s.Provide(audio);
    s.Provide(graphics);
    s.Provide(ui);
    s.Provide(physics);
    s.Provide(navigation);
}

void Services::BeginFrame(int64_t frame, double gameTime) {
    // The clock goes first, so a "saving" event raised by the retry below carries the new frame.
    trace.SetClock(frame, gameTime);
    prefs.RetryPending(engine_.time().realtimeSinceStartup);
}

void Services::BeginGui() {
    gui.BeginPass(static_cast<float>(config.screenWidth), static_cast<float>(config.screenHeight), input.pointer().x,
                  input.pointer().y, input.PointerButtonUp(0));
}

void Services::EndGui() { gui.EndPass(); }

void Services::EndFrame() {
    scenes.EndFrame();
    input.EndFrame();
}

} // namespace engine
