#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/runtime/Services.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "kits/touch/CrossPlatformInput.h"
#include "kits/touch/TouchButton.h"
#include "kits/touch/TouchJoystick.h"
#include "kits/touch/TouchPad.h"
#include "tests/kits/KitTestSupport.h"

using kits::CrossPlatformInput;
using kits::TouchJoystick;
using nlohmann::json;

namespace {

constexpr double kStep = 1.0 / 60.0;

// What game code sees when it reads the input in its own Update.
class InputReader : public engine::Component {
public:
    struct Seen {
        float h = 0, v = 0, lookX = 0;
        bool held = false, down = false, up = false;
    };
    std::vector<Seen> frames;
    void Update() override {
        static const engine::InputName h("Horizontal"), v("Vertical"), look("Mouse X"), fire("Fire");
        frames.push_back({engine::Input::GetAxis(h), engine::Input::GetAxis(v), engine::Input::GetAxis(look),
                          CrossPlatformInput::GetButton(fire), CrossPlatformInput::GetButtonDown(fire),
                          CrossPlatformInput::GetButtonUp(fire)});
    }
};

// At 1280x720 with a 1280x720 reference, one canvas unit is one pixel:
//   Stick  x 100..300, y 100..300 (centre 200, 200), knob in its middle
//   Fire   x 1000..1150, y 100..250, with an icon child in its middle
//   Look   x 640..940, y 300..600
//   Pause  (inactive) covers the whole screen
const char* kHud = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}], "children": [
    {"name": "Receiver", "components": [{"type": "KitReceiver"}]},
    {"name": "Controls", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "CanvasGroup"}], "children": [
      {"name": "Stick", "components": [
         {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "anchoredPosition": [100, 100], "sizeDelta": [200, 200]},
         {"type": "Image"},
         {"type": "TouchJoystick", "knob": "Canvas/Controls/Stick/Knob"}], "children": [
        {"name": "Knob", "components": [{"type": "RectTransform", "sizeDelta": [60, 60]}, {"type": "Image"}]}]},
      {"name": "Fire", "components": [
         {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "anchoredPosition": [1000, 100], "sizeDelta": [150, 150]},
         {"type": "Image"},
         {"type": "TouchButton", "buttonName": "Fire",
          "onDown": [{"target": "Canvas/Receiver", "method": "Hold", "arg": true}],
          "onUp": [{"target": "Canvas/Receiver", "method": "Hold", "arg": false}]}], "children": [
        {"name": "Icon", "components": [{"type": "RectTransform", "sizeDelta": [50, 50]}, {"type": "Image"}]}]},
      {"name": "Look", "components": [
         {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "anchoredPosition": [640, 300], "sizeDelta": [300, 300]},
         {"type": "Image"},
         {"type": "TouchPad", "sensitivity": 0.1}]}]},
    {"name": "Pause", "active": false, "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Image"}]}]}]})";

struct TouchTest : ::testing::Test {
    kittest::KitEngine kit;
    InputReader* reader = nullptr;

    TouchTest() {
        // The reader updates before the touch router's hidden object exists, so it
        // only sees this frame's touches if they were routed before the updates.
        reader = engine::GameObject::Create("Reader")->AddComponent<InputReader>();
        kit.Load(json::parse(kHud));
        kit.engine->Frame(kStep);  // the touch router joins the frame
        reader->frames.clear();
    }
    engine::InputState& input() { return kit.engine->services().input; }
    // One frame with the pointer at `p`, held or not.
    const InputReader::Seen& Frame(glm::vec2 p, bool held) {
        input().SetPointer(p);
        input().SetPointerButton(0, held);
        kit.engine->Frame(kStep);
        return reader->frames.back();
    }
    // A press and release that both happen between two frames.
    const InputReader::Seen& Tap(glm::vec2 p) {
        input().SetPointer(p);
        input().SetPointerButton(0, true);
        input().SetPointerButton(0, false);
        kit.engine->Frame(kStep);
        return reader->frames.back();
    }
    template <class T>
    T* Get(const char* path) {
        return engine::GameObject::Find(path)->GetComponent<T>();
    }
    std::vector<std::string>& Calls() { return Get<kittest::Receiver>("Canvas/Receiver")->calls; }
};

