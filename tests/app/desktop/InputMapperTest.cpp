// Device events through the shipped input map onto the names the game reads,
// rebinding through a file, and bad mapping files with their messages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/desktop/DesktopFrontend.h"
#include "app/desktop/InputMapper.h"
#include "engine/input/InputState.h"
#include "engine/registry/ContentError.h"
#include "tests/support/InputEvents.h"

namespace fs = std::filesystem;
using app::InputMapper;
using engine::InputEvent;
using engine::InputEventType;
using engine::InputState;
using engine::InternName;

namespace {

// Feeds hand-made device events to an InputMapper and checks the axes, buttons, keys and pointer
// that a game would read from the InputState. Events pass through Handle one at a time, and the
// state can be read at once, without waiting for the next frame. The mapper remembers what the
// devices hold while the state holds the results, so the two are kept as a pair for as long as a
// test runs. Most tests use the shipped map in the content folder; others use the built-in
// controls or write a mapping file of their own.
const std::string kContentDir = std::string(FPS_TEST_FIXTURES) + "/../../content";

using test::Key;
using test::Mouse;
using test::Motion;
using test::Wheel;
// The value is the raw stick position, before dead zone and scale. The pad id matters: values from
// different pads are added together, so a test of two pads must give each its own id.
InputEvent PadAxis(const char* axis, float value, int64_t pad = 1) {
    InputEvent e;
    e.type = InputEventType::ControllerAxis;
    e.name = axis;
    e.value = value;
    e.id = pad;
    return e;
}
// A button event carries no value, as the event type alone says whether it went down or up.
InputEvent PadButton(const char* button, bool down, int64_t pad = 1) {
    InputEvent e;
    e.type = down ? InputEventType::ControllerButtonDown : InputEventType::ControllerButtonUp;
    e.name = button;
    e.id = pad;
    return e;
}
// The position is a fraction of the window with y pointing down, unlike mouse events, which use
// window units.
InputEvent Touch(InputEventType type, int64_t finger, float fx, float fy) {
    InputEvent e;
    e.type = type;
    e.id = finger;
    e.fx = fx;
    e.fy = fy;
    return e;
}
// For events with no name or position. The id matters for a disconnect, where it says which pad
// went away.
InputEvent Plain(InputEventType type, int64_t id = 0) {
    InputEvent e;
    e.type = type;
    e.id = id;
    return e;
}

// The state is looked up by interned name, so these helpers let the tests use plain strings.
float Axis(const InputState& in, const char* name) { return in.Axis(InternName(name)); }
bool Held(const InputState& in, const char* name) { return in.Button(InternName(name)); }
// Down and Up report a change within the current frame, while Held reports the state at this
// moment. After a quick tap both Down and Up can be true while Held is false.
bool Down(const InputState& in, const char* name) { return in.ButtonDown(InternName(name)); }
bool Up(const InputState& in, const char* name) { return in.ButtonUp(InternName(name)); }

// The mapper and input state across frames, as the desktop loop drives them.
struct Devices {
    InputMapper mapper;
    InputState input;
    // The mapper is taken by value, so each Devices has its own record of held keys, even when
    // several start from one loaded map. Window and pixel size are equal here, which makes pointer
    // units and pixels the same until a test sets another viewport.
    explicit Devices(InputMapper m) : mapper(std::move(m)) { mapper.SetViewport({1280, 720}, {1280, 720}); }
    // All events of one call fall into the same frame, in the order given.
    void Send(std::initializer_list<InputEvent> events) {
        for (const InputEvent& e : events) mapper.Handle(e, input);
    }
    // The state has to end its frame first. A wheel step is released by the mapper at the start of
    // the next frame, and that release must still be readable as Up after this call.
    void NextFrame() {  // the engine's frame ends, the next one begins
        input.EndFrame();
        mapper.BeginFrame(input);
    }
};

// The path comes from the frontend's own function, so the test follows it if the file is moved or
// renamed. The file is read anew on each call.
InputMapper Shipped() { return InputMapper::Load(app::DesktopFrontend::InputMapPath(kContentDir)); }

// The process id in the name keeps test programs that run at the same time out of each other's
// folder. The folder and its files go away with the object.
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("fps_input_map_" + std::to_string(::getpid()));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string Write(const std::string& name, const std::string& text) const {
        const fs::path p = path / name;
        // The stream is a temporary, so the file is written out and closed by the end of this
        // statement and can be loaded as soon as the path is returned. Writing to the same name
        // again replaces the old text.
        std::ofstream(p) << text;
        return p.string();
    }
};

} // namespace

