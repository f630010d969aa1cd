// What the desktop window draws each frame, read from a running scene: the
// camera, the visible meshes, lights, lines, particles, the UI flipped to the
// overlay's top-left origin, and the immediate-mode GUI on top.
#include <gtest/gtest.h>

#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "app/desktop/FrameBuilder.h"
#include "engine/assets/Sprite.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/Template.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Engine.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/gui/GUI.h"
#include "engine/registry/TypeRegistry.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"

using namespace engine;
using app::FrameBuilder;

namespace {

// Draws a label and a button in every GUI pass.
class GuiProbe : public Component {
public:
    // The skin is changed before the label is issued because the test expects size 20 and
    // LowerRight on "score". The text of the button is expected to stay centred even though the
    // same skin alignment is in force.
    void OnGUI() override {
        GUI::skin().fontSize = 20;
        GUI::skin().alignment = TextAnchor::LowerRight;
        GUI::Label(Rect{5, 6, 70, 20}, "score");
        GUI::Button(Rect{100, 100, 80, 30}, "Go");
    }
    // No properties are described, so the scene entry for this component gives only its type.
    static void Reflect(TypeBuilder<GuiProbe>&) {}
};

// Load puts a scene into the engine, Build turns the engine's services into draw lists, and the
// tests read those lists from frame. The frame is a member, so a second Build writes into one that
// already has contents.
struct FrameBuilderTest : ::testing::Test {
    Engine engine;  // 1280x720
    FrameBuilder builder;
    RenderFrame frame;
    std::unique_ptr<Template> file;

    // Types have to be registered before Load, since the scene document refers to components by
    // name. The probe goes by "FrameBuilderGuiProbe" there, not by its class name. The registry is
    // reached through a static Get(), so tests sharing a process register the same names again.
    FrameBuilderTest() {
        RegisterEngineTypes();
        TypeRegistry::Get().Register<GuiProbe>("FrameBuilderGuiProbe");
    }

    // The template is kept in the fixture, so it outlives the local loader. Each root is attached
    // with a null parent, and children come along inside their root. A second call replaces the
    // template of the first.
    void Load(const nlohmann::json& doc) {
        file = std::make_unique<Template>("frame_test", "frame_test.json", doc, true);
        ContentLoader loader(engine.services().content, *file);
        for (GameObject* root : loader.Build()) engine.Attach(*root, nullptr);
    }
    // The size passed here has to match the engine's 1280x720, because the expected UI rectangles
    // are flipped against a height of 720.
    void Build() { builder.Build(engine.services().graphics, engine.services().ui, engine.services().gui, {1280, 720}, frame); }
};

// Each object is here for one rule of the builder: a camera that loses, renderers that are
// inactive, disabled or on a hidden layer, a light of another type, and so on. The mask -33 has
// every bit set except bit 5 (32), so the main camera sees all layers but layer 5, which holds
// OtherLayer. Changing a number here means changing the expectation that is worked out from it
// below.
const nlohmann::json kScene = nlohmann::json::parse(R"({"objects": [
  { "name": "Side", "components": [ { "type": "Camera", "depth": -5 } ] },
  { "name": "Main", "tag": "MainCamera", "transform": { "position": [1, 2, 3], "rotation": [10, 20, 0] },
    "components": [ { "type": "Camera", "depth": 3, "fieldOfView": 50, "nearClipPlane": 0.5, "farClipPlane": 200,
                      "backgroundColor": [0.1, 0.2, 0.3, 1], "cullingMask": -33 } ] },
  { "name": "Parent", "transform": { "position": [10, 0, 0], "scale": [2, 2, 2] },
    "children": [ { "name": "Crate", "transform": { "position": [1, 0, 0] },
      "components": [ { "type": "MeshRenderer", "primitive": 4, "color": [0.8, 0.1, 0.1, 1], "castShadows": false } ] } ] },
  { "name": "Hidden", "active": false, "components": [ { "type": "MeshRenderer" } ] },
  { "name": "Off", "components": [ { "type": "MeshRenderer", "enabled": false } ] },
  { "name": "OtherLayer", "layer": 5, "components": [ { "type": "MeshRenderer" },
      { "type": "LineRenderer", "positions": [[0, 0, 0], [1, 0, 0]] } ] },
  { "name": "Sun", "transform": { "rotation": [90, 0, 0] },
    "components": [ { "type": "Light", "intensity": 0.7, "color": [1, 0.5, 0.25] } ] },
  { "name": "Lamp", "components": [ { "type": "Light", "lightType": 1 } ] },
  { "name": "Trail", "components": [ { "type": "LineRenderer", "positions": [[0, 0, 0], [1, 0, 0], [1, 1, 0]],
                                       "startWidth": 0.1, "endWidth": 0.3, "color": [1, 1, 0, 1] } ] },
  { "name": "Sparks", "components": [ { "type": "ParticleSystem", "rateOverTime": 100, "startLifetime": 1,
                                        "startSize": 0.2, "startColor": [0, 1, 1, 1] } ] },
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
    { "name": "Panel", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "anchoredPosition": [10, 20], "sizeDelta": [100, 30] },
        { "type": "Image", "color": [0, 0, 1, 1], "fillAmount": 0.5, "fillMethod": 1 } ],
      "children": [ { "name": "Label", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
        { "type": "Text", "text": "HUD", "fontSize": 18, "color": [1, 0, 1, 1], "alignment": 4 } ] } ] } ] },
  { "name": "Gui", "components": [ { "type": "FrameBuilderGuiProbe" } ] }
]})");

} // namespace

