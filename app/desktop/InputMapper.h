#pragma once
// Maps the desktop's device events (keys, mouse, wheel, game controllers,
// touch) onto the engine's named axes and buttons, as described by
// content/data/input_map.json, so controls are rebound by editing that file:
//
//   {
//     "deadZone": 0.15,              stick values closer to 0 than this count as 0
//     "triggerThreshold": 0.5,       pad axes bound to buttons press from here
//     "pointerLock": { "toggle": ["f1"], "release": ["escape"] },
//     "buttons": { "Jump": { "keys": ["space"], "mouse": ["left"], "wheel": ["up"],
//                            "pad": ["a"], "padAxes": ["righttrigger"] } },
//     "axes": { "Vertical": { "keys": { "w": 1, "s": -1 }, "pad": { "lefty": -1 },
//                             "mouse": { "y": -0.1 }, "wheel": 0.1 } }
//   }
//
// Key names are the lowercase names the window reports ("w", "space",
// "left shift"); mouse buttons are "left", "right", "middle", "x1", "x2";
// controller buttons and axes use SDL's names ("a", "start", "leftx", ...).
// An axis is clamp(held keys + sticks, -1, 1) plus this frame's mouse motion
// and wheel times their scales. A wheel bound to a button presses it for one
// frame. Every key also drives the engine key of its own name, the mouse drives
// the pointer (bottom-left origin, drawable pixels) and its buttons 0..2, and
// the first finger on a touch screen drives the pointer and button 0.
//
// The mapper only writes a name when its own value for it changes, so a
// script driving the same names is not overwritten every frame.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/platform/InputEvent.h"
#include "engine/registry/MethodArg.h"

namespace engine {
class InputState;
}

namespace app {

class InputMapper {
public:
    // The built-in controls (the same as the shipped content/data/input_map.json).
    InputMapper();

    // Reads a mapping file. Bad files throw engine::ContentError naming the file,
    // the JSON path and what was expected.
    static InputMapper Load(const std::string& path);
    // The same from a parsed document; `file` names it in errors.
    static InputMapper FromJson(const nlohmann::json& doc, const std::string& file);

    // Window size (mouse coordinates) and drawable size (pointer pixels).
    void SetViewport(glm::ivec2 windowSize, glm::ivec2 drawableSize);
    // Ends the one-frame inputs of the previous frame (mouse motion, wheel), before
    // this frame's events are handled.
    void BeginFrame(engine::InputState& input);
    void Handle(const engine::InputEvent& event, engine::InputState& input);
    // Releases everything held (the window lost the focus).
    void ReleaseAll(engine::InputState& input);

    // Pointer lock for mouse look, toggled and released by the pointerLock keys.
    bool pointerLocked() const { return pointerLocked_; }
    void SetPointerLocked(bool locked) { pointerLocked_ = locked; }

    // Names this map drives (for checks and diagnostics).
    std::vector<std::string> ButtonNames() const;
    std::vector<std::string> AxisNames() const;

private:
    struct NoBindings {};
    explicit InputMapper(NoBindings) {}

    static constexpr int kMouseButtons = 5;
    enum Wheel { kWheelUp = 0, kWheelDown = 1 };

    struct ButtonMap {
        engine::NameId name = 0;
        std::vector<std::string> keys;
        std::vector<int> mouse;
        std::vector<int> wheel;  // Wheel values
        std::vector<std::string> pad;
        std::vector<std::string> padAxes;
        bool written = false;  // last value this mapper wrote
    };
    struct AxisMap {
        engine::NameId name = 0;
        std::vector<std::pair<std::string, float>> keys;
        std::vector<std::pair<std::string, float>> pad;
        float mouseX = 0.0f, mouseY = 0.0f, wheel = 0.0f;
        float written = 0.0f;
    };
    struct Pad {
        std::unordered_set<std::string> buttons;
        std::unordered_map<std::string, float> axes;  // raw values
    };
    // What a device input feeds, indexed by its name.
    struct Targets {
        std::vector<int> buttons;
        std::vector<int> axes;
    };

    void Index();
    void UpdateButton(int index, engine::InputState& input);
    void UpdateAxis(int index, engine::InputState& input);
    void Update(const Targets& targets, engine::InputState& input);
    void UpdateAll(engine::InputState& input);
    bool PadButtonHeld(const std::string& name) const;
    float PadAxisValue(const std::string& name, float scale) const;
    bool PadAxisPressed(const std::string& name) const;
    glm::vec2 ToPointer(float windowX, float windowY) const;
    void SetKey(const std::string& name, bool down, engine::InputState& input);

    float deadZone_ = 0.15f;
    float triggerThreshold_ = 0.5f;
    std::unordered_set<std::string> lockToggle_;
    std::unordered_set<std::string> lockRelease_;
    std::vector<ButtonMap> buttons_;
    std::vector<AxisMap> axes_;

    std::unordered_map<std::string, Targets> byKey_;
    std::unordered_map<std::string, Targets> byPadButton_;
    std::unordered_map<std::string, Targets> byPadAxis_;
    std::array<Targets, kMouseButtons> byMouse_;
    Targets byWheel_;
    Targets byMotion_;
    Targets byAnyPad_;

    // Device state.
    std::unordered_set<std::string> heldKeys_;
    std::array<bool, kMouseButtons> mouseHeld_{};
    std::array<bool, 2> wheelPulse_{};
    glm::vec2 motion_{0.0f};
    float wheelFrame_ = 0.0f;
    std::unordered_map<int64_t, Pad> pads_;
    bool touching_ = false;
    int64_t finger_ = 0;
    bool pointerLocked_ = false;
    glm::vec2 windowSize_{1.0f};
    glm::vec2 drawableSize_{1.0f};
};

} // namespace app