TEST_F(TouchTest, JoystickAxesFromPointerPositions) {
    struct Case {
        glm::vec2 press, drag;
        float deadZone;
        glm::vec2 axes;
    };
    const Case cases[] = {
        {{200, 200}, {200, 200}, 0.0f, {0, 0}},        // centre
        {{250, 200}, {300, 200}, 0.0f, {1, 0}},        // to the right edge: full travel
        {{200, 150}, {200, 150}, 0.0f, {0, -0.5f}},    // half way down
        {{150, 250}, {150, 250}, 0.0f, {-0.5f, 0.5f}},
        {{280, 280}, {280, 280}, 0.0f, {0.70710678f, 0.70710678f}},  // past the range diagonally
        {{250, 200}, {500, 200}, 0.0f, {1, 0}},        // dragged off the area: still held, limited
        {{250, 200}, {200, 120}, 0.0f, {0, -0.8f}},    // moved across the centre
        {{210, 200}, {210, 200}, 0.2f, {0, 0}},        // inside the dead zone
        {{260, 200}, {260, 200}, 0.2f, {0.5f, 0}},     // rescaled past it: (0.6 - 0.2) / 0.8
        {{350, 200}, {250, 200}, 0.0f, {0, 0}},        // came down outside the area
    };
    auto* stick = Get<TouchJoystick>("Canvas/Controls/Stick");
    auto* knob = Get<engine::RectTransform>("Canvas/Controls/Stick/Knob");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "press " << c.press.x << "," << c.press.y << " drag " << c.drag.x << ","
                                        << c.drag.y << " dead zone " << c.deadZone);
        stick->deadZone = c.deadZone;
        Frame(c.press, true);
        const InputReader::Seen& seen = Frame(c.drag, true);
        EXPECT_NEAR(seen.h, c.axes.x, 1e-5f);  // seen by game code in the same frame
        EXPECT_NEAR(seen.v, c.axes.y, 1e-5f);
        EXPECT_NEAR(stick->value().x, c.axes.x, 1e-5f);
        EXPECT_NEAR(CrossPlatformInput::GetAxisRaw("Vertical"), c.axes.y, 1e-5f);
        const InputReader::Seen& released = Frame(c.drag, false);
        EXPECT_EQ(released.h, 0.0f);
        EXPECT_EQ(released.v, 0.0f);
        EXPECT_EQ(knob->anchoredPosition(), glm::vec2(0, 0));
    }

    // The knob follows the finger, limited to the range.
    stick->deadZone = 0.0f;
    Frame({200, 200}, true);
    Frame({260, 120}, true);
    EXPECT_EQ(knob->anchoredPosition(), glm::vec2(60, -80));
    Frame({400, 200}, true);
    EXPECT_EQ(knob->anchoredPosition(), glm::vec2(100, 0));
    Frame({400, 200}, false);
    EXPECT_EQ(knob->anchoredPosition(), glm::vec2(0, 0));
}

