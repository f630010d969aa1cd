// `fps validate` on campaign levels: a copy of the shipped content with one breakage
// at a time reports it with the file and the JSON path, and the shipped content is clean.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/runner/LevelContentChecker.h"
#include "tests/support/ContentCopy.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct LevelContentCheckerTest : test::ContentCopyTest {
    LevelContentCheckerTest() : ContentCopyTest("fps_level_checks") {}
};

// The baseline for the breakage tests: they expect exactly one error, so a message about the
// shipped content itself would show up in their output too. The error text is checked besides the
// exit code, to catch output that does not change the code.
TEST_F(LevelContentCheckerTest, ShippedContentIsClean) {
    const test::ProcessResult r = Validate();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

TEST_F(LevelContentCheckerTest, EachBrokenLevelIsOneErrorWithFileAndPath) {
    using Case = Breakage;
    // Needed in full because messages name files by their path in the copy. The expected texts are
    // built from it before a breakage runs, so the copy has to keep the same folder throughout.
    // Paths count from 0 but messages count levels from 1: SceneName/2 is level 3, and SceneName/5
    // is level 6.
    const std::string resources = (content / "resources").string();
    const Case cases[] = {
        {"a catalogue scene that does not exist", [&] { fs::remove(content / "scenes" / "Level_3.json"); },
         resources + "/pluginMangers.json: /objects/0/children/1/components/0/TotalMissions/0/SceneName/2: no scene "
                     "\"Level_3\" (" + (content / "scenes" / "Level_3.json").string() + ") for level 3 of \"Mission_1\""},
        {"a campaign level without its level template", [&] { fs::remove(content / "resources" / "Mission_6.json"); },
         resources + "/pluginMangers.json: /objects/0/children/1/components/0/TotalMissions/0/SceneName/5: no level "
                     "template \"Mission_6\" (" + resources + "/Mission_6.json) for level 6 of the campaign"},
        {"fewer thresholds than waves",
         [&] { Edit("resources/Mission_2.json", [](json& d) {
                   // Two thresholds against the three waves this level ships with. Adding or
                   // removing a wave in the content changes the numbers in the expected message.
                   d["objects"][0]["components"][0]["currentLevel"]["nextWave"] = {4, 3}; }); },
         resources + "/Mission_2.json: /objects/0/components/0/currentLevel/nextWave: 2 thresholds for 3 waves (Enemies); "
                     "every wave needs one"},
        {"more thresholds than waves, in a scene's own level",
         [&] { Edit("scenes/Bonus_1.json", [](json& d) {
                   // In a scene the level sits on the second object, hence /objects/1, while the
                   // level templates carry it on their root.
                   auto& lv = d["objects"][1]["components"][0]["currentLevel"];
                   // Sets both lists, so the counts of 3 waves and 4 thresholds do not depend on
                   // what the scene ships with.
                   lv["Enemies"] = {"Bonus_1/Waves/Wave_1", "Bonus_1/Waves/Wave_2", "Bonus_1/Waves/Wave_3"};
                   lv["nextWave"] = {2, 2, 2, 1}; }); },
         (content / "scenes").string() + "/Bonus_1.json: /objects/1/components/0/currentLevel/nextWave: 4 thresholds "
                                         "for 3 waves (Enemies); every wave needs one"},
        {"rocket flags not one per wave",
         [&] { Edit("resources/Mission_3.json", [](json& d) {
                   // The braces make a list with one flag, not a plain true. The level's own
                   // hasRGP is left alone, and the case relies on it being set, as the flags are
                   // required only then.
                   d["objects"][0]["components"][0]["currentLevel"]["hasRGPIn"] = {true}; }); },
         resources + "/Mission_3.json: /objects/0/components/0/currentLevel/hasRGPIn: 1 rocket flags for 3 waves "
                     "(Enemies); a level with hasRGP needs one per wave"},
        {"a level template without its wave manager",
         [&] { Edit("resources/Mission_6.json", [](json& d) { d["objects"][0]["components"] = json::array(); }); },
         resources + "/Mission_6.json: /objects/0/components: no _LevelManager (a level template carries one on its root)"},
        {"a level nothing can win",
         [&] { Edit("resources/Mission_1.json", [](json& d) {
                   // Both lists are emptied together: 0 thresholds for 0 waves agree, so the count
                   // check stays silent and only the missing way to win is reported. This also
                   // relies on the level having no special target, bomb or extraction point.
                   auto& lv = d["objects"][0]["components"][0]["currentLevel"];
                   lv["Enemies"] = json::array();
                   lv["nextWave"] = json::array(); }); },
         resources + "/Mission_1.json: /objects/0/components/0/currentLevel/Enemies: no waves, and no special target, "
                     "bomb or extraction point: the level cannot be won"},
    };
    // The breakages capture local variables by reference, so they have to run before this test
    // returns.
    ExpectEachIsTheOneError(cases);
}

// A field of another kind where a check reads it is the loader's one error; the checks
// go on around it instead of stopping validate.
TEST_F(LevelContentCheckerTest, FieldsOfAnotherKindAreOneLoaderErrorAndTheChecksGoOn) {
    using Case = Breakage;
    const std::string resources = (content / "resources").string();
    // The explicit json& return type matters: without it the lambda would return a copy, and the
    // edits below would change that copy and leave the file as it was.
    auto level = [](json& d) -> json& { return d["objects"][0]["components"][0]["currentLevel"]; };
    const Case cases[] = {
        {"a catalogue mission name that is a number",
         [&] { Edit("resources/pluginMangers.json", [](json& d) {
                   // The level checks quote the mission name in their messages, so they read this
                   // field as well. A number here must give the loader's message alone, with no
                   // second error from the catalogue checks.
                   d["objects"][0]["children"][1]["components"][0]["TotalMissions"][0]["MissionName"] = 5; }); },
         resources + "/pluginMangers.json: /objects/0/children/1/components/0/TotalMissions/0/MissionName: "
                     "expected a string"},
        {"a rocket supply flag that is a string",
         [&] { Edit("resources/Mission_3.json", [&](json& d) { level(d)["hasRGP"] = "yes"; }); },
         resources + "/Mission_3.json: /objects/0/components/0/currentLevel/hasRGP: expected true or false"},
        {"a special task count that is a string",
         [&] { Edit("resources/Mission_4.json", [&](json& d) { level(d)["totalSpecialTask"] = "one"; }); },
         resources + "/Mission_4.json: /objects/0/components/0/currentLevel/totalSpecialTask: expected an integer"},
    };
    // The table runs through the same helper as the broken levels above, so a wrong kind is held
    // to one error too.
    ExpectEachIsTheOneError(cases);
}

// The whole name has to be "Mission_" followed by digits to the end, one or more of them.
TEST(LevelTemplateNames, OnlyMissionAndANumber) {
    EXPECT_TRUE(app::LevelContentChecker::IsLevelTemplate("Mission_1"));
    EXPECT_TRUE(app::LevelContentChecker::IsLevelTemplate("Mission_12"));
    // The near misses each break one part of the rule: no digits, a letter after the digits, a
    // folder in front, and another name altogether.
    EXPECT_FALSE(app::LevelContentChecker::IsLevelTemplate("Mission_"));
    EXPECT_FALSE(app::LevelContentChecker::IsLevelTemplate("Mission_1b"));
    EXPECT_FALSE(app::LevelContentChecker::IsLevelTemplate("Blocks/Mission_1"));
    EXPECT_FALSE(app::LevelContentChecker::IsLevelTemplate("Easy_TDM"));
}

} // namespace