TEST_F(FrameBuilderTest, DrawsWhatTheMainCameraSees) {
    Load(kScene);
    // Three steps of 0.1 s at 100 particles a second make nominally 30. They come from different
    // steps and live for 1 s, so there are several ages to compare and none is due to expire yet.
    for (int i = 0; i < 3; ++i) engine.Frame(0.1);
    Build();

    const RenderCamera& cam = frame.camera;
    EXPECT_EQ(cam.position, glm::vec3(1, 2, 3)) << "the tagged camera wins over a lower depth";
    // The dot product of two unit quaternions is 1 only when they are equal, so one tolerance
    // covers the whole rotation. The negated quaternion, which is the same rotation, would give -1
    // and fail.
    EXPECT_NEAR(glm::dot(cam.rotation, glm::quat(glm::radians(glm::vec3(10, 20, 0)))), 1.0f, 1e-5);
    EXPECT_EQ(cam.fieldOfViewDegrees, 50.0f);
    EXPECT_EQ(cam.nearPlane, 0.5f);
    EXPECT_EQ(cam.farPlane, 200.0f);
    EXPECT_EQ(cam.clearColor, glm::vec4(0.1f, 0.2f, 0.3f, 1));

    // Only the crate: inactive, disabled and culled renderers are not drawn.
    ASSERT_EQ(frame.meshes.size(), 1u);
    // This reference and the ones below point into the lists of frame, so they must not be used
    // after the second Build at the end of the test.
    const MeshItem& crate = frame.meshes[0];
    EXPECT_EQ(crate.kind, PrimitiveKind::Plane);
    // With w = 1 the translation applies: the crate's local x of 1 is doubled by its parent and
    // then moved by 10, giving 12.
    EXPECT_EQ(glm::vec3(crate.model * glm::vec4(0, 0, 0, 1)), glm::vec3(12, 0, 0)) << "parent's scale and position";
    // With w = 0 the translation drops out and only the scale of 2 is left on the x axis.
    EXPECT_EQ(glm::vec3(crate.model * glm::vec4(1, 0, 0, 0)), glm::vec3(2, 0, 0));
    EXPECT_EQ(crate.color, glm::vec4(0.8f, 0.1f, 0.1f, 1));
    EXPECT_FALSE(crate.castShadows);

    ASSERT_EQ(frame.lights.size(), 1u) << "the point light is left out";
    // A turn of 90 degrees about x carries +z onto -y, so the sun shines straight down.
    EXPECT_NEAR(frame.lights[0].direction.y, -1.0f, 1e-5) << "the light travels along its object's forward axis";
    EXPECT_EQ(frame.lights[0].color, glm::vec3(1, 0.5f, 0.25f));
    // Intensity is handed over beside the colour and not multiplied into it, which is why the
    // colour above is still the one from the scene.
    EXPECT_FLOAT_EQ(frame.lights[0].intensity, 0.7f);

    ASSERT_EQ(frame.lines.size(), 1u) << "the culled layer's line is left out";
    EXPECT_EQ(frame.lines[0].pointCount, 3u);
    // The points of a line live in an array shared by the frame, and the line keeps only a start
    // and a count. An index therefore has to be offset by firstPoint; +2 is the last of the three
    // points.
    EXPECT_EQ(frame.linePoints[frame.lines[0].firstPoint + 2], glm::vec3(1, 1, 0));
    // A line has a single width here, midway between its two ends: (0.1 + 0.3) / 2 = 0.2.
    EXPECT_FLOAT_EQ(frame.lines[0].width, 0.2f);
    EXPECT_EQ(frame.lines[0].color, glm::vec4(1, 1, 0, 1));

    ASSERT_GT(frame.particles.size(), 5u);
    // Both variables hold alpha values, not ages. They start at the opposite ends of the alpha
    // range so that the first particle can replace either.
    float youngest = 0.0f, oldest = 1.0f;
    for (const auto& p : frame.particles) {
        // Fading touches only alpha, so the red, green and blue of the start colour must come
        // through unchanged.
        EXPECT_EQ(glm::vec3(p.color), glm::vec3(0, 1, 1));
        EXPECT_FLOAT_EQ(p.size, 0.2f);
        youngest = std::max(youngest, p.color.a);
        oldest = std::min(oldest, p.color.a);
    }
    EXPECT_LT(oldest, youngest) << "older particles have faded more";

    // The UI in drawing order, flipped to a top-left origin, then the GUI.
    ASSERT_EQ(frame.ui.size(), 5u);
    const UiItem& panel = frame.ui[0];
    EXPECT_EQ(panel.kind, UiItemKind::Quad);
    // The panel sits 20 above the bottom edge and is 30 high, so its top is at 50 from below,
    // which is 670 from the top.
    EXPECT_EQ(panel.rect, (UiRect{10, 720 - 50, 100, 30}));
    EXPECT_EQ(panel.color, glm::vec4(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(panel.fillAmount, 0.5f);
    // The scene gives fillMethod as the number 1, so this also pins the numbering of the enum, as
    // alignment 4 does for MiddleCenter below.
    EXPECT_EQ(panel.fillMethod, FillMethod::Vertical);
    const UiItem& label = frame.ui[1];
    EXPECT_EQ(label.kind, UiItemKind::Text);
    EXPECT_EQ(label.text, "HUD");
    // Anchors from 0 to 1 with a zero sizeDelta stretch the label over its parent, so both
    // rectangles are the same after the flip.
    EXPECT_EQ(label.rect, panel.rect);
    EXPECT_EQ(label.anchor, TextAnchor::MiddleCenter);
    EXPECT_FLOAT_EQ(label.fontSize, 18.0f);

    const UiItem& score = frame.ui[2];
    EXPECT_EQ(score.text, "score");
    EXPECT_EQ(score.rect, (UiRect{5, 6, 70, 20})) << "GUI rects are already top-left";
    EXPECT_EQ(score.anchor, TextAnchor::LowerRight);
    EXPECT_FLOAT_EQ(score.fontSize, 20.0f);
    EXPECT_EQ(frame.ui[3].kind, UiItemKind::Quad) << "a button is a panel...";
    EXPECT_EQ(frame.ui[3].rect, (UiRect{100, 100, 80, 30}));
    EXPECT_EQ(frame.ui[4].text, "Go") << "...with its text centred on it";
    EXPECT_EQ(frame.ui[4].anchor, TextAnchor::MiddleCenter);

    // A second frame replaces, not appends.
    Build();
    // No engine frame ran in between, so the same scene must give the same counts: one mesh, not
    // two, and five UI items, not ten.
    EXPECT_EQ(frame.meshes.size(), 1u);
    EXPECT_EQ(frame.ui.size(), 5u);
}

// An enabled camera tagged MainCamera wins whatever its depth. Without one the lowest depth wins,
// and on equal depth the camera created first does. Disabled cameras do not count, tagged or not,
// so the result can be null even though a camera exists.
TEST_F(FrameBuilderTest, CameraChoice) {
    struct Cam {
        const char* name;
        bool main;
        float depth;
        bool enabled;
    };
    struct Case {
        std::vector<Cam> cameras;
        const char* expected;  // nullptr: none
    };
    const Case cases[] = {
        {{{"A", false, 2, true}, {"B", false, -1, true}, {"C", false, 0, true}}, "B"},
        {{{"A", false, -1, true}, {"B", true, 5, true}}, "B"},
        {{{"A", true, 0, false}, {"B", false, 5, true}}, "B"},
        {{{"A", false, 1, true}, {"B", false, 1, true}}, "A"},
        {{{"A", true, 0, false}}, nullptr},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected ? c.expected : "none");
        std::vector<GameObject*> made;
        for (const Cam& cam : c.cameras) {
            GameObject* o = GameObject::Create(cam.name);
            if (cam.main) o->SetTag("MainCamera");
            Camera* camera = o->AddComponent<Camera>();
            camera->depth = cam.depth;
            camera->SetEnabled(cam.enabled);
            made.push_back(o);
        }
        // The box is there to be seen: it must show up as one mesh when a camera is chosen and as
        // none when there is no camera.
        GameObject* box = GameObject::Create("Box");
        box->AddComponent<MeshRenderer>();
        // No engine frame has run since the objects were made, so the choice and the build must
        // both work straight after AddComponent.
        Camera* chosen = FrameBuilder::ViewCamera(engine.services().graphics);
        Build();
        if (c.expected) {
            // The fatal form is needed because the next line dereferences the pointer.
            ASSERT_NE(chosen, nullptr);
            EXPECT_EQ(chosen->gameObject().name(), c.expected);
            EXPECT_EQ(frame.meshes.size(), 1u);
        } else {
            EXPECT_EQ(chosen, nullptr);
            EXPECT_TRUE(frame.meshes.empty()) << "nothing to see the scene through";
            // Without a camera the frame is still given a clear colour, opaque black.
            EXPECT_EQ(frame.camera.clearColor, glm::vec4(0, 0, 0, 1));
        }
        for (GameObject* o : made) engine.Destroy(o);
        engine.Destroy(box);
        // Each case must begin without the objects of the last one, so a frame is run after they
        // are destroyed. A camera left over from an earlier row would make the rows that expect
        // null fail.
        engine.Frame(0.01);
    }
}

// This test needs no engine: it hands single items straight to the static conversion functions,
// with 100 as the overlay height for the flip.
TEST(FrameBuilderItems, SpritesAndGuiCommands) {
    RenderFrame frame;
    const Sprite pictured("crate", "props/crate.png", Color{1, 0.5f, 1, 1});
    const Sprite plain("shade", "", Color{0, 0, 0, 0.5f});

    UiDrawItem quad;
    quad.rect = Rect{0, 0, 40, 10};
    quad.color = Color{0.5f, 1, 1, 1};
    quad.sprite = &pictured;
    quad.fillFromEnd = true;
    FrameBuilder::AddUiItem(quad, 100, frame);
    // Only the sprite changes between the two items, so any difference in picture or colour comes
    // from it.
    quad.sprite = &plain;
    FrameBuilder::AddUiItem(quad, 100, frame);
    ASSERT_EQ(frame.ui.size(), 2u);
    // The flip gives 100 - (0 + 10) = 90 for the top edge.
    EXPECT_EQ(frame.ui[0].rect, (UiRect{0, 90, 40, 10}));
    EXPECT_EQ(frame.ui[0].sprite, "props/crate.png") << "drawn from the sprite's picture";
    // Channels are multiplied one by one: red is 0.5 x 1 and green is 1 x 0.5.
    EXPECT_EQ(frame.ui[0].color, glm::vec4(0.5f, 0.5f, 1, 1)) << "tinted by the sprite's colour";
    EXPECT_TRUE(frame.ui[0].fillFromEnd);
    EXPECT_EQ(frame.ui[1].sprite, "") << "a sprite without a picture is a plain quad";
    EXPECT_EQ(frame.ui[1].color, glm::vec4(0, 0, 0, 0.5f));

    // Clearing the frame makes the indices below start again at 0.
    frame.Clear();
    GuiCommand texture;
    texture.kind = GuiCommand::Kind::Texture;
    texture.rect = Rect{1, 2, 3, 4};
    texture.sprite = &pictured;
    texture.color = Color{1, 1, 1, 0.5f};
    // Unlike AddUiItem, this takes no height, because GUI rectangles need no flip.
    FrameBuilder::AddGuiCommand(texture, frame);
    GuiCommand box;
    box.kind = GuiCommand::Kind::Box;
    box.rect = Rect{0, 0, 200, 100};
    box.text = "Paused";
    box.style.textColor = Color{1, 1, 0, 1};
    box.color = Color{1, 1, 1, 0.5f};
    FrameBuilder::AddGuiCommand(box, frame);
    // The copy keeps the rectangle, style and colour of the box, so the missing text is what
    // leaves the label with nothing to draw.
    GuiCommand empty = box;
    empty.kind = GuiCommand::Kind::Label;
    empty.text.clear();
    FrameBuilder::AddGuiCommand(empty, frame);

    // The texture gives one item, the box gives a panel and a text, and the label gives none.
    ASSERT_EQ(frame.ui.size(), 3u) << "an empty label draws nothing";
    EXPECT_EQ(frame.ui[0].sprite, "props/crate.png");
    EXPECT_EQ(frame.ui[0].color, glm::vec4(1, 0.5f, 1, 0.5f)) << "GUI colour times the sprite's";
    EXPECT_EQ(frame.ui[1].kind, UiItemKind::Quad);
    // The GUI colour alone would leave an alpha of 0.5, so a smaller value shows that the panel
    // has a transparency of its own.
    EXPECT_LT(frame.ui[1].color.a, 0.5f) << "a box is a translucent panel, faded further by the GUI colour";
    EXPECT_EQ(frame.ui[2].text, "Paused");
    EXPECT_EQ(frame.ui[2].anchor, TextAnchor::UpperCenter);
    // The text takes the style's colour times the GUI colour, so yellow stays yellow and alpha
    // becomes 1 x 0.5.
    EXPECT_EQ(frame.ui[2].color, glm::vec4(1, 1, 0, 0.5f));
}
