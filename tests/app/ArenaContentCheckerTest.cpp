// `fps validate` on the deathmatch arenas: a copy of the shipped content with one
// breakage at a time reports it with the file and the JSON path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/runner/ArenaContentChecker.h"
#include "tests/support/ContentCopy.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Runs the arena checks on a copy of the shipped content, using a table that pairs one small edit
// with the exact message it must produce. The two lookup helpers return references into the parsed
// document, so the edit lambdas change it in place, and they throw when nothing matches rather
// than let a case run without its breakage. A separate test covers the rule that tells arena
// template names from other names and needs no content.
struct ArenaContentCheckerTest : test::ContentCopyTest {
    ArenaContentCheckerTest() : ContentCopyTest("fps_arena_checks") {}
    // The component of that type on the arena's root.
    static json& RootComponent(json& doc, const std::string& type) {
        for (json& c : doc["objects"][0]["components"])
            if (c["type"] == type) return c;
        throw std::runtime_error("no " + type);
    }
    static json& Child(json& object, const std::string& name) {
        for (json& c : object["children"])
            if (c["name"] == name) return c;
        throw std::runtime_error("no " + name);
    }
};

TEST_F(ArenaContentCheckerTest, EachBrokenArenaIsReportedWithFileAndPath) {
    using Case = Breakage;
    const std::string resources = (content / "resources").string();
    const Case cases[] = {
        {"an arena without its match manager",
         [&] { Edit("resources/Easy_TDM.json", [](json& d) {
                   // Erases by position, so the case relies on the TDM_Manager being the first
                   // component of the root.
                   auto& comps = d["objects"][0]["components"];
                   comps.erase(comps.begin()); }); },
         resources + "/Easy_TDM.json: /objects/0/components: no TDM_Manager (an arena template carries one on its root)"},
        {"no spawn points for the player",
         [&] { Edit("resources/Medium_TDM.json", [](json& d) { RootComponent(d, "TDM_Manager")["playerPos"] = json::array(); }); },
         resources + "/Medium_TDM.json: /objects/0/components: the TDM_Manager has no spawn points for the player (playerPos)"},
        {"fewer names than soldiers",
         [&] { Edit("resources/Deathmatch/Names.json", [](json& d) {
                   // Three entries but only two distinct names, as "Ace" is repeated, hence the 2
                   // in the message. The edit is in Names.json, yet the report names the arena
                   // whose soldiers run short.
                   d["objects"][0]["components"][0]["Names"] = {"Ace", "Bolt", "Ace"}; }); },
         resources + "/Hard_TDM.json: /objects/0/children/22/children/0/children/0: TDM_Handler: 20 soldiers draw from 2 "
                     "distinct names; every soldier needs its own"},
        {"board rows outnumbering the records",
         [&] { Edit("resources/Easy_TDM.json", [](json& d) {
                   json& board = Child(d["objects"][0], "Board");
                   // Only the records are replaced. The 5 rows in the message come from the
                   // enemyNames left as shipped.
                   board["components"][0]["enemyData"] = {"Easy_TDM/Stats/Enemy_1", "Easy_TDM/Stats/Enemy_2"}; }); },
         resources + "/Easy_TDM.json: /objects/0/children/23: TDM_Stats: 5 rows (enemyNames) for 2 records (enemyData)"},
        {"a pool entry name that does not exist",
         [&] { Edit("resources/Easy_TDM.json", [](json& d) {
                   // The handler still asks for "Enemy", so the report points at the handler and
                   // not at the renamed entry.
                   RootComponent(d, "PoolManager")["entries"][1]["name"] = "Foe"; }); },
         resources + "/Easy_TDM.json: /objects/0/children/22/children/1/children/0: TDM_Handler: poolName \"Enemy\" is no "
                     "entry of the arena's PoolManager"},
        {"a difficulty without its arena", [&] { fs::remove(content / "resources" / "Hard_TDM.json"); },
         resources + "/Hard_TDM.json: missing; the deathmatch of the difficulty \"Hard\" builds this arena"},
    };
    ExpectEachIsReported(cases);
}

// The suffix alone is not enough: "_TDM" has no difficulty before it, and a name with a folder in
// front is refused as well.
TEST(ArenaTemplateNames, DifficultyAndTheSuffix) {
    EXPECT_TRUE(app::ArenaContentChecker::IsArenaTemplate("Easy_TDM"));
    EXPECT_TRUE(app::ArenaContentChecker::IsArenaTemplate("Hard_TDM"));
    EXPECT_FALSE(app::ArenaContentChecker::IsArenaTemplate("_TDM"));
    EXPECT_FALSE(app::ArenaContentChecker::IsArenaTemplate("Deathmatch/Easy_TDM"));
    EXPECT_FALSE(app::ArenaContentChecker::IsArenaTemplate("Mission_2"));
}

} // namespace
