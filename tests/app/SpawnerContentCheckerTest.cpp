// `fps validate` on spawners and waypoint paths: a copy of the shipped content with one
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

// Runs the content validation on a copy of the shipped files, broken in one place at a time, and
// expects exactly one error for it. Each table row holds a name, an edit and the full message, and
// the fixture's base class works through the rows. Edits and messages address objects by index, so
// reordering a scene means changing both.
struct SpawnerContentCheckerTest : test::ContentCopyTest {
    SpawnerContentCheckerTest() : ContentCopyTest("fps_spawner_checks") {}
};

TEST_F(SpawnerContentCheckerTest, EachBrokenSpawnerOrPathIsOneErrorWithFileAndPath) {
    using Case = Breakage;
    const std::string scenes = (content / "scenes").string();
    const std::string survival = scenes + "/ArabicScene.json: /objects/3/components/1";
    // Changes the component that the path in survival names; the two have to stay in step. The
    // edit runs when a row's function is called, not while the table is built.
    auto spawner = [&](const std::function<void(json&)>& change) {
        Edit("scenes/ArabicScene.json", [&](json& d) { change(d["objects"][3]["components"][1]); });
    };
    // Counts of 0 and -1 give the same complaint: spawning needs fewer alive than the count, and 0
    // < 0 is already false. A missing count has its own message.
    const Case cases[] = {
        {"a count of 0", [&] { spawner([](json& c) { c["ObjectCount"] = 0; }); },
         survival + "/ObjectCount: 0: the WS_EnemySpawner spawns only while fewer \"Enemy\" objects are alive than this, "
                    "so it never spawns"},
        {"no count at all", [&] { spawner([](json& c) { c.erase("ObjectCount"); }); },
         survival + "/ObjectCount: missing: the WS_EnemySpawner needs the number of \"Enemy\" objects to keep alive"},
        {"a radius below 0", [&] { spawner([](json& c) { c["Radiun"] = -2; }); },
         survival + "/Radiun: -2: the spawn spread cannot be below 0"},
        {"a plain spawner with a count of 0",
         [&] { Edit("scenes/TD.json", [](json& d) { d["objects"][5]["components"][0]["ObjectCount"] = -1; }); },
         scenes + "/TD.json: /objects/5/components/0/ObjectCount: -1: the WS_Spawner spawns only while fewer \"Enemy\" "
                  "objects are alive than this, so it never spawns"},
        {"a waypoint path with no points",
         [&] { Edit("scenes/TD.json", [](json& d) { d["objects"][4]["children"] = json::array(); }); },
         scenes + "/TD.json: /objects/4/children: the waypoint path \"Waypoints\" has no points (its children, in order, "
                  "are the path)"},
    };
    ExpectEachIsTheOneError(cases);
}

} // namespace