TEST(InputMapper, ShippedMapDrivesTheGamesNames) {
    // One thing to check after the events of a case. The value is read only for AxisIs; the other
    // kinds need just the name.
    struct Expect {
        enum Kind { AxisIs, ButtonHeld, ButtonPressed, ButtonReleased, KeyHeld } kind;
        const char* name;
        float value = 0.0f;
    };
    struct Case {
        const char* what;
        std::vector<InputEvent> events;
        std::vector<Expect> expect;
    };
    // Axis values follow from the scales in the map. Mouse motion counts a tenth, so 10 across
    // gives 1, and 5 down gives -0.5 because y is turned round. Past the dead zone a stick is
    // stretched back over the full range: with a dead zone of 0.15, 0.575 becomes (0.575 - 0.15) /
    // 0.85 = 0.5. Sources on one axis are added and then clamped, so w and up give 1 and not 2.
    const Case cases[] = {
        {"w forward", {Key("w", true)}, {{Expect::AxisIs, "Vertical", 1}, {Expect::KeyHeld, "w"}}},
        {"s back", {Key("s", true)}, {{Expect::AxisIs, "Vertical", -1}}},
        {"w and s cancel", {Key("w", true), Key("s", true)}, {{Expect::AxisIs, "Vertical", 0}}},
        {"w and up stay at 1", {Key("w", true), Key("up", true)}, {{Expect::AxisIs, "Vertical", 1}}},
        {"a left, d right", {Key("a", true)}, {{Expect::AxisIs, "Horizontal", -1}}},
        {"d right", {Key("d", true)}, {{Expect::AxisIs, "Horizontal", 1}}},
        {"space jumps", {Key("space", true)}, {{Expect::ButtonPressed, "Jump"}, {Expect::KeyHeld, "space"}}},
        {"c crouches", {Key("c", true)}, {{Expect::ButtonHeld, "Crouch"}}},
        {"left ctrl crouches", {Key("left ctrl", true)}, {{Expect::ButtonHeld, "Crouch"}}},
        {"left shift sprints", {Key("left shift", true)}, {{Expect::ButtonHeld, "Sprint"}}},
        {"r reloads", {Key("r", true)}, {{Expect::ButtonHeld, "Reload"}}},
        {"g throws", {Key("g", true)}, {{Expect::ButtonHeld, "Grenade"}}},
        {"q next weapon", {Key("q", true)}, {{Expect::ButtonHeld, "NextWeapon"}}},
        {"escape cancels", {Key("escape", true)}, {{Expect::ButtonHeld, "Cancel"}}},
        {"return submits", {Key("return", true)}, {{Expect::ButtonHeld, "Submit"}}},
        {"an unbound key is still a key", {Key("k", true)}, {{Expect::KeyHeld, "k"}}},
        {"left click fires", {Mouse(0, true)}, {{Expect::ButtonPressed, "Fire1"}}},
        {"right click zooms", {Mouse(1, true)}, {{Expect::ButtonHeld, "Fire2"}}},
        {"mouse motion looks", {Motion(5, 5, 10, 5)}, {{Expect::AxisIs, "Mouse X", 1}, {Expect::AxisIs, "Mouse Y", -0.5f}}},
        {"motion adds up in a frame", {Motion(5, 5, 4, 0), Motion(5, 5, 6, 0)}, {{Expect::AxisIs, "Mouse X", 1}}},
        {"wheel switches weapon", {Wheel(-1)}, {{Expect::ButtonPressed, "NextWeapon"}, {Expect::AxisIs, "Mouse ScrollWheel", -0.1f}}},
        {"stick inside the dead zone", {PadAxis("leftx", 0.1f)}, {{Expect::AxisIs, "Horizontal", 0}}},
        {"stick forward (SDL's y points down)", {PadAxis("lefty", -1)}, {{Expect::AxisIs, "Vertical", 1}}},
        {"stick rescaled past the dead zone", {PadAxis("leftx", 0.575f)}, {{Expect::AxisIs, "Horizontal", 0.5f}}},
        {"right stick looks", {PadAxis("rightx", 1)}, {{Expect::AxisIs, "Mouse X", 1}}},
        {"right trigger fires", {PadAxis("righttrigger", 0.8f)}, {{Expect::ButtonHeld, "Fire1"}}},
        {"a light trigger does not", {PadAxis("righttrigger", 0.3f)}, {{Expect::ButtonReleased, "Fire1"}}},
        {"pad a jumps", {PadButton("a", true)}, {{Expect::ButtonPressed, "Jump"}}},
        {"two pads add up and clamp", {PadAxis("leftx", 1, 1), PadAxis("leftx", 1, 2)}, {{Expect::AxisIs, "Horizontal", 1}}},
        {"a key and the stick add up", {Key("d", true), PadAxis("leftx", -1)}, {{Expect::AxisIs, "Horizontal", 0}}},
    };
    // The file is loaded once, and each case gets a fresh copy, so no key stays down from one case
    // to the next.
    const InputMapper shipped = Shipped();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Devices d(shipped);
        // All events are handled before anything is checked and no frame ends in between, which is
        // what lets two motions add up.
        for (const InputEvent& e : c.events) d.mapper.Handle(e, d.input);
        for (const Expect& x : c.expect) {
            switch (x.kind) {
            // Results such as 10 x 0.1 are rarely exact in floating point, so axes are compared
            // with a small tolerance.
            case Expect::AxisIs: EXPECT_NEAR(Axis(d.input, x.name), x.value, 1e-5) << x.name; break;
            case Expect::ButtonHeld: EXPECT_TRUE(Held(d.input, x.name)) << x.name; break;
            // This asks only that the button is not held. It does not ask for an Up in this frame,
            // since a light trigger never pressed it.
            case Expect::ButtonReleased: EXPECT_FALSE(Held(d.input, x.name)) << x.name; break;
            // A fresh press has to show both as held and as having gone down in this frame.
            case Expect::ButtonPressed:
                EXPECT_TRUE(Held(d.input, x.name)) << x.name;
                EXPECT_TRUE(Down(d.input, x.name)) << x.name;
                break;
            case Expect::KeyHeld: EXPECT_TRUE(d.input.Key(InternName(x.name))) << x.name; break;
            }
        }
    }
}

