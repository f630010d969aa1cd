/*
 * Owns the subsystems by value, so they are built in the order declared here and destroyed in
 * reverse. Moving a member up or down therefore changes what the others may use in their
 * constructors and destructors.
 */
#pragma once
// The services of one engine instance, behind the static facades (PlayerPrefs,
// Input, GUI, SceneManager, Application, Analytics, Random...).
#include <string>

#include "engine/app/AnalyticsSink.h"
#include "engine/app/AppState.h"
#include "engine/app/Trace.h"
#include "engine/app/UrlOpener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/SceneManager.h"
#include "engine/core/EngineConfig.h"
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

class Services {
public:
    Services(Engine& engine, const EngineConfig& config);
    ~Services();

    EngineConfig config;
    // Declared before urls, analytics and prefs, which are given its address or write to it
    // through the listener, so it outlives them.
    Trace trace;
    AppState app;
    UrlOpener urls;
    PrefStore prefs;
    AnalyticsSink analytics;
    RandomGenerator random;
    InputState input;
    GuiRecorder gui;
    ContentLibrary content;
    // Receives this object while the members below it are not yet constructed.
    SceneManager scenes;
    AudioSystem audio;
    GraphicsRegistry graphics;
    UiSystem ui;
    PhysicsSystem physics;
    NavigationWorld navigation;

    void BeginFrame(int64_t frame, double gameTime);
    void BeginGui();
    void EndGui();
    void EndFrame();

private:
    Engine& engine_;
};

} // namespace engine
