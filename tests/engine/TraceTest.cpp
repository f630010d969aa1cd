/*
 * Checks that a trace event is written as one JSON line stamped with the current clock.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>
#include "engine/core/Trace.h"

TEST(Trace, WritesStampedJsonLines) {
    auto path = std::filesystem::temp_directory_path() / "fps_trace_test.jsonl";
    engine::Trace trace;
    ASSERT_TRUE(trace.Open(path.string()));
    trace.SetClock(3, 0.05);
    trace.Event("log", {{"text", "hello"}});
    trace.Close();
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    // Compared as raw text, so key order and number formatting count too.
    EXPECT_EQ(line, R"({"frame":3,"time":0.05,"event":"log","text":"hello"})");
}