// One set of devices is carried through the whole test, so the order of the steps matters: what a
// step leaves held is still held in the next.
TEST(InputMapper, PressesAndReleasesAcrossFrames) {
    Devices d(Shipped());

    // A tap inside one frame is still seen as pressed and released in that frame.
    d.Send({Key("space", true), Key("space", false)});
    EXPECT_TRUE(Down(d.input, "Jump"));
    EXPECT_TRUE(Up(d.input, "Jump"));
    EXPECT_FALSE(Held(d.input, "Jump"));
    d.NextFrame();

    // Auto-repeat does not press again; two keys on one button hold it until both are up.
    d.Send({Key("c", true)});
    // The frame must end here so that the Down of the first press is gone. Otherwise the check
    // after the repeat would see the old press.
    d.NextFrame();
    // The third argument marks the event as auto-repeat. Neither the repeat nor the second key may
    // count as a new press, because the button is already held.
    d.Send({Key("c", true, true), Key("left ctrl", true)});
    EXPECT_FALSE(Down(d.input, "Crouch"));
    d.Send({Key("c", false)});
    // The left ctrl key is still down, so letting go of c changes nothing for the button.
    EXPECT_TRUE(Held(d.input, "Crouch"));
    EXPECT_FALSE(Up(d.input, "Crouch"));
    d.Send({Key("left ctrl", false)});
    EXPECT_TRUE(Up(d.input, "Crouch"));

    // Mouse look and the wheel last one frame.
    d.Send({Motion(10, 10, 20, 0), Wheel(1)});
    // 20 x 0.1 = 2, so mouse look is not clamped to 1 as keys and sticks are.
    EXPECT_NEAR(Axis(d.input, "Mouse X"), 2.0f, 1e-5);
    EXPECT_TRUE(Held(d.input, "NextWeapon"));
    // This is the raw wheel step, without the scale of 0.1 that the axis applies.
    EXPECT_FLOAT_EQ(d.input.wheel(), 1.0f);
    d.NextFrame();
    EXPECT_EQ(Axis(d.input, "Mouse X"), 0.0f);
    EXPECT_EQ(Axis(d.input, "Mouse ScrollWheel"), 0.0f);
    EXPECT_FALSE(Held(d.input, "NextWeapon"));
    // A wheel step has no release event of its own, so the mapper lets the button go when the next
    // frame begins, and the game sees Up in that frame.
    EXPECT_TRUE(Up(d.input, "NextWeapon"));
    // ...but q held through a wheel step keeps the button held.
    d.Send({Key("q", true), Wheel(1)});
    // The new frame takes back the wheel's share of the button, and q alone must be enough to hold
    // it.
    d.NextFrame();
    EXPECT_TRUE(Held(d.input, "NextWeapon"));

    // Losing the focus lets go of everything, keys included.
    d.Send({Key("w", true), Mouse(0, true), PadButton("a", true)});
    // At this point q is still down from the step above, so the release has to cover keys pressed
    // in earlier frames as well as those just sent.
    d.Send({Plain(InputEventType::FocusLost)});
    EXPECT_EQ(Axis(d.input, "Vertical"), 0.0f);
    EXPECT_FALSE(Held(d.input, "Fire1"));
    EXPECT_FALSE(Held(d.input, "Jump"));
    EXPECT_FALSE(Held(d.input, "NextWeapon"));
    EXPECT_FALSE(d.input.Key(InternName("w")));
    EXPECT_FALSE(d.input.PointerButton(0));
    EXPECT_FALSE(d.input.anyKey());

    // A controller that goes away lets go of what it held.
    d.Send({PadButton("a", true, 7), PadAxis("leftx", 1, 7)});
    // Everything was let go just before, so this press can only come from pad 7.
    EXPECT_TRUE(Held(d.input, "Jump"));
    // The id picks the pad. Both its button and its stick have to fall back, although no release
    // or centring event was sent for either.
    d.Send({Plain(InputEventType::ControllerDisconnected, 7)});
    EXPECT_FALSE(Held(d.input, "Jump"));
    EXPECT_EQ(Axis(d.input, "Horizontal"), 0.0f);
}

