// The parent's own check of a child's store against the start values and the
// summed awards of its report.
#include <sstream>

#include <gtest/gtest.h>

#include "app/autoplay/AutoplayStoreCheck.h"
#include "engine/prefs/PrefStore.h"
#include "tests/support/TestFiles.h"

namespace {

// A child that started with 100 cash, 50 xp and 1 unlocked level and reported two
// levels: 500 + 700 cash, 100 + 150 xp, one more level unlocked.
app::AutoplayChildReport TwoLevelReport() {
    // The end line repeats the sums, 100 + 500 + 700 = 1300, 50 + 100 + 150 = 300 and 1 + 1 + 0 =
    // 2, so the report agrees with itself and a mismatch can come from the store alone.
    std::istringstream in(R"({"event":"start","seed":1,"cash":100,"xp":50,"unlocked":1}
{"event":"level","level":"Level_1","outcome":"win","time":40,"cash":500,"xp":100,"unlocked":1}
{"event":"level","level":"Level_2","outcome":"loss","time":30,"cash":700,"xp":150,"unlocked":0}
{"event":"end","cash":1300,"xp":300,"unlocked":2,"storeOk":true})");
    return app::AutoplayReport::Parse(in);
}

// Unlocked levels are stored per mission; the checker adds campaign and bonus up to the one number
// it compares.
struct StoreValues {
    int cash, xp, campaign, bonus;
};

std::string WriteStore(const std::filesystem::path& path, const StoreValues& v) {
    // The mismatch cases reuse one path, so the previous store goes first and no old value
    // survives into the next case.
    std::filesystem::remove(path);
    engine::PrefStore store;
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not compile
    // in a function that returns a string.
    EXPECT_TRUE(store.Open(path.string()));
    store.SetInt("TotalCoins", v.cash);
    store.SetInt("TotalXP", v.xp);
    store.SetInt("Mission_1", v.campaign);
    store.SetInt("Bonus Mission", v.bonus);
    store.SetInt("mediKitPack", 7);  // not an award: never compared
    // Closed before the path is handed out, because the checker opens the file itself.
    store.Close();
    return path.string();
}

TEST(AutoplayStoreCheck, UnlocksAreSummedOverTheMissionsOfTheAutoplayLevels) {
    const std::vector<std::string> keys = app::AutoplayStoreCheck::MissionKeys();
    EXPECT_EQ(keys, (std::vector<std::string>{"Mission_1", "Bonus Mission", "Mission_2"}));
}

TEST(AutoplayStoreCheck, AStoreHoldingStartPlusTheAwardsPasses) {
    test::TempDir dir("autoplay_store_ok");
    const std::string path = WriteStore(dir.path / "child.sqlite", {1300, 300, 1, 1});
    app::AutoplayTotals held;
    std::string error;
    ASSERT_TRUE(app::AutoplayStoreCheck::ReadTotals(path, held, error)) << error;
    // Mission_2 was not written and adds 0, so unlocked is 1 + 1 + 0 = 2.
    EXPECT_EQ(held, (app::AutoplayTotals{1300, 300, 2}));
    EXPECT_EQ(app::AutoplayStoreCheck::Check(path, TwoLevelReport()), "");
}

TEST(AutoplayStoreCheck, AStoreThatDoesNotHoldTheSumsIsAMismatchNamingWhatDiffers) {
    struct Case {
        const char* what;
        StoreValues store;
        std::vector<std::string> said;
        // These are bare names, so any mention of a value that is right fails the case.
        std::vector<std::string> notSaid;
    };
    // The first two wrong values each come from one slip: 1300 - 500 = 800 cash without the first
    // level, and 300 + 250 = 550 xp with both awards added twice.
    const Case cases[] = {
        {"one level's cash missing", {800, 300, 1, 1}, {"cash 800 instead of 1300"}, {"xp", "unlocked"}},
        {"experience counted twice", {1300, 550, 1, 1}, {"xp 550 instead of 300"}, {"cash", "unlocked"}},
        {"unlock not saved", {1300, 300, 1, 0}, {"unlocked 1 instead of 2"}, {"cash", "xp"}},
        {"everything off", {0, 0, 0, 0},
         {"cash 0 instead of 1300", "xp 0 instead of 300", "unlocked 0 instead of 2"}, {}},
    };
    test::TempDir dir("autoplay_store_mismatch");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = WriteStore(dir.path / "child.sqlite", c.store);
        const std::string problem = app::AutoplayStoreCheck::Check(path, TwoLevelReport());
        for (const std::string& s : c.said) EXPECT_NE(problem.find(s), std::string::npos) << problem;
        for (const std::string& s : c.notSaid) EXPECT_EQ(problem.find(s), std::string::npos) << problem;
    }
}

TEST(AutoplayStoreCheck, AMissingStoreOrAReportWithoutStartCannotPass) {
    test::TempDir dir("autoplay_store_missing");
    EXPECT_NE(app::AutoplayStoreCheck::Check((dir.path / "none.sqlite").string(), TwoLevelReport()).find("no store"),
              std::string::npos);
    // This store exists and can be read, so the refusal must come from the default report, which
    // has no start line.
    const std::string path = WriteStore(dir.path / "child.sqlite", {0, 0, 0, 0});
    EXPECT_NE(app::AutoplayStoreCheck::Check(path, app::AutoplayChildReport{}).find("no start line"), std::string::npos);
}

} // namespace
