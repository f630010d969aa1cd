// The autoplay table: per-level counts, percentiles of the time to finish and the
// means per run, read from a fixture report.
#include <sstream>

#include <gtest/gtest.h>

#include "app/autoplay/AutoplayReport.h"

namespace {

// The build defines the folder macro. Two tests below have this fixture's counts and times written
// out as numbers, so a changed level line means updating both.
const std::string kTableFixture = std::string(FPS_TEST_FIXTURES) + "/autoplay/table.jsonl";

// A percentile sits at rank p * (n - 1) in the sorted values, counted from 0, and a fractional
// rank is interpolated between its two neighbours: {10, 20} at 0.9 gives rank 0.9, so 10 + 0.9 *
// 10 = 19. At p = 0 and p = 1 the rank falls on the smallest and the largest value.
TEST(AutoplayReport, PercentilesInterpolateBetweenTheClosestRanks) {
    struct Case {
        std::vector<double> values;
        double p;
        double expected;
    };
    const Case cases[] = {
        {{5}, 0.5, 5},                    // one value is every percentile
        {{3, 1, 2}, 0.5, 2},              // unsorted input, odd count: the middle one
        {{4, 1, 3, 2}, 0.5, 2.5},         // even count: the mean of the middle two
        {{30, 40, 50, 60, 70}, 0.9, 66},  // rank 3.6: 60 + 0.6 * 10
        {{10, 20}, 0.9, 19},
        {{10, 20, 30}, 0.0, 10},
        {{10, 20, 30}, 1.0, 30},
    };
    for (const Case& c : cases) {
        const std::optional<double> got = app::AutoplayReport::Percentile(c.values, c.p);
        ASSERT_TRUE(got.has_value());
        EXPECT_NEAR(*got, c.expected, 1e-9) << "p=" << c.p << " of " << c.values.size() << " values";
    }
    // With no values there is no rank to take; the empty optional can be told from a time of 0 s.
    EXPECT_FALSE(app::AutoplayReport::Percentile({}, 0.5).has_value());
}

// Counts and means cover every run, timeouts included, while the median and p90 use the finished
// ones. For Level_1 the means divide by 6 but the percentiles have 5 times, as a loss counts as
// finished. Easy_TDM has two times, so its p90 is 240 + 0.9 * 0.5 = 240.45.
TEST(AutoplayReport, TableCountsOutcomesAndTakesTimesOfFinishedRunsOnly) {
    const app::AutoplayChildReport child = app::AutoplayReport::Read(kTableFixture);
    ASSERT_TRUE(child.hasStart);
    ASSERT_TRUE(child.hasEnd);
    EXPECT_TRUE(child.errors.empty());
    ASSERT_EQ(child.levels.size(), 8u);

    app::AutoplayReport report;
    report.Add(child);
    // The order asked for comes first, whatever order the lines came in.
    const std::vector<app::AutoplayLevelRow> rows = report.Rows({"Easy_TDM", "Level_1"});
    ASSERT_EQ(rows.size(), 2u);

    struct Expected {
        const char* level;
        int runs, wins, losses, timeouts;
        double median, p90, deaths, kills, cash;
    };
    // Level_1: finished in 30 (loss), 40, 50, 60, 70 (wins); the timeout's 600 s is left out.
    // Easy_TDM: 240 and 240.5.
    const Expected expected[] = {
        {"Easy_TDM", 2, 1, 1, 0, 240.25, 240.45, 4.5, 5.5, 320},
        {"Level_1", 6, 4, 1, 1, 50, 66, 4.0 / 6, 47.0 / 6, 2000.0 / 6},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const app::AutoplayLevelRow& r = rows[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.level);
        EXPECT_EQ(r.level, e.level);
        EXPECT_EQ(r.runs, e.runs);
        EXPECT_EQ(r.wins, e.wins);
        EXPECT_EQ(r.losses, e.losses);
        EXPECT_EQ(r.timeouts, e.timeouts);
        ASSERT_TRUE(r.medianTime && r.p90Time);
        EXPECT_NEAR(*r.medianTime, e.median, 1e-9);
        EXPECT_NEAR(*r.p90Time, e.p90, 1e-9);
        EXPECT_NEAR(r.deaths, e.deaths, 1e-9);
        EXPECT_NEAR(r.kills, e.kills, 1e-9);
        EXPECT_NEAR(r.cash, e.cash, 1e-9);
    }
    // Totals are the start values plus the awards of all level lines. The cash agrees with the
    // means: 2 * 320 + 6 * (2000 / 6) = 2640, which leaves a start value of 0.
    EXPECT_EQ(child.Expected(), (app::AutoplayTotals{2640, 420, 1}));
}

TEST(AutoplayReport, ALevelThatOnlyTimedOutHasNoTimesAndPrintsDashes) {
    std::istringstream in(R"({"event":"start","seed":1,"cash":0,"xp":0,"unlocked":0}
{"event":"level","level":"Hard_TDM","outcome":"timeout","time":600,"deaths":9,"kills":1,"cash":0}
{"event":"end","cash":0,"xp":0,"unlocked":0,"storeOk":true})");
    app::AutoplayReport report;
    report.Add(app::AutoplayReport::Parse(in));
    const auto rows = report.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].timeouts, 1);
    EXPECT_FALSE(rows[0].medianTime.has_value());
    std::ostringstream table;
    app::AutoplayReport::PrintTable(rows, table);
    EXPECT_NE(table.str().find("| Hard_TDM |"), std::string::npos) << table.str();
    // Both time cells are right-aligned, 8 wide for the median and 5 for p90, so this text depends
    // on the column widths.
    EXPECT_NE(table.str().find("|        - |     - |"), std::string::npos) << table.str();
    EXPECT_TRUE(app::AutoplayReport::SummaryLine(rows[0])["medianTime"].is_null());
}