TEST(InputMapper, ScriptedValuesAreNotOverwrittenByIdleDevices) {
    Devices d(Shipped());
    // These two values are set straight on the state, as a script would do it, with no device
    // behind them.
    d.input.SetAxis(InternName("Horizontal"), 0.5f);
    d.input.SetButton(InternName("Jump"), true);
    // These events reach Vertical and Mouse X only. The mapper must not write out names whose
    // sources did not change, or it would reset the two values above to 0.
    d.Send({Key("w", true), Motion(1, 1, 3, 0), PadAxis("lefty", -0.5f), Key("w", false)});
    // The start of a new frame clears mouse motion and must leave the scripted names alone too.
    d.NextFrame();
    EXPECT_EQ(Axis(d.input, "Horizontal"), 0.5f);
    EXPECT_TRUE(Held(d.input, "Jump"));
    // Once a device moves the name itself, the device wins.
    d.Send({Key("d", true), Key("d", false)});
    // Pressing and releasing d makes the mapper write the axis, and it ends at 0. The scripted 0.5
    // does not come back.
    EXPECT_EQ(Axis(d.input, "Horizontal"), 0.0f);
}

TEST(InputMapper, PointerFromMouseAndFirstFinger) {
    Devices d(Shipped());
    // A high-density window: 640x360 window units over 1280x720 pixels, y flipped.
    d.mapper.SetViewport({640, 360}, {1280, 720});
    d.Send({Motion(100, 60, 0, 0)});
    // Two pixels to a window unit: x is 100 x 2 = 200, and y is 720 - 60 x 2 = 600.
    EXPECT_EQ(d.input.pointer(), glm::vec2(200, 600));
    d.Send({Mouse(0, true, 10, 350)});
    // A click moves the pointer as well: 10 x 2 = 20 across and 720 - 350 x 2 = 20 up.
    EXPECT_EQ(d.input.pointer(), glm::vec2(20, 20));
    EXPECT_TRUE(d.input.PointerButtonDown(0));
    d.Send({Mouse(0, false, 10, 350)});
    d.NextFrame();

    // Mouse events SDL makes up from a touch are left to the finger itself.
    InputEvent synthetic = Mouse(0, true, 600, 10);
    // Without this mark the event would count as a real click, pressing the pointer button and
    // Fire1.
    synthetic.fromTouch = true;
    d.Send({synthetic});
    EXPECT_FALSE(d.input.PointerButton(0));
    EXPECT_FALSE(Held(d.input, "Fire1"));

    d.Send({Touch(InputEventType::TouchDown, 5, 0.25f, 0.25f)});
    // Fractions are taken of the pixel size: 0.25 x 1280 = 320, and 720 - 0.25 x 720 = 540.
    EXPECT_EQ(d.input.pointer(), glm::vec2(320, 540));
    EXPECT_TRUE(d.input.PointerButton(0));
    // A second finger neither moves nor lifts the pointer.
    d.Send({Touch(InputEventType::TouchDown, 6, 0.9f, 0.9f), Touch(InputEventType::TouchUp, 6, 0.9f, 0.9f)});
    EXPECT_EQ(d.input.pointer(), glm::vec2(320, 540));
    EXPECT_TRUE(d.input.PointerButton(0));
    d.Send({Touch(InputEventType::TouchMove, 5, 0.5f, 0.5f), Touch(InputEventType::TouchUp, 5, 0.5f, 0.5f)});
    // The pointer stays where the finger was last seen; lifting the finger releases the button but
    // does not move it.
    EXPECT_EQ(d.input.pointer(), glm::vec2(640, 360));
    EXPECT_FALSE(d.input.PointerButton(0));
    // With the first finger up, the next one takes over.
    d.Send({Touch(InputEventType::TouchDown, 6, 0.0f, 1.0f)});
    // The bottom left corner of the window is (0, 1) for a finger and (0, 0) for the pointer.
    EXPECT_EQ(d.input.pointer(), glm::vec2(0, 0));
}

