/*
 * Checks how the components on a template's root are moved onto an object that already exists. A
 * recording component writes its life-cycle calls to a shared log, and the tests read that log
 * together with the engine's object count to see what woke and what was left behind. They cover an
 * active target, an inactive one, a null template, and a template whose content is bad, which must
 * leave the target unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/Scene.h"
#include "engine/registry/ContentError.h"
#include "engine/runtime/Services.h"
#include "tests/engine/content/Linker.h"

using namespace engine;
using test::Log;
using test::Recorder;

namespace {

EngineConfig FixtureConfig() {
    EngineConfig c;
    c.contentDir = std::string(FPS_TEST_FIXTURES) + "/content";
    return c;
}

// The engine is built with the fixture, before SetUp registers the component types, which works
// because no template is loaded until the test body. The log is shared between tests, so it is
// cleared here; an old "Awake crate" would otherwise satisfy a later check.
struct AddComponentsTest : ::testing::Test {
    void SetUp() override {
        test::RegisterContentTestTypes();
        Log().clear();
    }
    Engine engine{FixtureConfig()};

    static bool Logged(const std::string& line) { return std::find(Log().begin(), Log().end(), line) != Log().end(); }
};

} // namespace

TEST_F(AddComponentsTest, TheRootsComponentsJoinALiveObjectWithTheirFieldsAndWakeThere) {
    GameObject* player = GameObject::Create("Player");
    player->transform().SetPosition({5, 0, 0});
    // Taken after the player exists, so the difference at the end is due to the template alone.
    const size_t before = engine.ObjectCount();

    AddComponentsFrom(Resources::Load("Props/Crate"), *player);

    Recorder* added = player->GetComponent<Recorder>();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->label, "crate");
    EXPECT_TRUE(Logged("Awake crate"));
    EXPECT_TRUE(Logged("OnEnable crate"));
    EXPECT_FALSE(Logged("Start crate"));  // before its first Update, as for any new component
    // The first frame runs Start and then one Update, which is why the counter below is exactly 1.
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(Logged("Start crate"));
    EXPECT_EQ(added->updates, 1);

    // The object keeps its own name and pose; the template's root and its child are gone.
    EXPECT_EQ(player->name(), "Player");
    EXPECT_FLOAT_EQ(player->transform().position().x, 5.0f);
    EXPECT_EQ(GameObject::Find("Crate"), nullptr);
    EXPECT_EQ(GameObject::Find("Lid"), nullptr);
    EXPECT_EQ(player->transform().children().size(), 0u);
    EXPECT_EQ(engine.ObjectCount(), before + 1);  // only the component came along
}

TEST_F(AddComponentsTest, OnAnInactiveObjectTheyWakeWhenItIsActivated) {
    GameObject* player = GameObject::Create("Player");
    // Switched off before the components arrive, so their Awake has to wait for the activation
    // below.
    player->SetActive(false);
    AddComponentsFrom(Resources::Load("Props/Crate"), *player);
    ASSERT_NE(player->GetComponent<Recorder>(), nullptr);
    EXPECT_FALSE(Logged("Awake crate"));
    player->SetActive(true);
    EXPECT_TRUE(Logged("Awake crate"));
}

TEST_F(AddComponentsTest, NoTemplateAddsNothing) {
    GameObject* player = GameObject::Create("Player");
    const size_t before = engine.ObjectCount();
    AddComponentsFrom(nullptr, *player);
    EXPECT_TRUE(player->components().empty());
    EXPECT_EQ(engine.ObjectCount(), before);
}

TEST(AddComponentsErrorTest, BadContentThrowsAndLeavesTheObjectAsItWas) {
    test::RegisterContentTestTypes();
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("fps_add_components_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "resources");
    std::ofstream(dir / "settings.json") << R"({"firstScene": "Empty"})";
    std::ofstream(dir / "scenes" / "Empty.json") << R"({"objects": []})";
    // The first component is valid and the second has an unknown key, so the error can come up
    // after work on the first has begun. The target must still end up with neither.
    std::ofstream(dir / "resources" / "Broken.json")
        << R"({"objects": [{"name": "R", "components": [{"type": "Recorder", "label": "a"}, {"type": "Recorder", "nope": 1}]}]})";
    {
        // This scope ends the engine before its content directory is deleted.
        EngineConfig config;
        config.contentDir = dir.string();
        Engine engine(config);
        GameObject* target = GameObject::Create("Target");
        const size_t count = engine.ObjectCount();
        try {
            AddComponentsFrom(Resources::Load("Broken"), *target);
            // Records the failure without leaving the test, so the checks on the target and the
            // clean-up still run.
            ADD_FAILURE() << "added without error";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("/objects/0/components/1/nope"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(target->components().empty());
        EXPECT_EQ(engine.ObjectCount(), count);
    }
    fs::remove_all(dir);
}
