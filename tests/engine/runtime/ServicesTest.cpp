/*
 * Checks that a running Engine registers its service objects by type, and that a failed start does
 * not block a later one. Both tests build real engines, and the second relies on the process-wide
 * notion of a current engine.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/runtime/Services.h"

using namespace engine;

// The runtime fills a slot for every subsystem's state, so each facade finds its own.
TEST(ServicesTest, TheRuntimeProvidesEverySubsystemState) {
    Engine engine;
    Services& table = engine.services();
    ServiceSlots& slots = engine.slots();
    // Comparing addresses, not values, shows that the slot refers to the very object in the table
    // and not to an equal copy.
    EXPECT_EQ(slots.Find<EngineConfig>(), &table.config);
    EXPECT_EQ(slots.Find<Trace>(), &table.trace);
    EXPECT_EQ(slots.Find<AppState>(), &table.app);
    EXPECT_EQ(slots.Find<UrlOpener>(), &table.urls);
    EXPECT_EQ(slots.Find<PrefStore>(), &table.prefs);
    EXPECT_EQ(slots.Find<AnalyticsSink>(), &table.analytics);
    EXPECT_EQ(slots.Find<RandomGenerator>(), &table.random);
    EXPECT_EQ(slots.Find<InputState>(), &table.input);
    EXPECT_EQ(slots.Find<GuiRecorder>(), &table.gui);
    EXPECT_EQ(slots.Find<ContentLibrary>(), &table.content);
    EXPECT_EQ(slots.Find<SceneManager>(), &table.scenes);
    EXPECT_EQ(slots.Find<AudioSystem>(), &table.audio);
    EXPECT_EQ(slots.Find<GraphicsRegistry>(), &table.graphics);
    EXPECT_EQ(slots.Find<UiSystem>(), &table.ui);
    EXPECT_EQ(slots.Find<PhysicsSystem>(), &table.physics);
    EXPECT_EQ(slots.Find<NavigationWorld>(), &table.navigation);
}

// Services that cannot be built (a save path that is a folder) leave no engine behind.
TEST(ServicesTest, AnEngineThatFailsToStartLeavesRoomForTheNext) {
    EngineConfig config;
    // The temp directory exists as a folder, so it cannot be opened as a save file.
    config.prefsPath = std::filesystem::temp_directory_path().string();
    EXPECT_THROW(Engine{config}, std::runtime_error);
    // The throw left no Engine object behind, so nothing may still be registered as current when
    // the next one is built.
    EXPECT_FALSE(Engine::HasCurrent());
    Engine next;
    EXPECT_TRUE(Engine::HasCurrent());
}