// The toggle acts on the press, not on the release. The lock goes on, stays on through the repeat,
// goes off with the next real press, comes on again and is then taken off by escape.
TEST(InputMapper, PointerLockKeys) {
    Devices d(Shipped());
    EXPECT_FALSE(d.mapper.pointerLocked());
    d.Send({Key("f1", true), Key("f1", false)});
    EXPECT_TRUE(d.mapper.pointerLocked());
    d.Send({Key("f1", true, true)});  // auto-repeat is not another toggle
    EXPECT_TRUE(d.mapper.pointerLocked());
    // The key has to go up first, so that the second event is a new press.
    d.Send({Key("f1", false), Key("f1", true)});
    EXPECT_FALSE(d.mapper.pointerLocked());
    d.Send({Key("f1", false), Key("f1", true), Key("escape", true)});
    EXPECT_FALSE(d.mapper.pointerLocked());
    EXPECT_TRUE(Held(d.input, "Cancel")) << "escape still cancels";
}

TEST(InputMapper, BuiltInControlsMatchTheShippedFile) {
    // The window falls back to the built-in controls when a content folder has no map.
    const InputMapper builtIn;
    const InputMapper shipped = Shipped();
    // The names must match before the values are compared, since the loops below go only through
    // the names of the shipped map.
    EXPECT_EQ(builtIn.ButtonNames(), shipped.ButtonNames());
    EXPECT_EQ(builtIn.AxisNames(), shipped.AxisNames());
    Devices a(builtIn), b(shipped);
    // The keys are never let go, so all ten are down together when the results are compared. Only
    // keys are sent, so mouse and pad bindings are compared here by the names of their buttons and
    // axes alone.
    for (const char* key : {"w", "a", "space", "left shift", "c", "r", "g", "q", "escape", "return"}) {
        a.Send({Key(key, true)});
        b.Send({Key(key, true)});
    }
    for (const std::string& name : shipped.ButtonNames()) EXPECT_EQ(Held(a.input, name.c_str()), Held(b.input, name.c_str())) << name;
    for (const std::string& name : shipped.AxisNames()) EXPECT_EQ(Axis(a.input, name.c_str()), Axis(b.input, name.c_str())) << name;
}

