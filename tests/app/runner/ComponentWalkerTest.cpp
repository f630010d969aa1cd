// The walks validate checks share: every object of a file as written with its JSON
// path, and every readable scene and resource template.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/runner/ComponentWalker.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using app::ComponentWalker;
using nlohmann::json;

namespace {

// Writes small content folders to disk, loads them through a ContentLibrary and records what
// ComponentWalker visits. One test follows the objects inside a single scene, the other the files
// of a whole library. Both collect each visit as a pair in a list, so order and duplicates are
// checked along with the values.
void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(ComponentWalker, ObjectsAsWrittenWithTheirPathsChildrenButNotDescendants) {
    test::TempDir dir("fps_component_walker_objects");
    // In these nested braces a list whose entries are all pairs starting with a string becomes an
    // object, and other lists become arrays. The double braces around a single child are what keep
    // "children" an array.
    const json scene = {{"objects",
                         {{{"name", "A"},
                           {"children", {{{"name", "A1"}, {"children", {{{"name", "A11"}}}}}, {{"name", "A2"}}}}},
                          {{"name", "B"}, {"template", "Parts/X"}, {"descendants", {{{"path", "Inner"}}}}}}}};
    WriteFile(dir.path / "scenes" / "Walk.json", scene.dump());
    engine::ContentLibrary content(dir.path.string());
    const engine::Template* file = content.FindScene("Walk");
    ASSERT_NE(file, nullptr);

    std::vector<std::pair<std::string, std::string>> seen;
    ComponentWalker::ForEachObject(*file, [&](const json& o, const std::string& at) {
        seen.emplace_back(o.value("name", std::string()), at);
    });
    // A parent comes before its children, and a child's whole subtree before its next sibling, so
    // A11 precedes A2. The "Inner" entry changes part of a template and is not an object of its
    // own, so it is missing here. B is reported as written, without what its template would add.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"A", "/objects/0"},
        {"A1", "/objects/0/children/0"},
        {"A11", "/objects/0/children/0/children/0"},
        {"A2", "/objects/0/children/1"},
        {"B", "/objects/1"}};
    EXPECT_EQ(seen, expected);
    ASSERT_NE(ComponentWalker::Root(*file), nullptr);
    // The file has two top-level objects, and the first one is the root.
    EXPECT_EQ(ComponentWalker::Root(*file)->value("name", std::string()), "A");
}

TEST(ComponentWalker, FilesThatCannotBeReadAreSkipped) {
    test::TempDir dir("fps_component_walker_files");
    // The same valid text serves the scene and the resource, so only the broken files can account
    // for a difference.
    const std::string one = json{{"objects", {{{"name", "R"}}}}}.dump();
    WriteFile(dir.path / "scenes" / "Good.json", one);
    WriteFile(dir.path / "scenes" / "Bad.json", "{ not json");
    WriteFile(dir.path / "resources" / "Parts" / "Good.json", one);
    WriteFile(dir.path / "resources" / "Parts" / "Bad.json", "[");
    engine::ContentLibrary content(dir.path.string());

    std::vector<std::pair<std::string, std::string>> seen;
    // Besides the two broken files, the lists name a scene that does not exist and a resource path
    // that leads out of its folder. All four must be passed over without an exception stopping the
    // walk.
    ComponentWalker::ForEachFile(content, {"Bad", "Good", "Missing"}, {"Parts/Bad", "Parts/Good", "../Escape"},
                                 [&](const engine::Template& t, const std::string& resource) {
                                     seen.emplace_back(t.name(), resource);
                                 });
    // Scenes come first and have an empty resource path, while a resource reports its path both as
    // name and as second argument.
    const std::vector<std::pair<std::string, std::string>> expected = {{"Good", ""}, {"Parts/Good", "Parts/Good"}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(ComponentWalker::Root(*content.FindScene("Good"))->value("name", std::string()), "R");
}

} // namespace
