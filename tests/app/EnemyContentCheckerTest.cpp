// `fps validate` on patrols, death cries and the ammunition shown on weapons: a copy of
// the shipped content with one breakage at a time reports it with file and JSON path.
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

// Matches an object by its own name, or by the last part of its path. The slash in the suffix test
// keeps whole names apart: for "RPG", the path "Hands/RPG" matches but "Hands/OldRPG" does not.
bool Named(const json& object, const std::string& name) {
    if (object.value("name", std::string()) == name) return true;
    const std::string path = object.value("path", std::string());  // an object changed below a template
    return path == name || (path.size() > name.size() && path.ends_with("/" + name));
}

// The JSON pointer of the first component of `type` on an object named `name`.
bool FindComponent(const json& object, const std::string& at, const std::string& name, const std::string& type,
                   std::string& found) {
    // The search is depth first: an object's own components come before its children, and children
    // before descendants. When several objects share a name, the earliest in that order wins, and
    // an object with the right name but no such component does not end the search.
    if (Named(object, name) && object.contains("components"))
        for (size_t i = 0; i < object["components"].size(); ++i)
            if (object["components"][i].value("type", std::string()) == type) {
                // Written only on a hit, so the caller's string stays as it was when nothing
                // matches. A hit on the second component of the first object's third child gives
                // "/objects/0/children/2/components/1".
                found = at + "/components/" + std::to_string(i);
                return true;
            }
    if (object.contains("children"))
        for (size_t i = 0; i < object["children"].size(); ++i)
            if (FindComponent(object["children"][i], at + "/children/" + std::to_string(i), name, type, found)) return true;
    if (object.contains("descendants"))
        for (size_t i = 0; i < object["descendants"].size(); ++i)
            if (FindComponent(object["descendants"][i], at + "/descendants/" + std::to_string(i), name, type, found))
                return true;
    return false;
}

// The three-part Edit here hides the base class's Edit, which is why the body has to call that one
// by its qualified name.
struct EnemyContentCheckerTest : test::ContentCopyTest {
    EnemyContentCheckerTest() : ContentCopyTest("fps_enemy_checks") {}

    // Changes the component of `type` on object `name` in `file`; returns its JSON pointer.
    std::string Edit(const std::string& file, const std::string& name, const std::string& type,
                     const std::function<void(json&)>& change) {
        // Doubles as the "not found yet" flag: the loop over the top-level objects stops once a
        // search has filled it.
        std::string at;
        ContentCopyTest::Edit(file, [&](json& doc) {
            for (size_t i = 0; i < doc["objects"].size() && at.empty(); ++i)
                FindComponent(doc["objects"][i], "/objects/" + std::to_string(i), name, type, at);
            EXPECT_FALSE(at.empty()) << "no " << type << " on " << name << " in " << file;
            change(doc[json::json_pointer(at)]);
        });
        // This is the start of the line validate prints. Callers append the field's path below the
        // component and then the message, so index and path come from the search and need no
        // update when objects move in the content.
        return (content / file).string() + ": " + at;
    }
};

TEST_F(EnemyContentCheckerTest, EachBadTableIsOneErrorWithFileAndPath) {
    struct Case {
        const char* what;
        // The breakage and its expected line come from one call because the component's pointer is
        // known only after the search in the file.
        std::function<std::string()> breakIt;  // returns the expected line
    };
    const Case cases[] = {
        {"a patrol with no points",
         [&] {
             return Edit("resources/Mission_3.json", "Worker", "Patrol",
                         [](json& c) { c["PatrolPositions"] = json::array(); }) +
                    "/PatrolPositions: a patrol with no positions (the character is removed when created)";
         }},
        {"a negative death-sound weight",
         [&] {
             // The entry's index is part of the reported path: changing entry 1 must give
             // "/deathAudio/1/oddsToPlay". One line is expected in all, so the check on the sum
             // must stay silent here.
             return Edit("resources/Blocks/CampaignSoldier.json", "CampaignSoldier", "EnemyDeathSound",
                         [](json& c) { c["deathAudio"][1]["oddsToPlay"] = -2; }) +
                    "/deathAudio/1/oddsToPlay: weight -2 is negative";
         }},
        {"death-sound weights adding up to nothing",
         [&] {
             return Edit("resources/Blocks/CampaignSoldier.json", "CampaignSoldier", "EnemyDeathSound",
                         [](json& c) {
                             // Zero is not negative, so no single entry is reported, only the sum
                             // on the list itself.
                             for (json& entry : c["deathAudio"]) entry["oddsToPlay"] = 0;
                         }) +
                    "/deathAudio: the weights (oddsToPlay) add up to 0; no death sound can be drawn";
         }},
        {"a belt weapon with an empty belt",
         [&] {
             return Edit("resources/Play/Player.json", "Minigun", "FPSWeaponShellHandle",
                         [](json& c) { c["BeltShells"] = json::array(); }) +
                    "/BeltShells: a belt weapon (isBeltShell) with no cartridges in its belt";
         }},
        {"a rocket launcher with no rocket to show",
         [&] {
             return Edit("resources/Play/Player.json", "RPG", "FPSWeaponShellHandle", [](json& c) { c["Shell"] = nullptr; }) +
                    "/Shell: a single shell or rocket weapon with no Shell object to show";
         }},
    };
    // Recopy comes before each breakage so that a case starts without the previous one's change.
    // Otherwise the second case would report the empty patrol too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recopy();
        const std::string expected = c.breakIt();
        const test::ProcessResult r = Validate();
        EXPECT_EQ(r.exitCode, 1);
        // Compares the whole error output, not a part of it, so a second message caused by the
        // same breakage fails the case as well.
        EXPECT_EQ(r.err, expected + "\n");
    }
}

// Counterpart of the empty patrol case: an empty list in the level is an error, but a list the
// level does not mention is taken from the template.
TEST_F(EnemyContentCheckerTest, FieldsLeftToTheTemplateAreNotReported) {
    // A level object built from a template that sets only other Patrol fields.
    Recopy();
    const fs::path path = content / "resources" / "Blocks" / "Worker.json";
    json doc = json::parse(std::ifstream(path));
    // Gives the template a patrol with a single position, so there is a value for the level object
    // to fall back on.
    doc["objects"][0]["components"].push_back({{"type", "Patrol"}, {"PatrolPositions", {{0, 0, 0}}}});
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // validate reads it. A named stream would need closing first.
    std::ofstream(path) << doc.dump(2);
    // Erases the key instead of emptying the list, since only an absent field is left to the
    // template.
    Edit("resources/Mission_3.json", "Worker", "Patrol", [](json& c) { c.erase("PatrolPositions"); });
    const test::ProcessResult r = Validate();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

} // namespace
