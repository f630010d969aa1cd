/*
 * Exercises the analytics sink by sending events and reading back the JSON lines they leave in its
 * own file and, where one is given, in a trace. The trace has to be opened before the events and
 * is closed before its file is read. Together the tests fix the line format, the numbering within
 * one sink, and what happens when text or target path is bad.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/app/AnalyticsSink.h"
#include "engine/core/Trace.h"
#include "tests/support/TestFiles.h"

using engine::AnalyticsSink;
namespace fs = std::filesystem;

namespace {

using test::TempDir;

} // namespace

// Two sinks write to the same path one after the other: the second appends to the first one's
// lines, but its count and seq start again at 1.
TEST(AnalyticsSink, AppendsLinesAcrossSinksAndCreatesFolders) {
    TempDir scratch("fps_analytics_append");
    fs::path file = scratch.path / "nested" / "deeper" / "analytics.jsonl";
    {
        AnalyticsSink sink(file.string(), nullptr);
        EXPECT_FALSE(fs::exists(file)) << "file must only be created by the first event";
        sink.Event("level_start", {{"level", "docks"}, {"difficulty", 2}});
        sink.Event("death");
        EXPECT_EQ(sink.Count(), 2);
    }
    {
        AnalyticsSink sink(file.string(), nullptr);
        sink.Event("level_start", {{"level", "yard"}});
        sink.Event("odd_params", 5);
        sink.Event("null_params", nullptr);
        EXPECT_EQ(sink.Count(), 3);
    }
    auto lines = test::ReadJsonLines(file);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"event":"level_start","params":{"level":"docks","difficulty":2},"seq":1})"));
    EXPECT_EQ(lines[1], nlohmann::json::parse(R"({"event":"death","params":{},"seq":2})"));
    EXPECT_EQ(lines[2], nlohmann::json::parse(R"({"event":"level_start","params":{"level":"yard"},"seq":1})"));
    // A bare value is wrapped as {"value": 5}, while null and omitted params both become an empty
    // object, so params is an object on each line.
    EXPECT_EQ(lines[3], nlohmann::json::parse(R"({"event":"odd_params","params":{"value":5},"seq":2})"));
    EXPECT_EQ(lines[4], nlohmann::json::parse(R"({"event":"null_params","params":{},"seq":3})"));
}

TEST(AnalyticsSink, MirrorsEventsToTheTrace) {
    TempDir scratch("fps_analytics_trace");
    fs::path dir = scratch.path;
    engine::Trace trace;
    ASSERT_TRUE(trace.Open((dir / "trace.jsonl").string()));
    trace.SetClock(12, 0.2);
    AnalyticsSink sink((dir / "analytics.jsonl").string(), &trace);
    sink.Event("pickup", {{"item", "medkit"}});
    sink.Event("bad\xff", {{"text", "x\xc3"}});  // invalid UTF-8 is replaced, not thrown
    trace.Close();

    auto lines = test::ReadJsonLines(dir / "trace.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], nlohmann::json::parse(
                            R"({"frame":12,"time":0.2,"event":"analytics","name":"pickup","params":{"item":"medkit"}})"));
    EXPECT_EQ(lines[1]["event"], "analytics");
    // The stray byte 0xFF comes back as EF BF BD, the UTF-8 form of the replacement character
    // U+FFFD.
    EXPECT_EQ(lines[1]["name"], "bad\xEF\xBF\xBD");
    EXPECT_EQ(test::ReadJsonLines(dir / "analytics.jsonl").size(), 2u);
}

TEST(AnalyticsSink, UnwritableFileIsReportedOnceAndEventsStillReachTheTrace) {
    TempDir scratch("fps_analytics_unwritable");
    fs::path dir = scratch.path;
    { std::ofstream(dir / "blocker") << "a file, not a folder"; }
    engine::Trace trace;
    ASSERT_TRUE(trace.Open((dir / "trace.jsonl").string()));

    // Three ways to fail: the parent folder cannot be created below a plain file, the parent is
    // itself a plain file, and the target is a folder.
    for (const fs::path& target : {dir / "blocker" / "sub" / "analytics.jsonl", dir / "blocker" / "analytics.jsonl", dir}) {
        AnalyticsSink sink(target.string(), &trace);
        testing::internal::CaptureStderr();
        EXPECT_NO_THROW(sink.Event("a"));
        EXPECT_NO_THROW(sink.Event("b", {{"n", 1}}));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(sink.Count(), 2);
        size_t first = err.find("AnalyticsSink");
        EXPECT_NE(first, std::string::npos) << target;
        // The search restarts one character past the first hit, so a second report from the same
        // sink would be found.
        EXPECT_EQ(err.find("AnalyticsSink", first + 1), std::string::npos) << "reported more than once: " << err;
    }
    trace.Close();
    auto lines = test::ReadJsonLines(dir / "trace.jsonl");
    // Three sinks with two events each give six lines, although none of the sinks could write its
    // own file.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[5]["name"], "b");
    EXPECT_EQ(lines[5]["params"]["n"], 1);
}