TEST(AutoplayReport, PrintedTableHasAHeaderAndOneRowPerLevel) {
    app::AutoplayReport report;
    report.Add(app::AutoplayReport::Read(kTableFixture));
    std::ostringstream table;
    app::AutoplayReport::PrintTable(report.Rows({"Level_1", "Easy_TDM"}), table);
    std::istringstream lines(table.str());
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) got.push_back(line);
    ASSERT_EQ(got.size(), 4u) << table.str();
    EXPECT_NE(got[0].find("level"), std::string::npos);
    EXPECT_NE(got[0].find("median s"), std::string::npos);
    EXPECT_NE(got[0].find("p90 s"), std::string::npos);
    EXPECT_EQ(got[1].find_first_not_of("|-: "), std::string::npos);
    // Level_1: 6 runs, 4 wins, 1 loss, 1 timeout, median 50.0, p90 66.0, 0.7 deaths, 7.8 kills, 333 cash.
    EXPECT_NE(got[2].find("| Level_1  |    6 |    4 |      1 |        1 |     50.0 |  66.0 |    0.7 |   7.8 |  333 |"),
              std::string::npos)
        << got[2];
    // Header and row share one length, which keeps the bars aligned; the name cell is padded to
    // the 8 characters of Easy_TDM.
    EXPECT_EQ(got[2].size(), got[0].size());
    EXPECT_EQ(got[3].rfind("| Easy_TDM |", 0), 0u) << got[3];
}

// A line with an unknown outcome or a time of the wrong type is dropped whole, with an error, and
// reading goes on. A missing end line adds no error; it shows in hasEnd.
TEST(AutoplayReport, UnreadableLinesAreKeptAsErrorsAndTheRestIsRead) {
    std::istringstream in(R"({"event":"start","seed":3,"cash":10,"xp":5,"unlocked":1}
not json at all
{"event":"level","level":"Level_2","outcome":"draw","time":1}
{"event":"level","level":"Level_2","outcome":"win","time":"fast"}
{"event":"level","level":"Level_2","outcome":"win","time":12,"cash":700,"xp":150,"unlocked":1}
{"no":"event"})");
    const app::AutoplayChildReport child = app::AutoplayReport::Parse(in);
    EXPECT_TRUE(child.hasStart);
    EXPECT_FALSE(child.hasEnd);
    EXPECT_EQ(child.seed, 3u);
    ASSERT_EQ(child.levels.size(), 1u);
    EXPECT_EQ(child.levels[0].time, 12);
    ASSERT_EQ(child.errors.size(), 4u);
    EXPECT_NE(child.errors[0].find("line 2"), std::string::npos);
    EXPECT_NE(child.errors[1].find("line 3"), std::string::npos);
    EXPECT_NE(child.errors[2].find("line 4"), std::string::npos);
    EXPECT_NE(child.errors[3].find("line 6"), std::string::npos);
    // Rejected lines award nothing: 10 + 700 cash, 5 + 150 xp and 1 + 1 unlocked.
    EXPECT_EQ(child.Expected(), (app::AutoplayTotals{710, 155, 2}));
}

} // namespace
