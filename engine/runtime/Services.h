#pragma once
// The services of one engine instance, behind the static facades (PlayerPrefs,
// Input, GUI, SceneManager, Application, Analytics, Random...). This is the top of
// the engine: it builds every subsystem, provides each one's state in the engine's
// service slots and makes their per-frame calls. Tests and app code may use the
// table directly; engine subsystems, kits and game code never include it.
#include <string>

#include "engine/app/AnalyticsSink.h"
#include "engine/app/UrlOpener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/SceneManager.h"
#include "engine/core/AppState.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/EngineRuntime.h"
#include "engine/core/Trace.h"
#include "engine/graphics/GraphicsRegistry.h"
#include "engine/gui/GuiRecorder.h"
#include "engine/input/InputState.h"
#include "engine/navigation/components/NavigationWorld.h"
#include "engine/physics/components/PhysicsSystem.h"
#include "engine/prefs/PrefStore.h"
#include "engine/random/RandomGenerator.h"
#include "engine/ui/UiSystem.h"

namespace engine {

class Engine;

class Services final : public EngineRuntime {
public:
    Services(Engine& engine, const EngineConfig& config);
    ~Services() override;

    Services& services() override { return *this; }

    EngineConfig config;
    Trace trace;
    AppState app;
    UrlOpener urls;
    PrefStore prefs;
    AnalyticsSink analytics;
    RandomGenerator random;
    SideRandomGenerator sideRandom;
    InputState input;
    GuiRecorder gui;
    ContentLibrary content;
    SceneManager scenes;
    AudioSystem audio;
    GraphicsRegistry graphics;
    UiSystem ui;
    PhysicsSystem physics;
    NavigationWorld navigation;

    void BeginFrame(int64_t frame, double gameTime) override;
    void BeginGui() override;
    void EndGui() override;
    void EndFrame() override;

private:
    void ProvideSlots(Engine& engine);
    Engine& engine_;
};

} // namespace engine
