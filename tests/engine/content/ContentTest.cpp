/*
 * Loads scenes and templates from JSON and checks both the objects that come out and the errors
 * bad content gives. The first tests share a fixture content directory and cover field values,
 * links between objects, immediate, queued and gradual scene loads, and template instances. The
 * later ones write their own small files, because each needs a particular mistake in them. Those
 * check that the message names the file and the place in the JSON, and that a failed load leaves
 * no objects behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/ContentLibrary.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneManager.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/Scene.h"
#include "engine/registry/ContentError.h"
#include "engine/runtime/Services.h"
#include "engine/registry/TypeRegistry.h"
#include "tests/engine/content/Linker.h"
#include "tests/support/TestFiles.h"

using namespace engine;
using test::Linker;
using test::Recorder;

namespace {

EngineConfig FixtureConfig() {
    EngineConfig c;
    c.contentDir = std::string(FPS_TEST_FIXTURES) + "/content";
    return c;
}

// The services reference is taken from the engine, so the engine has to stay declared above it:
// members are initialized in the order of their declaration.
struct ContentTest : ::testing::Test {
    void SetUp() override { test::RegisterContentTestTypes(); }
    Engine engine{FixtureConfig()};
    Services& services = engine.services();
};

} // namespace

TEST_F(ContentTest, SceneLoadsWithEveryKindOfField) {
    // Builds the scene during the call, so the objects can be looked up without running a frame.
    services.scenes.LoadNow("First");
    auto* linker = engine.FindObjectOfType<Linker>();
    ASSERT_NE(linker, nullptr);
    GameObject* panel = linker->target.get();
    ASSERT_NE(panel, nullptr);
    // The target is a child that starts inactive, so the link has to be resolved by path whether
    // or not the object is active.
    EXPECT_EQ(panel->Path(), "Canvas/Panel");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(linker->recorder->label, "keeper");
    ASSERT_TRUE(linker->prefab);
    EXPECT_EQ(linker->prefab.path, "Props/Crate");
    EXPECT_EQ(linker->nextWave, (std::vector<int>{3, 5, 8}));
    ASSERT_EQ(linker->waves.size(), 1u);
    EXPECT_EQ(linker->waves[0].name, "first");
    ASSERT_NE(linker->clip, nullptr);
    EXPECT_NEAR(linker->clip->length(), 0.5, 1e-9);
    EXPECT_FLOAT_EQ(linker->color.r, 1.0f);
    // The expected alpha is 128 out of 255, about 0.502, hence the tolerance instead of an exact
    // half.
    EXPECT_NEAR(linker->color.a, 128 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(linker->offset.z, -1.0f);
    EXPECT_FLOAT_EQ(linker->speed, 2.5f);
    EXPECT_TRUE(linker->armed);
    EXPECT_FLOAT_EQ(linker->transform().position().y, 2.0f);
    EXPECT_EQ(GameObject::FindWithTag("Menu")->name(), "Canvas");
    // The inactive panel's component has not woken up.
    EXPECT_EQ(std::count(test::Log().begin(), test::Log().end(), "Awake panel"), 0);
}

TEST_F(ContentTest, SingleLoadReplacesAllButKeptAliveObjects) {
    services.scenes.LoadNow("First");
    GameObject* keeper = GameObject::Find("Keeper");
    DontDestroyOnLoad(keeper);
    // A handle, not a raw pointer, because it is tested after the object is destroyed and must
    // then read as empty.
    Handle<GameObject> canvas = GameObject::Find("Canvas");
    // Only asks for the change; the old objects live on until the frame below ends.
    SceneManager::LoadScene("Second");
    EXPECT_TRUE(canvas);  // takes effect at the end of the frame
    engine.Frame(0.1);
    EXPECT_FALSE(canvas);
    EXPECT_NE(GameObject::Find("Keeper"), nullptr);
    EXPECT_NE(GameObject::Find("Second"), nullptr);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Second");
}

TEST_F(ContentTest, AsyncLoadReportsProgressOverSeveralFramesThenSwitches) {
    services.scenes.LoadNow("First");
    auto op = SceneManager::LoadSceneAsync("Second");
    std::vector<float> progress;
    while (!op->isDone()) {
        // The old scene must stay whole for as long as the load is under way, so this is checked
        // before every frame.
        EXPECT_NE(GameObject::Find("Keeper"), nullptr);
        engine.Frame(0.1);
        progress.push_back(op->progress());
        // Stops the loop if the load gets stuck and would otherwise run forever.
        ASSERT_LT(progress.size(), 100u);
    }
    // Several values that only grow and start below one half show that the work is spread out, not
    // done in a single frame that jumps to 1.
    EXPECT_GE(progress.size(), 3u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_LT(progress.front(), 0.5f);
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(GameObject::Find("Keeper"), nullptr);
    EXPECT_NE(GameObject::Find("Second"), nullptr);
}

TEST_F(ContentTest, HeldActivationWaitsAtNinetyPercent) {
    auto op = SceneManager::LoadSceneAsync("Second");
    op->allowSceneActivation = false;
    // Far more frames than the load needs, so the operation is held back by the flag and not by
    // unfinished work.
    for (int i = 0; i < 20; ++i) engine.Frame(0.1);
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    op->allowSceneActivation = true;
    // With everything loaded, one more frame is enough to switch.
    engine.Frame(0.1);
    EXPECT_TRUE(op->isDone());
}

TEST_F(ContentTest, InstantiateTemplateAtPoseAndUnderParent) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetPosition({10, 0, 0});
    const Template* crate = Resources::Load("Props/Crate");
    ASSERT_NE(crate, nullptr);
    // The pose is in world space even with a parent: the object lands at x = 1, so under a parent
    // at x = 10 its local x is 1 - 10 = -9. The quaternion takes w first, which makes this one the
    // identity.
    GameObject* a = Instantiate(crate, {1, 2, 3}, glm::quat(1, 0, 0, 0), &parent->transform());
    EXPECT_NEAR(a->transform().position().x, 1.0f, 1e-5);
    EXPECT_NEAR(a->transform().localPosition().x, -9.0f, 1e-5);
    // Without a pose the template's own one is used, which puts the crate at y = 1.
    GameObject* b = Instantiate(crate);
    EXPECT_NE(a, b);
    EXPECT_FLOAT_EQ(b->transform().position().y, 1.0f);
    // A link inside the template must point into its own copy: the second lid refers to `b`, not
    // to the first crate.
    EXPECT_EQ(b->transform().Find("Lid")->gameObject().GetComponent<Linker>()->target.get(), b);
    // A missing template gives null, which a caller can test for, while a path that climbs out of
    // the resources is an error and throws.
    EXPECT_EQ(Resources::Load("Props/Nothing"), nullptr);
    EXPECT_THROW(Resources::Load("../scenes/First"), ContentError);
}

TEST_F(ContentTest, UnknownSceneIsAClearError) {
    try {
        // The name is checked in the call itself, so the caller gets the error here and not at the
        // end of the frame.
        SceneManager::LoadScene("Nowhere");
        FAIL() << "expected an error";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("no scene \"Nowhere\""), std::string::npos);
    }
}

namespace {
struct BadCase {
    const char* name;
    const char* json;
    const char* expected;  // substring of the message
};

// The places in the messages are JSON pointers, whose indexes count from 0, so "/objects/2" is the
// third object. Malformed text has no such place and is reported by line: the first case breaks on
// its second line.
const BadCase kBadContent[] = {
    {"malformed", "{\n  \"objects\": [ {\"name\": \"A\",, } ]\n}", "Bad.json: malformed JSON at line 2"},
    {"no objects", "{ \"things\": [] }", "Bad.json: /things: unknown key"},
    {"unnamed object", "{ \"objects\": [ {} ] }", "/objects/0/name: expected a string"},
    {"unknown type", R"({"objects":[{"name":"A","components":[{"type":"Nope"}]}]})",
     "/objects/0/components/0/type: unknown component type \"Nope\""},
    {"unknown field", R"({"objects":[{"name":"A","components":[{"type":"Linker","bogus":1}]}]})",
     "/objects/0/components/0/bogus: unknown field of Linker"},
    {"wrong array", R"({"objects":[{"name":"A"},{"name":"B"},{"name":"C","components":[{"type":"Linker","nextWave":"x"}]}]})",
     "Bad.json: /objects/2/components/0/nextWave: expected an array of integers"},
    {"wrong element", R"({"objects":[{"name":"A","components":[{"type":"Linker","nextWave":[1,"a"]}]}]})",
     "/objects/0/components/0/nextWave/1: expected an integer"},
    {"float for int", R"({"objects":[{"name":"A","components":[{"type":"Linker","nextWave":[1.5]}]}]})",
     "/nextWave/0: expected an integer"},
    {"dangling object", R"({"objects":[{"name":"A","components":[{"type":"Linker","target":"Nowhere"}]}]})",
     "/objects/0/components/0/target: no object at path \"Nowhere\""},
    {"missing component", R"({"objects":[{"name":"A","components":[{"type":"Linker","recorder":"A"}]}]})",
     "/recorder: object \"A\" has no Recorder"},
    {"missing template", R"({"objects":[{"name":"A","components":[{"type":"Linker","prefab":"Missing"}]}]})",
     "/prefab: no template \"Missing\""},
    {"unsafe template path", R"({"objects":[{"name":"A","components":[{"type":"Linker","prefab":"../x"}]}]})",
     "/prefab: \"../x\" is not a plain relative resource path"},
    {"missing sound", R"({"objects":[{"name":"A","components":[{"type":"Linker","clip":"nope"}]}]})",
     "/clip: no sound \"nope\""},
    {"bad colour", R"({"objects":[{"name":"A","components":[{"type":"Linker","color":"red"}]}]})",
     "/color: expected a colour"},
    {"record field", R"({"objects":[{"name":"A","components":[{"type":"Linker","waves":[{"count":1,"bogus":2}]}]}]})",
     "/waves/0/bogus: unknown field of Wave"},
    {"bad vector", R"({"objects":[{"name":"A","transform":{"position":[1,2]}}]})",
     "/objects/0/transform/position: expected an array of 3 numbers"},
    {"bad layer", R"({"objects":[{"name":"A","layer":40}]})", "/objects/0/layer: expected a layer from 0 to 31"},
    {"child error path", R"({"objects":[{"name":"A","children":[{"name":"B","components":[{"type":"Linker","speed":"fast"}]}]}]})",
     "/objects/0/children/0/components/0/speed: expected a number"},
};
} // namespace

TEST(BadContentTest, EachFailsWithFileJsonPathAndExpectation) {
    test::RegisterContentTestTypes();
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "fps_bad_content";
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    for (const BadCase& c : kBadContent) {
        SCOPED_TRACE(c.name);
        // The same file is overwritten for every case, and the temporary stream closes it at the
        // end of the statement, before the engine reads it.
        std::ofstream(dir / "scenes" / "Bad.json") << c.json;
        EngineConfig config;
        config.contentDir = dir.string();
        Engine engine(config);
        // A new engine already has objects of its own, so the count is compared with this number
        // instead of zero.
        size_t before = engine.ObjectCount();
        try {
            engine.services().scenes.LoadNow("Bad");
            ADD_FAILURE() << "loaded without error";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
            // The full path is expected too, so an author can tell which file to open.
            EXPECT_NE(std::string(e.what()).find((dir / "scenes" / "Bad.json").string()), std::string::npos) << e.what();
        }
        EXPECT_EQ(engine.ObjectCount(), before);  // nothing half-built is left behind
    }
    fs::remove_all(dir);
}

TEST(BadContentTest, TemplateNeedsExactlyOneRoot) {
    test::RegisterContentTestTypes();
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "fps_bad_template";
    fs::remove_all(dir);
    fs::create_directories(dir / "resources");
    std::ofstream(dir / "resources" / "Two.json") << R"({"objects":[{"name":"A"},{"name":"B"}]})";
    EngineConfig config;
    config.contentDir = dir.string();
    Engine engine(config);
    // Loading and instantiating are in one expression, so the test holds whichever of the two
    // raises the error.
    EXPECT_THROW(Instantiate(Resources::Load("Two")), ContentError);
    fs::remove_all(dir);
}

namespace {
// Counts its live instances, so a test can tell that a failed load freed everything.
struct Counted : Component {
    // Shared by all instances and carried from one case to the next, so every case has to bring it
    // back to zero.
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};
// Fails while waking, as a component does whose Awake builds a broken template.
struct FailsOnWake : Component {
    void Awake() override { throw ContentError("broken template built in Awake"); }
};
} // namespace

TEST(FailedLoadTest, NothingBuiltIsLeftOrLeakedWhetherReadingOrWakingFails) {
    // The content refers to component types by name, so these must be registered before any scene
    // that uses them is loaded.
    TypeRegistry::Get().Register<Counted>("Counted");
    TypeRegistry::Get().Register<FailsOnWake>("FailsOnWake");
    test::RegisterContentTestTypes();
    struct Case {
        const char* name;
        const char* middle;  // the second of three roots, each root and child with a Counted
    };
    // The first case fails on a wrong field value while the content is read. The second is valid
    // to read and throws only when its component wakes, by which time objects have been built.
    const Case cases[] = {
        {"reading", R"({"name": "B", "components": [{"type": "Counted"}, {"type": "Linker", "speed": "fast"}]})"},
        {"waking", R"({"name": "B", "components": [{"type": "Counted"}, {"type": "FailsOnWake"}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir("fps_failed_load");
        std::filesystem::create_directories(dir.path / "scenes");
        // The failing root sits between two good ones, and the last has a child, so clean-up is
        // tested for objects on both sides of the failure and for nested ones.
        std::ofstream(dir.path / "scenes" / "Bad.json")
            << R"({"objects": [{"name": "A", "components": [{"type": "Counted"}]}, )" << c.middle
            << R"(, {"name": "C", "components": [{"type": "Counted"}],
                   "children": [{"name": "D", "components": [{"type": "Counted"}]}]}]})";
        EngineConfig config;
        config.contentDir = dir.path.string();
        {
            // The engine ends with this scope, so a count above zero afterwards means an instance
            // that nobody freed.
            Engine engine(config);
            EXPECT_THROW(engine.services().scenes.LoadNow("Bad"), ContentError);
        }
        EXPECT_EQ(Counted::alive, 0);
    }
}

TEST(JsonLimitsTest, NestingUpToTheLimitParsesOneLevelMoreIsRefused) {
    test::TempDir dir("fps_json_limits");
    const size_t limit = ContentLibrary::kMaxJsonDepth;
    const std::string file = (dir.path / "deep.json").string();
    // Gives plain nested arrays: two levels are "[[]]".
    auto nested = [](size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    std::ofstream(file) << nested(limit);
    EXPECT_NO_THROW(ContentLibrary::ParseFile(file));
    std::ofstream(file) << nested(limit + 1);
    // Caught by hand and not with EXPECT_THROW, because the exact message is compared.
    try {
        ContentLibrary::ParseFile(file);
        ADD_FAILURE() << "parsed past the limit";
    } catch (const ContentError& e) {
        std::string pointer;
        // The outermost array has an empty pointer and each level below adds one "/0", so the
        // first array past the limit, the 65th, is named by 64 of them.
        for (size_t i = 0; i < limit; ++i) pointer += "/0";
        // The number in the text is written out, so it has to change together with kMaxJsonDepth.
        EXPECT_EQ(std::string(e.what()), file + ": " + pointer + ": nested deeper than 64 levels");
    }
}
