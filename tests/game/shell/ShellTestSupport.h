/*
 * Gives a test its own temporary directory and runs an engine that writes its trace there.
 * Constructing a ShellEngine registers the types, creates the directory and starts the engine;
 * Frames then advances it and Events reads the trace back by kind. The directory is deleted with
 * the object, so events have to be read while it lives.
 */
#pragma once
// Shared set-up for the shell tests: an engine on the shell fixture content with a
// trace file to read back what the game did (sounds, engine settings, scene loads).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "tests/support/TestFiles.h"

namespace shelltest {

// Needs a running test, whose name goes into the path with the process id. Two calls with the same
// tag in one test give the same path, and the second wipes the first one's files.
inline std::filesystem::path TempDir(const std::string& tag) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("fps_shell_" + tag + "_" + info->test_suite_name() + "_" + info->name() + "_" +
                                 std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

using test::TraceEvents;

struct ShellEngine {
    std::filesystem::path dir;
    std::filesystem::path trace;
    std::unique_ptr<engine::Engine> engine;

    explicit ShellEngine(bool withContent = true) {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        game::RegisterGameTypes();
        dir = TempDir("engine");
        trace = dir / "trace.jsonl";
        engine::EngineConfig cfg;
        if (withContent) cfg.contentDir = FPS_TEST_FIXTURES "/shell";
        cfg.tracePath = trace.string();
        engine = std::make_unique<engine::Engine>(cfg);
    }
    ~ShellEngine() {
        // The engine goes first, so it is finished with the trace file before the directory is
        // removed.
        engine.reset();
        std::filesystem::remove_all(dir);
    }
    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine->Frame(dt);
    }
    std::vector<nlohmann::json> Events(const std::string& kind) const { return TraceEvents(trace, kind); }
};

} // namespace shelltest
