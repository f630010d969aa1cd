// Objects built from a template inside another content file, with overrides.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/physics/components/BoxCollider.h"
#include "engine/registry/ContentError.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "tests/engine/content/Linker.h"
#include "tests/support/TestFiles.h"

using namespace engine;
using test::Linker;

namespace {

const std::map<std::string, std::string> kFiles = {
    {"settings.json", R"({"firstScene": "Street"})"},
    // A lamp whose component refers to its own bulb.
    {"resources/Blocks/Lamp.json", R"({"objects": [{"name": "Lamp", "tag": "Prop",
        "transform": {"position": [0, 0, 0], "scale": [1, 2, 1]},
        "components": [{"type": "Linker", "target": "Lamp/Bulb", "speed": 0.5, "armed": true}],
        "children": [{"name": "Bulb", "transform": {"position": [0, 3, 0]}}]}]})"},
    // A block built from another block.
    {"resources/Blocks/Post.json", R"({"objects": [{"name": "Post", "template": "Blocks/Lamp",
        "components": [{"type": "Linker", "speed": 4}]}]})"},
    // Changes below a template's root: the lamp's bulb gets a component and a child.
    {"resources/Blocks/Pole.json", R"({"objects": [{"name": "Pole", "template": "Blocks/Lamp",
        "descendants": [{"path": "Bulb", "comment": "the glass it refers to is added with it",
                         "components": [{"type": "Linker", "target": "Pole/Bulb/Glass", "speed": 7}],
                         "children": [{"name": "Glass"}]}]}]})"},
    {"resources/Blocks/TallPole.json", R"({"objects": [{"name": "TallPole", "template": "Blocks/Pole",
        "descendants": [{"path": "Bulb", "components": [{"type": "Linker", "speed": 9}]}]}]})"},
    {"resources/BadPath.json", R"({"objects": [{"name": "Q", "template": "Blocks/Lamp",
        "descendants": [{"path": "Bulb/Nope", "components": []}]}]})"},
    {"resources/NoTemplate.json", R"({"objects": [{"name": "R", "descendants": []}]})"},
    {"resources/Loop/A.json", R"({"objects": [{"name": "A", "children": [{"template": "Loop/B"}]}]})"},
    {"resources/Loop/B.json", R"({"objects": [{"name": "B", "template": "Loop/A"}]})"},
    {"resources/Broken.json", R"({"objects": [{"name": "X", "children": [{"name": "Y", "template": "Blocks/Missing"}]}]})"},
    {"resources/BadInside.json", R"({"objects": [{"name": "Z", "template": "Blocks/Lamp",
        "components": [{"type": "Linker", "speed": "fast"}]}]})"},
    {"scenes/Street.json", R"({"objects": [
        {"name": "Lamp_1", "template": "Blocks/Lamp", "transform": {"position": [5, 0, 0]},
         "components": [{"type": "Linker", "target": "Lamp_2/Bulb", "speed": 2}, {"type": "BoxCollider"}],
         "children": [{"name": "Shade"}]},
        {"name": "Lamp_2", "template": "Blocks/Lamp", "active": false, "tag": "Spare"},
        {"template": "Blocks/Post"}]})"},
};

struct TemplateIncludeTest : ::testing::Test {
    test::TempDir dir{"fps_template_include"};
    std::unique_ptr<Engine> engine;