TEST(InputMapper, RebindingThroughTheFile) {
    TempDir dir;
    // A name listed in the file gets just the sources given there and keeps none of the usual
    // ones, so space no longer jumps. An empty list is a valid way to leave an action without a
    // key, as for the lock's release.
    const std::string file = dir.Write("input_map.json", R"({
        "deadZone": 0.5,
        "pointerLock": { "toggle": ["tab"], "release": [] },
        "buttons": { "Jump": { "keys": ["J", "Left Alt"] }, "Fire1": { "mouse": ["middle"], "pad": ["rightshoulder"] } },
        "axes": { "Vertical": { "keys": { "i": 0.5, "k": -1 } }, "Horizontal": { "pad": { "rightx": 2 } } }
    })");
    Devices d(InputMapper::Load(file));
    d.Send({Key("space", true), Key("w", true), Mouse(0, true)});
    EXPECT_FALSE(Held(d.input, "Jump"));
    EXPECT_EQ(Axis(d.input, "Vertical"), 0.0f);
    EXPECT_FALSE(Held(d.input, "Fire1"));
    EXPECT_TRUE(d.input.Key(InternName("space"))) << "keys still report themselves";

    d.Send({Key("j", true), Key("i", true), Mouse(2, true)});
    EXPECT_TRUE(Held(d.input, "Jump")) << "names are matched without regard to case";
    // The number beside a key is its share of the axis, so i pushes Vertical only halfway.
    EXPECT_FLOAT_EQ(Axis(d.input, "Vertical"), 0.5f);
    EXPECT_TRUE(Held(d.input, "Fire1"));
    // With j up, the second key of the list must hold Jump on its own.
    d.Send({Key("j", false), Key("left alt", true)});
    EXPECT_TRUE(Held(d.input, "Jump"));

    // 0.4 lies below the file's dead zone of 0.5, although it would be past the shipped one.
    d.Send({PadAxis("rightx", 0.4f)});
    EXPECT_EQ(Axis(d.input, "Horizontal"), 0.0f) << "inside the wider dead zone";
    // The value is rescaled before the factor applies: (0.75 - 0.5) / 0.5 = 0.5, times 2 is 1.
    d.Send({PadAxis("rightx", 0.75f)});
    EXPECT_FLOAT_EQ(Axis(d.input, "Horizontal"), 1.0f) << "scaled by 2, then clamped";

    d.Send({Key("escape", true)});
    EXPECT_FALSE(d.mapper.pointerLocked());
    d.Send({Key("tab", true)});
    EXPECT_TRUE(d.mapper.pointerLocked());
    // Escape is still down from above, so it is let go first to make this a new press and not a
    // second event for a held key.
    d.Send({Key("escape", false), Key("escape", true)});
    EXPECT_TRUE(d.mapper.pointerLocked()) << "no release key any more";
}