TEST_F(TouchTest, ButtonHeldPressedAndReleasedAcrossFrames) {
    struct Step {
        const char* what;
        glm::vec2 at;
        bool held;
        bool seenHeld, seenDown, seenUp;
    };
    const glm::vec2 fire(1075, 175);  // on the icon in the middle: a child of the button
    const glm::vec2 edge(1005, 105);
    const Step steps[] = {
        {"press", fire, true, true, true, false},
        {"hold", fire, true, true, false, false},
        {"hold, slid off", {600, 100}, true, true, false, false},
        {"release", {600, 100}, false, false, false, true},
        {"idle", {600, 100}, false, false, false, false},
        {"press at the edge", edge, true, true, true, false},
        {"release", edge, false, false, false, true},
        {"press beside it", {990, 175}, true, false, false, false},
        {"release", {990, 175}, false, false, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const InputReader::Seen& seen = Frame(s.at, s.held);
        EXPECT_EQ(seen.held, s.seenHeld);
        EXPECT_EQ(seen.down, s.seenDown);
        EXPECT_EQ(seen.up, s.seenUp);
    }
    // A tap between two frames still shows as pressed and released in one frame.
    const InputReader::Seen& tap = Tap(fire);
    EXPECT_FALSE(tap.held);
    EXPECT_TRUE(tap.down);
    EXPECT_TRUE(tap.up);
    EXPECT_FALSE(CrossPlatformInput::GetButton("Fire"));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Hold true", "Hold false", "Hold true", "Hold false", "Hold true",
                                                 "Hold false"}));
}

TEST_F(TouchTest, LockedCoveredOrHiddenControlsLetGo) {
    auto* group = Get<engine::CanvasGroup>("Canvas/Controls");
    const glm::vec2 fire(1075, 175), stick(290, 200);

    // Controls that stop taking touches let go of the finger they hold.
    Frame(fire, true);
    group->SetBlocksRaycasts(false);
    const InputReader::Seen& locked = Frame(fire, true);
    EXPECT_FALSE(locked.held);
    EXPECT_TRUE(locked.up);
    Frame(fire, false);
    EXPECT_FALSE(Frame(fire, true).held);  // and take no new ones
    Frame(fire, false);
    group->SetBlocksRaycasts(true);
    group->SetInteractable(false);
    EXPECT_EQ(Frame(stick, true).h, 0.0f);
    Frame(stick, false);
    group->SetInteractable(true);

    // A panel over the controls takes the touches.
    engine::Transform* pauseAt = engine::GameObject::Find("Canvas")->transform().Find("Pause");  // inactive: not found by name
    ASSERT_NE(pauseAt, nullptr);
    engine::GameObject* pause = &pauseAt->gameObject();
    pause->SetActive(true);
    EXPECT_EQ(Frame(stick, true).h, 0.0f);
    EXPECT_FALSE(Frame(fire, true).held);
    Frame(fire, false);
    pause->SetActive(false);

    // Hiding a held stick or disabling a held button releases it at once.
    EXPECT_NEAR(Frame(stick, true).h, 0.9f, 1e-5f);
    engine::GameObject::Find("Canvas/Controls/Stick")->SetActive(false);
    EXPECT_EQ(engine::Input::GetAxis("Horizontal"), 0.0f);
    Frame(stick, false);
    Frame(fire, true);
    Get<kits::TouchButton>("Canvas/Controls/Fire")->SetEnabled(false);
    EXPECT_FALSE(CrossPlatformInput::GetButton("Fire"));
    EXPECT_TRUE(CrossPlatformInput::GetButtonUp("Fire"));
    Frame(fire, false);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Hold true", "Hold false", "Hold true", "Hold false"}));
}

TEST_F(TouchTest, TouchPadWritesTheFingersMovementPerFrame) {
    auto* pad = Get<kits::TouchPad>("Canvas/Controls/Look");
    EXPECT_EQ(Frame({700, 400}, true).lookX, 0.0f);
    EXPECT_NEAR(Frame({730, 390}, true).lookX, 3.0f, 1e-5f);
    EXPECT_NEAR(pad->delta().y, -1.0f, 1e-5f);
    EXPECT_EQ(Frame({730, 390}, true).lookX, 0.0f);  // resting finger
    EXPECT_NEAR(Frame({1200, 390}, true).lookX, 47.0f, 1e-4f);  // off the pad: still its finger
    EXPECT_EQ(Frame({1200, 390}, false).lookX, 0.0f);
    EXPECT_EQ(CrossPlatformInput::GetAxis("Mouse Y"), 0.0f);
}

} // namespace
