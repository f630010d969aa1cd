// What validate sees of an object built from a template: the template's components
// with the object's own fields over them (through nested templates), the template's
// children walked with the object's own, and includes that cannot be followed adding
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/runner/IncludeResolver.h"
#include "engine/content/ContentLibrary.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using app::IncludeResolver;
using nlohmann::json;

namespace {

// The members are built in declaration order: content takes the path of dir, and resolver takes
// content, so reordering them would use a member before it is constructed. GoogleTest makes a new
// fixture for each test, so no resolver state carries over between tests.
struct IncludeResolverTest : ::testing::Test {
    test::TempDir dir{"fps_include_resolver"};
    engine::ContentLibrary content{dir.path.string()};
    IncludeResolver resolver{content};

    // A resource name may hold slashes: "Parts/Base" ends up as resources/Parts/Base.json under
    // dir. The folders are created first because ofstream will not create them, and the temporary
    // stream closes at the end of its statement, so the text is on disk before a resolver looks
    // for it.
    void Write(const std::string& resource, const std::string& text) {
        const fs::path file = dir.path / "resources" / (resource + ".json");
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // Wraps root as the sole entry of an "objects" list, the file shape these tests use for a
    // template.
    void Template(const std::string& resource, const std::string& root) { Write(resource, R"({"objects": [)" + root + "]}"); }
};

// Follows component A through three levels: Base gives x 1 and y 1, Mid changes y to 2, and the
// object changes x to 3, leaving x 3 and y 2.
TEST_F(IncludeResolverTest, OwnFieldsAreLaidOverNestedTemplates) {
    Template("Parts/Base", R"({"name": "Base", "components": [{"type": "A", "x": 1, "y": 1}, {"type": "B", "z": 1}]})");
    Template("Parts/Mid", R"({"template": "Parts/Base", "components": [{"type": "A", "y": 2}]})");
    const json object = json::parse(R"({"template": "Parts/Mid", "components": [{"type": "C"}, {"type": "A", "x": 3}]})");

    const IncludeResolver::Components comps = resolver.ComponentsOf(object);
    // A, B and C: the three mentions of A collapse into one entry.
    ASSERT_EQ(comps.size(), 3u);
    const IncludeResolver::Component* a = IncludeResolver::Find(comps, "A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->fields.value("x", 0), 3) << "the object's own field wins";
    EXPECT_EQ(a->fields.value("y", 0), 2) << "the middle template's field wins over the base's";
    // The object lists C first and A second, so own is 1 even though A also comes from the
    // templates.
    EXPECT_EQ(a->own, 1) << "its index among the object's own components";
    ASSERT_NE(IncludeResolver::Fields(comps, "B"), nullptr);
    EXPECT_EQ(IncludeResolver::Fields(comps, "B")->value("z", 0), 1);
    EXPECT_EQ(IncludeResolver::Find(comps, "B")->own, -1) << "only the template has it";
    EXPECT_EQ(IncludeResolver::Find(comps, "C")->own, 0);
    EXPECT_EQ(IncludeResolver::Find(comps, "D"), nullptr);

    // The template on its own: the middle template's fields over the base's, none the object's.
    const IncludeResolver::Components mid = resolver.ComponentsOfTemplate("Parts/Mid");
    ASSERT_NE(IncludeResolver::Fields(mid, "A"), nullptr);
    // x is 1 here, not 3, because the object's override must not leak into the template's own
    // result.
    EXPECT_EQ(IncludeResolver::Fields(mid, "A")->value("x", 0), 1);
    EXPECT_EQ(IncludeResolver::Fields(mid, "A")->value("y", 0), 2);
    EXPECT_EQ(IncludeResolver::Find(mid, "C"), nullptr);
}

TEST_F(IncludeResolverTest, AnObjectOfItsOwnKeepsComponentsOfOneTypeApart) {
    // As the loader builds it: only an object built from a template merges into the
    // component of the type it already has.
    const json object = json::parse(R"({"name": "Plain", "components": [{"type": "A", "x": 1}, {"type": "A", "y": 2}]})");
    const IncludeResolver::Components comps = resolver.ComponentsOf(object);
    ASSERT_EQ(comps.size(), 2u);
    // Merging by type would have put y into the first A; here both entries survive, each with its
    // own index.
    EXPECT_FALSE(comps[0].fields.contains("y"));
    EXPECT_EQ(comps[1].own, 1);
}

// The walk is depth first: Level, then S1 and S2 from the squad template, then the Gun that S2
// gets from its soldier template, and last the object's own child. Names follow the same overlay
// rule, so "Level" and "S2" hide "Squad" and "Soldier".
TEST_F(IncludeResolverTest, BuiltWalkTakesTheTemplatesChildrenThenTheObjectsOwn) {
    Template("Parts/Soldier", R"({"name": "Soldier", "children": [{"name": "Gun", "components": [{"type": "G"}]}]})");
    Template("Parts/Squad", R"({"name": "Squad", "children": [{"name": "S1"}, {"name": "S2", "template": "Parts/Soldier"}]})");
    const json object = json::parse(R"({"name": "Level", "template": "Parts/Squad", "children": [{"name": "Own"}]})");

    std::vector<std::string> seen;
    int guns = 0;
    // The callback gets the components already resolved, which is how G can be looked up without
    // following any include here.
    resolver.ForEachBuilt(object, [&](const json& o, const IncludeResolver::Components& comps) {
        seen.push_back(o.value("name", std::string()));
        guns += IncludeResolver::Find(comps, "G") ? 1 : 0;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"Level", "S1", "S2", "Gun", "Own"}));
    EXPECT_EQ(guns, 1) << "the gun of the soldier's template, met once";
}

TEST_F(IncludeResolverTest, IncludesThatCannotBeFollowedAddNothing) {
    Template("Parts/Loop", R"({"template": "Parts/Loop", "components": [{"type": "L", "n": 1}]})");
    Write("Parts/Broken", "{ not json");
    const struct {
        const char* name;
        json object;
        size_t components;
    } cases[] = {
        {"missing template", json::parse(R"({"template": "Parts/Missing", "components": [{"type": "A"}]})"), 1},
        {"unreadable template", json::parse(R"({"template": "Parts/Broken", "components": [{"type": "A"}]})"), 1},
        {"template including itself", json::parse(R"({"template": "Parts/Loop"})"), 1},
        {"not a template name", json::parse(R"({"template": 7, "components": [{"type": "A"}]})"), 1},
        {"not an object", json::array(), 0},
    };
    // In the self-including case the object has no components itself, so the expected 1 is the L
    // of the template, taken once before the cycle is cut.
    for (const auto& c : cases) {
        IncludeResolver::Components comps;
        EXPECT_NO_THROW(comps = resolver.ComponentsOf(c.object)) << c.name;
        EXPECT_EQ(comps.size(), c.components) << c.name;
        int visited = 0;
        EXPECT_NO_THROW(resolver.ForEachBuilt(c.object, [&](const json&, const IncludeResolver::Components&) { ++visited; }))
            << c.name;
        // A failed include still leaves the object itself to be visited; only the array, which is
        // no object, gets no visit.
        EXPECT_EQ(visited, c.object.is_object() ? 1 : 0) << c.name;
    }
}

} // namespace