// Each message must name the file, then the place in the document as a path of keys and array
// indices, then what was expected there. A person fixing a map works from that text, so its
// wording is part of what is tested.
TEST(InputMapper, BadFilesNameTheFileThePathAndTheExpectation) {
    struct Case {
        const char* json;
        const char* expected;  // after "FILE: "
    };
    // Key names ignore case, but controller buttons do not, so "A" is refused where "a" is right.
    // The limits follow from use: a dead zone of 1 would leave no range to stretch a stick over,
    // and a threshold of 0 would be met by a trigger at rest. Broken JSON has no path to point to,
    // so its message gives a line number.
    const Case cases[] = {
        {"[1, 2]", "/: expected an object with buttons and axes"},
        {R"({"buttons": {"Jump": {"keys": ["spacebar"]}}})", "/buttons/Jump/keys/0: unknown key name \"spacebar\""},
        {R"({"buttons": {"Jump": {"keys": "space"}}})", "/buttons/Jump/keys: expected an array of key names"},
        {R"({"buttons": {"Jump": {"keys": [32]}}})", "/buttons/Jump/keys/0: expected a key name"},
        {R"({"buttons": {"Fire1": {"mouse": ["thumb"]}}})", "/buttons/Fire1/mouse/0: unknown mouse button \"thumb\""},
        {R"({"buttons": {"Jump": {"pad": ["A"]}}})", "/buttons/Jump/pad/0: unknown controller button \"A\""},
        {R"({"buttons": {"Fire1": {"padAxes": ["trigger"]}}})", "/buttons/Fire1/padAxes/0: unknown controller axis \"trigger\""},
        {R"({"buttons": {"NextWeapon": {"wheel": ["left"]}}})", "/buttons/NextWeapon/wheel/0: unknown wheel direction \"left\""},
        {R"({"buttons": {"Jump": {"joystick": ["a"]}}})",
         "/buttons/Jump/joystick: unknown input source (expected keys, mouse, wheel, pad or padAxes)"},
        {R"({"buttons": {"Jump": ["space"]}})", "/buttons/Jump: expected an object with keys, mouse, wheel, pad or padAxes"},
        {R"({"axes": {"Vertical": {"keys": {"w": "up"}}}})", "/axes/Vertical/keys/w: expected a number"},
        {R"({"axes": {"Vertical": {"keys": ["w"]}}})", "/axes/Vertical/keys: expected an object of key names and scales"},
        {R"({"axes": {"Mouse X": {"mouse": {"z": 0.1}}}})", "/axes/Mouse X/mouse/z: unknown mouse direction \"z\""},
        {R"({"axes": {"Vertical": {"pad": {"leftz": 1}}}})", "/axes/Vertical/pad/leftz: unknown controller axis \"leftz\""},
        {R"({"axes": {"Mouse ScrollWheel": {"wheel": true}}})", "/axes/Mouse ScrollWheel/wheel: expected a number (the wheel's scale)"},
        {R"({"axes": {"Vertical": {"buttons": {}}}})", "/axes/Vertical/buttons: unknown input source (expected keys, mouse, wheel or pad)"},
        {R"({"deadZone": 1.5})", "/deadZone: expected a number from 0 to 0.99"},
        {R"({"triggerThreshold": 0})", "/triggerThreshold: expected a number from 0.01 to 1"},
        {R"({"pointerLock": {"toggle": ["f1x"]}})", "/pointerLock/toggle/0: unknown key name \"f1x\""},
        {R"({"pointerLock": {"hold": ["f1"]}})", "/pointerLock/hold: unknown key (expected toggle or release)"},
        {R"({"sensitivity": 2})", "/sensitivity: unknown key (expected deadZone, triggerThreshold, pointerLock, buttons or axes)"},
        {"{\"buttons\": {\n  \"Jump\": ", "malformed JSON at line 2"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // The same file is overwritten for each case, so the path in the message is the same
        // throughout.
        const std::string file = dir.Write("bad_map.json", c.json);
        try {
            InputMapper::Load(file);
            // Reached only when nothing was thrown. The failure is recorded without ending the
            // test, so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const engine::ContentError& e) {
            // Searching backwards from position 0 can match only at the very start, so this checks
            // a prefix. Anything after it, such as further detail on malformed JSON, is left open.
            EXPECT_EQ(std::string(e.what()).rfind(file + ": " + c.expected, 0), 0u) << e.what();
        }
    }
    try {
        // This file was never written, so the error comes from opening it and not from its
        // contents.
        InputMapper::Load((dir.path / "missing.json").string());
        ADD_FAILURE() << "loaded a missing file";
    } catch (const engine::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.json: cannot be read"), std::string::npos) << e.what();
    }
}
