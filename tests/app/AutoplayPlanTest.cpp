// Which children `fps autoplay` starts: level groups, one child per run, the soak's
// spread over the jobs, seeds and each child's command line.
#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

#include "app/autoplay/AutoplayCommand.h"
#include "app/autoplay/AutoplayOptions.h"
#include "app/autoplay/ProgressBar.h"

namespace {

// Checks the planning half of autoplay without starting a child: text is parsed into options,
// options become a list of children, and a child becomes its command line. The expected counts
// follow from 12 campaign levels, 3 bonus levels and 3 arenas, so adding a level means updating
// them. The last tests cover the progress bar, first its text alone and then what it writes with
// and without a terminal.
TEST(AutoplayPlan, GroupsExpandInOrderAndMixWithNames) {
    struct Case {
        const char* text;
        size_t count;
        const char* first;
        const char* last;
    };
    // "all" is 12 + 3 + 3 = 18 levels. The mixed case is 1 + 3 + 1 = 5 and keeps the order as
    // written, with the group expanded in its place.
    const Case cases[] = {
        {"campaign", 12, "Level_1", "Level_12"},
        {"bonus", 3, "Bonus_1", "Bonus_3"},
        {"arenas", 3, "Easy_TDM", "Hard_TDM"},
        {"all", 18, "Level_1", "Hard_TDM"},
        {"Hard_TDM,bonus,Level_7", 5, "Hard_TDM", "Level_7"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> levels;
        std::string error;
        ASSERT_TRUE(app::AutoplayOptions::ExpandLevels(c.text, levels, error)) << c.text << ": " << error;
        ASSERT_EQ(levels.size(), c.count) << c.text;
        EXPECT_EQ(levels.front(), c.first) << c.text;
        EXPECT_EQ(levels.back(), c.last) << c.text;
    }
    std::vector<std::string> levels;
    std::string error;
    // The trailing comma leaves an empty name, which is refused as unknown instead of being
    // dropped.
    EXPECT_FALSE(app::AutoplayOptions::ExpandLevels("Level_1,", levels, error));
    EXPECT_NE(error.find("unknown level \"\""), std::string::npos) << error;
}

TEST(AutoplayPlan, NoNamesMeansEveryLevelAndEveryArena) {
    app::AutoplayOptions o;
    std::string error;
    ASSERT_TRUE(app::AutoplayOptions::Parse({"--runs", "3"}, o, error)) << error;
    EXPECT_EQ(o.levels, app::AutoplayOptions::Group("all"));
    const auto children = app::AutoplayCommand::Plan(o, 4, "/w");
    // 18 levels times 3 runs are 54 children. The 4 jobs passed to Plan don't change that number
    // outside a soak.
    EXPECT_EQ(children.size(), 18u * 3u);
    for (const auto& c : children) EXPECT_EQ(c.levels.size(), 1u);
}

// The plan goes through all levels once per run, so the runs of one level are not next to each
// other. The child's index is added to the first seed and also names its files.
TEST(AutoplayPlan, EachChildHasItsSeedAndFilesAndTheFlagsOfTheChildMode) {
    app::AutoplayOptions o;
    std::string error;
    ASSERT_TRUE(app::AutoplayOptions::Parse({"Level_2,Easy_TDM", "--runs", "2", "--seed", "40", "--skill", "0.25",
                                             "--level-timeout", "90"},
                                            o, error))
        << error;
    const auto children = app::AutoplayCommand::Plan(o, 8, "/w");
    ASSERT_EQ(children.size(), 4u);
    const char* const levels[] = {"Level_2", "Easy_TDM", "Level_2", "Easy_TDM"};
    for (size_t k = 0; k < children.size(); ++k) {
        EXPECT_EQ(children[k].levels, std::vector<std::string>{levels[k]});
        EXPECT_EQ(children[k].seed, 40 + k);
        EXPECT_EQ(children[k].storePath, "/w/child-" + std::to_string(k) + ".sqlite");
    }
    // The fourth child has index 3, hence seed 40 + 3 = 43 and the child-3 files.
    const std::vector<std::string> args = app::AutoplayCommand::ChildArgs(o, children[3]);
    EXPECT_EQ(args, (std::vector<std::string>{"--headless", "--autopilot", "--level", "Easy_TDM", "--report",
                                              "/w/child-3.jsonl", "--prefs", "/w/child-3.sqlite", "--seed", "43",
                                              "--level-timeout", "90", "--skill", "0.25"}));
}

// A soak of N means N campaign levels plus N matches. Here 28 levels go to 4 children, and their
// sizes may differ by one at most.
TEST(AutoplayPlan, SoakAlternatesCampaignLevelsAndMatchesOverOneChildPerJob) {
    app::AutoplayOptions o;
    std::string error;
    ASSERT_TRUE(app::AutoplayOptions::Parse({"--soak", "14"}, o, error)) << error;
    const auto children = app::AutoplayCommand::Plan(o, 4, "/w");
    ASSERT_EQ(children.size(), 4u);
    // The shortest starts far above any real size, so the first child replaces it.
    size_t campaign = 0, matches = 0, shortest = 1000, longest = 0;
    std::vector<std::string> all;
    for (const auto& c : children) {
        shortest = std::min(shortest, c.levels.size());
        longest = std::max(longest, c.levels.size());
        for (const std::string& l : c.levels) {
            (l.find("_TDM") != std::string::npos ? matches : campaign) += 1;
            all.push_back(l);
        }
    }
    EXPECT_EQ(campaign, 14u);
    EXPECT_EQ(matches, 14u);
    EXPECT_LE(longest - shortest, 1u);
    // The campaign cycles from Level_1 after Level_12; every child mixes both kinds.
    EXPECT_EQ(std::count(all.begin(), all.end(), "Level_1"), 2);
    // Fourteen campaign levels are one full round and then Level_1 and Level_2 again, so Level_12
    // comes only once.
    EXPECT_EQ(std::count(all.begin(), all.end(), "Level_12"), 1);
    // Fourteen matches over three arenas give Easy_TDM and Medium_TDM five turns and Hard_TDM
    // four.
    EXPECT_EQ(std::count(all.begin(), all.end(), "Hard_TDM"), 4);
    for (const auto& c : children) {
        EXPECT_TRUE(std::any_of(c.levels.begin(), c.levels.end(), [](auto& l) { return l.find("_TDM") != std::string::npos; }));
        EXPECT_TRUE(std::any_of(c.levels.begin(), c.levels.end(), [](auto& l) { return l.rfind("Level_", 0) == 0; }));
    }
    // A long soak is cut into more children than jobs, so a fault loses few levels.
    ASSERT_TRUE(app::AutoplayOptions::Parse({"--soak", "1000"}, o, error)) << error;
    const auto many = app::AutoplayCommand::Plan(o, 4, "/w");
    // 1000 campaign levels and 1000 matches are 2000 levels, or 20 children of 100, five for each
    // of the 4 jobs.
    EXPECT_EQ(many.size(), 20u);
    for (const auto& c : many) EXPECT_EQ(c.levels.size(), 100u);
    // 500 levels for 2 jobs: 6 children of 83 or 84 rather than 5, the last of them alone.
    ASSERT_TRUE(app::AutoplayOptions::Parse({"--soak", "250"}, o, error)) << error;
    const auto even = app::AutoplayCommand::Plan(o, 2, "/w");
    // Six children divide evenly between the two jobs. 500 / 6 is not whole, so two children take
    // 84 levels and four take 83.
    ASSERT_EQ(even.size(), 6u);
    size_t total = 0;
    for (const auto& c : even) {
        EXPECT_GE(c.levels.size(), 83u);
        EXPECT_LE(c.levels.size(), 84u);
        total += c.levels.size();
    }
    EXPECT_EQ(total, 500u);
}

// A level limit of 120 game seconds allows 150 wall seconds per level, so four levels get 600. A
// wallTimeout set by hand replaces that figure and also counts per level: 3 times 5 is 15.
TEST(AutoplayPlan, WallLimitGrowsWithTheLevelsOfAChild) {
    app::AutoplayOptions o;
    o.levelTimeout = 120;
    EXPECT_DOUBLE_EQ(o.WallLimit(1), 150);
    EXPECT_DOUBLE_EQ(o.WallLimit(4), 600);
    o.wallTimeout = 5;
    EXPECT_DOUBLE_EQ(o.WallLimit(3), 15);
}

TEST(AutoplayProgressBar, RendersTheShareDoneFaultsAndElapsedTime) {
    struct Case {
        size_t done, total, faults;
        double seconds;
        std::string expected;
    };
    // The bar and the clock round down: 1 of 3 fills 3 of 10 cells, and 61.5 seconds show as 1:01.
    // A count above the total is cut to it, so 12 of 10 reads 10/10.
    const Case cases[] = {
        {0, 10, 0, 0, "[..........] 0/10 levels, 0 faults, 0:00"},
        {5, 10, 1, 61.5, "[#####.....] 5/10 levels, 1 fault, 1:01"},
        {10, 10, 2, 3599, "[##########] 10/10 levels, 2 faults, 59:59"},
        {12, 10, 0, 5, "[##########] 10/10 levels, 0 faults, 0:05"},
        {1, 3, 0, 0, "[###.......] 1/3 levels, 0 faults, 0:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::ProgressBar::Render(c.done, c.total, c.faults, c.seconds, "levels", 10), c.expected);
}

// Without a terminal each update would be a line of its own in a log, so most of the 101 updates
// must print nothing.
TEST(AutoplayProgressBar, WithoutATerminalPrintsALineAtEachTenthAndEachNewFault) {
    std::ostringstream out;
    app::ProgressBar bar(out, false);
    for (size_t done = 0; done <= 100; ++done) bar.Update(done, 100, done >= 55 ? 1 : 0);
    // Repeats the last state, which must not print another line.
    bar.Update(100, 100, 1);
    bar.Finish();
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // 0, 10, ..., 100 and the fault at 55.
    ASSERT_EQ(lines.size(), 12u) << out.str();
    EXPECT_EQ(out.str().find('\r'), std::string::npos);
    EXPECT_NE(lines[0].find("] 0/100 levels, 0 faults"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("] 10/100 levels"), std::string::npos) << lines[1];
    EXPECT_NE(lines[6].find("] 55/100 levels, 1 fault,"), std::string::npos) << lines[6];
    EXPECT_NE(lines[11].find("autoplay: [##############################] 100/100 levels, 1 fault"), std::string::npos)
        << lines[11];
}

// Each of the three updates writes one carriage return to draw over the previous text. The single
// line break comes at the very end, so that later output starts on a fresh line.
TEST(AutoplayProgressBar, OnATerminalRedrawsOneLineInPlace) {
    std::ostringstream out;
    app::ProgressBar bar(out, true);
    bar.Update(0, 3, 0);
    bar.Update(1, 3, 0);
    bar.Update(3, 3, 0);
    bar.Finish();
    const std::string text = out.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 3);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text.find("3/3 levels"), std::string::npos);
}

} // namespace