    TemplateIncludeTest() {
        RegisterEngineTypes();
        test::RegisterContentTestTypes();
        for (const auto& [path, text] : kFiles) {
            const auto file = dir.path / path;
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file) << text;
        }
        EngineConfig c;
        c.contentDir = dir.path.string();
        engine = std::make_unique<Engine>(c);
    }

    std::string Error(const char* resource) {
        try {
            Instantiate(Resources::Load(resource));
        } catch (const ContentError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(TemplateIncludeTest, OverridesApplyOnTopOfTheTemplate) {
    engine->services().scenes.LoadNow("Street");
    GameObject* lamp1 = GameObject::Find("Lamp_1");
    ASSERT_NE(lamp1, nullptr);
    // Pose: the given part replaces the template's, the rest is kept.
    EXPECT_FLOAT_EQ(lamp1->transform().position().x, 5.0f);
    EXPECT_FLOAT_EQ(lamp1->transform().localScale().y, 2.0f);
    EXPECT_EQ(lamp1->tag(), "Prop");
    // The template's component takes the given fields and keeps the others; a new type is added.
    std::vector<Linker*> linkers;
    lamp1->GetComponents(linkers);
    ASSERT_EQ(linkers.size(), 1u);
    EXPECT_FLOAT_EQ(linkers[0]->speed, 2.0f);
    EXPECT_TRUE(linkers[0]->armed);
    EXPECT_NE(lamp1->GetComponent<BoxCollider>(), nullptr);
    // References given in the scene resolve in the scene; children come after the template's.
    GameObject* otherBulb = linkers[0]->target.get();
    ASSERT_NE(otherBulb, nullptr);
    EXPECT_EQ(otherBulb->Path(), "Lamp_2/Bulb");
    ASSERT_EQ(lamp1->transform().childCount(), 2);
    EXPECT_EQ(lamp1->transform().GetChild(0)->gameObject().name(), "Bulb");
    EXPECT_EQ(lamp1->transform().GetChild(1)->gameObject().name(), "Shade");

    // A second copy refers to its own bulb, whatever its new name; active and tag overridden.
    GameObject* lamp2 = &otherBulb->transform().parent()->gameObject();  // inactive: not found by name
    ASSERT_NE(lamp2, nullptr);
    EXPECT_FALSE(lamp2->activeSelf());
    EXPECT_EQ(lamp2->tag(), "Spare");
    EXPECT_EQ(lamp2->GetComponent<Linker>()->target.get(), &lamp2->transform().Find("Bulb")->gameObject());
    EXPECT_FLOAT_EQ(lamp2->GetComponent<Linker>()->speed, 0.5f);

    // Without a name the template's root name stays; templates nest.
    GameObject* post = GameObject::Find("Post");
    ASSERT_NE(post, nullptr);
    EXPECT_FLOAT_EQ(post->GetComponent<Linker>()->speed, 4.0f);
    EXPECT_EQ(post->GetComponent<Linker>()->target.get(), &post->transform().Find("Bulb")->gameObject());
}

TEST_F(TemplateIncludeTest, DescendantsOfTheTemplateTakeComponentsAndChildren) {
    GameObject* pole = Instantiate(Resources::Load("Blocks/Pole"));
    ASSERT_NE(pole, nullptr);
    EXPECT_FLOAT_EQ(pole->GetComponent<Linker>()->speed, 0.5f);  // the root is left as the template has it
    GameObject& bulb = pole->transform().Find("Bulb")->gameObject();
    auto* added = bulb.GetComponent<Linker>();
    ASSERT_NE(added, nullptr);
    EXPECT_FLOAT_EQ(added->speed, 7.0f);
    EXPECT_EQ(added->target.get(), &pole->transform().Find("Bulb/Glass")->gameObject());

    // One level further out, the same descendant's component takes new fields and keeps the rest.
    GameObject* tall = Instantiate(Resources::Load("Blocks/TallPole"));
    ASSERT_NE(tall, nullptr);
    GameObject& tallBulb = tall->transform().Find("Bulb")->gameObject();
    std::vector<Linker*> linkers;
    tallBulb.GetComponents(linkers);
    ASSERT_EQ(linkers.size(), 1u);
    EXPECT_FLOAT_EQ(linkers[0]->speed, 9.0f);
    EXPECT_EQ(linkers[0]->target.get(), &tall->transform().Find("Bulb/Glass")->gameObject());
}

TEST_F(TemplateIncludeTest, BadIncludesNameTheirFileAndPlace) {
    const std::string path = Error("BadPath");
    EXPECT_NE(path.find("BadPath.json: /objects/0/descendants/0/path: no object \"Bulb/Nope\" below \"Q\""),
              std::string::npos)
        << path;
    const std::string plain = Error("NoTemplate");
    EXPECT_NE(plain.find("NoTemplate.json: /objects/0/descendants: only an object built from a template"),
              std::string::npos)
        << plain;

    const std::string loop = Error("Loop/A");
    EXPECT_NE(loop.find("includes itself"), std::string::npos) << loop;
    EXPECT_NE(loop.find("/template"), std::string::npos) << loop;

    const std::string missing = Error("Broken");
    EXPECT_NE(missing.find("Broken.json: /objects/0/children/0/template: no template \"Blocks/Missing\""),
              std::string::npos)
        << missing;

    const std::string bad = Error("BadInside");
    EXPECT_NE(bad.find("BadInside.json: /objects/0/components/0/speed"), std::string::npos) << bad;
    // Nothing of a failed build is left behind.
    EXPECT_EQ(GameObject::Find("Z"), nullptr);
    EXPECT_EQ(GameObject::Find("X"), nullptr);
    EXPECT_EQ(GameObject::Find("Lamp"), nullptr);
}

} // namespace
