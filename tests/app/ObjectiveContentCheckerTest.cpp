// `fps validate` on the level objectives: a copy of the shipped content with one
// breakage at a time reports it with the file and the JSON path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/ContentCopy.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Pairs each breakage, a lambda that edits one mission's JSON, with the exact error line expected
// for it, and hands the whole table to the base fixture to check. Child finds a mission's parts by
// name, while root objects and components are reached by position. The expected lines quote counts
// and indexes of the shipped missions, so a change to those missions can require a change here.
struct ObjectiveContentCheckerTest : test::ContentCopyTest {
    ObjectiveContentCheckerTest() : ContentCopyTest("fps_objective_checks") {}
    // Returns a reference into doc, so assigning through it edits the document itself. Only direct
    // children of the first root object are searched, and the first match wins; a missing name
    // throws instead of leaving the mission unbroken.
    static json& Child(json& doc, const std::string& name) {
        for (json& k : doc["objects"][0]["children"])
            if (k["name"] == name) return k;
        throw std::runtime_error("no child " + name);
    }
};

TEST_F(ObjectiveContentCheckerTest, EachBrokenObjectiveIsOneErrorWithFileAndPath) {
    using Case = Breakage;
    const std::string resources = (content / "resources").string();
    // The 6 in the first path is Bomb's index among its siblings, so reordering Mission_4's
    // children changes it.
    const Case cases[] = {
        {"a bomb with no charges",
         [&] { Edit("resources/Mission_4.json", [](json& d) { Child(d, "Bomb")["components"][0]["allBombSpots"] = json::array(); }); },
         resources + "/Mission_4.json: /objects/0/children/6/components/0/allBombSpots: a bomb with no charges (nothing "
                     "goes off when its time runs out)"},
        {"a hostage level counting more tasks than hostages",
         [&] { Edit("resources/Mission_7.json", [](json& d) {
                   // Two hostages stay in place, so 3 is compared with 2 + 0 + 0 + 0 = 2.
                   d["objects"][0]["components"][0]["currentLevel"]["totalSpecialTask"] = 3; }); },
         resources + "/Mission_7.json: /objects/0/components/0/currentLevel/totalSpecialTask: 3 special tasks, but the "
                     "level has 2 hostages, 0 kill targets, 0 bombs and 0 special soldiers (2)"},
        {"a hostage whose template is overridden to be no hostage",
         [&] { Edit("resources/Mission_7.json", [](json& d) {
                   // The total stays 2 while one hostage stops counting, giving 2 against 1. The
                   // inner pairs form one object, the array's single component.
                   Child(d, "Hostage_2")["components"] = json::array({{{"type", "HostageController"}, {"isHostage", false}}}); }); },
         resources + "/Mission_7.json: /objects/0/components/0/currentLevel/totalSpecialTask: 2 special tasks, but the "
                     "level has 1 hostages, 0 kill targets, 0 bombs and 0 special soldiers (1)"},
        {"kill targets in a level without special tasks",
         [&] { Edit("resources/Mission_8.json", [](json& d) {
                   d["objects"][0]["components"][0]["currentLevel"]["isSpecialTask"] = false; }); },
         resources + "/Mission_8.json: /objects/0/components/0/currentLevel/isSpecialTask: false, so the level's kill "
                     "targets never count"},
        {"a bomb level that elimination would win",
         [&] { Edit("resources/Mission_9.json", [](json& d) { d["objects"][0]["components"][0]["isToDefuseBomb"] = false; }); },
         resources + "/Mission_9.json: /objects/0/components/0/isToDefuseBomb: false in a level with a bomb (killing every "
                     "enemy would win it)"},
    };
    ExpectEachIsTheOneError(cases);
}

} // namespace
