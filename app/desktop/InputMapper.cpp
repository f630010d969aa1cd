/*
 * Turns raw device events into the named buttons and axes the game reads, as laid down by a JSON
 * map. FromJson checks the document and fills the lists of buttons and axes; Index then builds the
 * reverse tables that lead from a key, mouse button or pad input to the targets it can change.
 * Handle stores the new device state and recomputes just those targets, each from all of its
 * sources, and writes to InputState only on a change. BeginFrame has to run before a frame's
 * events, because wheel and mouse motion last one frame, and SetViewport has to know the current
 * sizes before positions are converted.
 */
#include "app/desktop/InputMapper.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/content/ContentLibrary.h"
#include "engine/input/InputState.h"
#include "engine/registry/ContentError.h"
#include "engine/registry/JsonPath.h"

namespace app {

using engine::ContentError;
using engine::InputEvent;
using engine::InputEventType;
using engine::InputState;
using engine::JsonPath;
using nlohmann::json;

namespace {

// Read by the same parser as a map file, so a misspelt name in here makes the default constructor
// throw. One source may serve several targets, as the left mouse button does for Fire1 and Fire.
// The vertical stick and mouse scales are negative because SDL counts downwards as positive.
const char* const kDefaultMap = R"({
  "deadZone": 0.15,
  "triggerThreshold": 0.5,
  "pointerLock": { "toggle": ["f1"], "release": ["escape"] },
  "buttons": {
    "Fire1":      { "mouse": ["left"], "padAxes": ["righttrigger"] },
    "Fire2":      { "mouse": ["right"], "padAxes": ["lefttrigger"] },
    "Jump":       { "keys": ["space"], "pad": ["a"] },
    "Crouch":     { "keys": ["c", "left ctrl"], "pad": ["b"] },
    "Sprint":     { "keys": ["left shift"], "pad": ["leftstick"] },
    "Reload":     { "keys": ["r"], "pad": ["x"] },
    "Grenade":    { "keys": ["g"], "pad": ["rightshoulder"] },
    "NextWeapon": { "keys": ["q"], "wheel": ["up", "down"], "pad": ["y"] },
    "Cancel":     { "keys": ["escape"], "pad": ["back"] },
    "Submit":     { "keys": ["return"], "pad": ["start"] },
    "Fire":       { "mouse": ["left"], "padAxes": ["righttrigger"] },
    "Zoom":       { "mouse": ["right"] },
    "Select Next Weapon": { "keys": ["q"], "wheel": ["up", "down"], "pad": ["y"] },
    "Fire Mode":  { "keys": ["v"], "pad": ["dpup"] },
    "Prone":      { "keys": ["z"], "pad": ["dpdown"] }
  },
  "axes": {
    "Horizontal": { "keys": { "d": 1, "right": 1, "a": -1, "left": -1 }, "pad": { "leftx": 1 } },
    "Vertical":   { "keys": { "w": 1, "up": 1, "s": -1, "down": -1 }, "pad": { "lefty": -1 } },
    "Mouse X":    { "mouse": { "x": 0.1 }, "pad": { "rightx": 1 } },
    "Mouse Y":    { "mouse": { "y": -0.1 }, "pad": { "righty": -1 } },
    "Mouse ScrollWheel": { "wheel": 0.1 },
    "Mouse Scroll Wheel": { "wheel": 0.1 },
    "Xbox L Trigger": { "pad": { "lefttrigger": 1 } }
  }
})";

// Changes ASCII letters only, so the bytes of a UTF-8 character pass through intact and the locale
// plays no part.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Derives the expected length from the lead byte and compares it with the real one. "é" is the
// bytes 0xC3 0xA9: the lead gives 2, which matches. A string starting with a continuation byte
// (0x80 to 0xBF) gets 0, which matches no non-empty string.
bool SingleUtf8Character(const std::string& s) {
    if (s.empty()) return false;
    const auto lead = static_cast<unsigned char>(s[0]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    return length == s.size();
}

// The names the window reports: a printable key is its character, any other key
// SDL's scancode name, both lowercase.
bool KnownKey(const std::string& name) {
    // SDL compares scancode names without regard to case, so lowercase names are found as well.
    return SingleUtf8Character(name) || SDL_GetScancodeFromName(name.c_str()) != SDL_SCANCODE_UNKNOWN;
}

bool KnownPadButton(const std::string& name) {
    const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
    const char* canonical = b == SDL_CONTROLLER_BUTTON_INVALID ? nullptr : SDL_GameControllerGetStringForButton(b);
    // SDL's lookup ignores case, but the tables built by Index are searched by exact name.
    // Accepting "LeftStick" would produce a binding that no event finds, so only SDL's own
    // spelling passes.
    return canonical && name == canonical;
}

bool KnownPadAxis(const std::string& name) {
    const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
    const char* canonical = a == SDL_CONTROLLER_AXIS_INVALID ? nullptr : SDL_GameControllerGetStringForAxis(a);
    // As for pad buttons, the exact spelling is required. The comparison also turns down signed
    // forms such as "+leftx", which SDL's lookup accepts.
    return canonical && name == canonical;
}

// The result indexes mouseHeld_ and byMouse_, which Handle indexes with the button number of the
// event, so this order has to match the numbering of the events.
int MouseButtonIndex(const std::string& name) {
    static const char* const names[] = {"left", "right", "middle", "x1", "x2"};
    for (int i = 0; i < 5; ++i)
        if (name == names[i]) return i;
    return -1;
}

bool KnownMouseButton(const std::string& name) { return MouseButtonIndex(name) >= 0; }
bool KnownWheelDirection(const std::string& name) { return name == "up" || name == "down"; }
bool KnownMouseDirection(const std::string& name) { return name == "x" || name == "y"; }

// Reads one mapping document, failing with the file and the JSON path.
class Reader {
public:
    explicit Reader(const std::string& file) : file_(file) {}

    // Does not return, so the checks below can go straight on to use the value they have just
    // tested.
    [[noreturn]] void Fail(const JsonPath& at, const std::string& what) const {
        throw ContentError(file_ + ": " + at.ToPointer() + ": " + what);
    }

    void ExpectObject(const json& j, const JsonPath& at, const char* what) const {
        if (!j.is_object()) Fail(at, std::string("expected ") + what);
    }

    // Both ends of the range are allowed. The test is made on the double, before narrowing to
    // float.
    float Number(const json& j, const JsonPath& at, float min, float max, const char* what) const {
        if (!j.is_number()) Fail(at, std::string("expected ") + what);
        const double v = j.get<double>();
        if (!std::isfinite(v) || v < min || v > max) Fail(at, std::string("expected ") + what);
        return static_cast<float>(v);
    }

    // An array of names, each checked by `known`; `what` says what a name is.
    template <class Known>
    std::vector<std::string> Names(const json& j, const JsonPath& at, const char* what, const char* plural, Known known,
                                   bool lower) const {
        if (!j.is_array()) Fail(at, std::string("expected an array of ") + plural);
        std::vector<std::string> out;
        for (size_t i = 0; i < j.size(); ++i) {
            const JsonPath item = at.Child(static_cast<int>(i));
            if (!j[i].is_string()) Fail(item, std::string("expected a ") + what);
            std::string name = j[i].get<std::string>();
            if (lower) name = Lower(name);
            // The message quotes the name as written in the file, not its lowercase form, so that
            // it can be searched for.
            if (!known(name)) Fail(item, "unknown " + std::string(what) + " \"" + j[i].get<std::string>() + "\"");
            out.push_back(std::move(name));
        }
        return out;
    }

    // An object of name -> scale, each name checked by `known`.
    template <class Known>
    std::vector<std::pair<std::string, float>> Scales(const json& j, const JsonPath& at, const char* what,
                                                      const char* plural, Known known, bool lower) const {
        if (!j.is_object()) Fail(at, std::string("expected an object of ") + plural + " and scales");
        std::vector<std::pair<std::string, float>> out;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const JsonPath item = at.Child(it.key());
            const std::string name = lower ? Lower(it.key()) : it.key();
            if (!known(name)) Fail(item, "unknown " + std::string(what) + " \"" + it.key() + "\"");
            out.emplace_back(name, Number(it.value(), item, -1e6f, 1e6f, "a number"));
        }
        return out;
    }

private:
    // A reference, so the reader must not outlive the string it was made with.
    const std::string& file_;
};

constexpr const char* kButtonSources = "keys, mouse, wheel, pad or padAxes";
constexpr const char* kAxisSources = "keys, mouse, wheel or pad";

} // namespace

InputMapper::InputMapper() { *this = FromJson(json::parse(kDefaultMap), "built-in controls"); }

InputMapper InputMapper::Load(const std::string& path) {
    return FromJson(engine::ContentLibrary::ParseFile(path), path);
}

// Builds a complete mapper or throws; a caller does not get a half-read one. Nothing here merges
// the built-in controls into those of a file. Unknown keys fail at each level, so a typing error
// is reported and not silently ignored.
InputMapper InputMapper::FromJson(const json& doc, const std::string& file) {
    // The default constructor itself calls FromJson, so starting from it here would recurse
    // without end.
    InputMapper m{NoBindings{}};
    Reader r(file);
    const JsonPath root;
    r.ExpectObject(doc, root, "an object with buttons and axes");
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        const JsonPath at = root.Child(key);
        if (key == "deadZone") {
            // The limit of 0.99 keeps 1 - deadZone_ above zero, by which PadAxisValue divides.
            m.deadZone_ = r.Number(v, at, 0.0f, 0.99f, "a number from 0 to 0.99");
        } else if (key == "triggerThreshold") {
            // The threshold cannot be 0, because PadAxisPressed tests with >= and a trigger at
            // rest, at 0, would then count as pressed.
            m.triggerThreshold_ = r.Number(v, at, 0.01f, 1.0f, "a number from 0.01 to 1");
        } else if (key == "pointerLock") {
            r.ExpectObject(v, at, "an object with toggle and release key lists");
            for (auto p = v.begin(); p != v.end(); ++p) {
                const JsonPath pat = at.Child(p.key());
                if (p.key() != "toggle" && p.key() != "release") r.Fail(pat, "unknown key (expected toggle or release)");
                const std::vector<std::string> names = r.Names(p.value(), pat, "key name", "key names", KnownKey, true);
                // A list in the document replaces what the set held before, so an empty array
                // leaves no key for that action.
                std::unordered_set<std::string>& keys = p.key() == "toggle" ? m.lockToggle_ : m.lockRelease_;
                keys.clear();
                keys.insert(names.begin(), names.end());
            }
        } else if (key == "buttons") {
            r.ExpectObject(v, at, "an object of button names");
            for (auto b = v.begin(); b != v.end(); ++b) {
                const JsonPath bat = at.Child(b.key());
                if (b.key().empty()) r.Fail(bat, "button names cannot be empty");
                r.ExpectObject(b.value(), bat, (std::string("an object with ") + kButtonSources).c_str());
                ButtonMap map;
                map.name = engine::InternName(b.key());
                for (auto s = b.value().begin(); s != b.value().end(); ++s) {
                    const JsonPath sat = bat.Child(s.key());
                    const std::string& source = s.key();
                    if (source == "keys") {
                        map.keys = r.Names(s.value(), sat, "key name", "key names", KnownKey, true);
                    } else if (source == "mouse") {
                        for (const std::string& n :
                             r.Names(s.value(), sat, "mouse button", "mouse buttons", KnownMouseButton, false))
                            map.mouse.push_back(MouseButtonIndex(n));
                    } else if (source == "wheel") {
                        // Directions are stored as indexes into wheelPulse_, where UpdateButton
                        // looks them up.
                        for (const std::string& n :
                             r.Names(s.value(), sat, "wheel direction", "wheel directions", KnownWheelDirection, false))
                            map.wheel.push_back(n == "up" ? kWheelUp : kWheelDown);
                    } else if (source == "pad") {
                        map.pad = r.Names(s.value(), sat, "controller button", "controller buttons", KnownPadButton, false);
                    } else if (source == "padAxes") {
                        map.padAxes = r.Names(s.value(), sat, "controller axis", "controller axes", KnownPadAxis, false);
                    } else {
                        r.Fail(sat, std::string("unknown input source (expected ") + kButtonSources + ")");
                    }
                }
                m.buttons_.push_back(std::move(map));
            }
        } else if (key == "axes") {
            r.ExpectObject(v, at, "an object of axis names");
            for (auto a = v.begin(); a != v.end(); ++a) {
                const JsonPath aat = at.Child(a.key());
                if (a.key().empty()) r.Fail(aat, "axis names cannot be empty");
                r.ExpectObject(a.value(), aat, (std::string("an object with ") + kAxisSources).c_str());
                AxisMap map;
                map.name = engine::InternName(a.key());
                for (auto s = a.value().begin(); s != a.value().end(); ++s) {
                    const JsonPath sat = aat.Child(s.key());
                    const std::string& source = s.key();
                    if (source == "keys") {
                        map.keys = r.Scales(s.value(), sat, "key name", "key names", KnownKey, true);
                    } else if (source == "pad") {
                        map.pad = r.Scales(s.value(), sat, "controller axis", "controller axes", KnownPadAxis, false);
                    } else if (source == "mouse") {
                        // Each direction has its own scale; both feed the same axis in UpdateAxis.
                        for (const auto& [direction, scale] :
                             r.Scales(s.value(), sat, "mouse direction", "mouse directions", KnownMouseDirection, false))
                            (direction == "x" ? map.mouseX : map.mouseY) = scale;
                    } else if (source == "wheel") {
                        map.wheel = r.Number(s.value(), sat, -1e6f, 1e6f, "a number (the wheel's scale)");
                    } else {
                        r.Fail(sat, std::string("unknown input source (expected ") + kAxisSources + ")");
                    }
                }
                m.axes_.push_back(std::move(map));
            }
        } else {
            r.Fail(at, "unknown key (expected deadZone, triggerThreshold, pointerLock, buttons or axes)");
        }
    }
    // Comes last because the tables hold positions in buttons_ and axes_, and both lists are
    // complete only now.
    m.Index();
    return m;
}

// Rebuilds the tables from scratch, so calling it again does not add entries twice. In the
// built-in map the key "q" leads to both NextWeapon and Select Next Weapon, and a single event
// then updates the two.
void InputMapper::Index() {
    byKey_.clear();
    byPadButton_.clear();
    byPadAxis_.clear();
    for (Targets& t : byMouse_) t = {};
    byWheel_ = byMotion_ = byAnyPad_ = {};
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
        const ButtonMap& b = buttons_[static_cast<size_t>(i)];
        for (const std::string& k : b.keys) byKey_[k].buttons.push_back(i);
        for (int mb : b.mouse) byMouse_[static_cast<size_t>(mb)].buttons.push_back(i);
        // Both wheel directions share one table; UpdateButton sorts out which of them concerns the
        // button.
        if (!b.wheel.empty()) byWheel_.buttons.push_back(i);
        for (const std::string& p : b.pad) byPadButton_[p].buttons.push_back(i);
        for (const std::string& p : b.padAxes) byPadAxis_[p].buttons.push_back(i);
        // Collects whatever a controller can influence, for the moment one is unplugged and all of
        // it may change at once.
        if (!b.pad.empty() || !b.padAxes.empty()) byAnyPad_.buttons.push_back(i);
    }
    for (int i = 0; i < static_cast<int>(axes_.size()); ++i) {
        const AxisMap& a = axes_[static_cast<size_t>(i)];
        for (const auto& k : a.keys) byKey_[k.first].axes.push_back(i);
        for (const auto& p : a.pad) byPadAxis_[p.first].axes.push_back(i);
        // An axis with zero mouse scales cannot be changed by motion, so it is left out.
        if (a.mouseX != 0.0f || a.mouseY != 0.0f) byMotion_.axes.push_back(i);
        if (a.wheel != 0.0f) byWheel_.axes.push_back(i);
        if (!a.pad.empty()) byAnyPad_.axes.push_back(i);
    }
    // A key listed twice for one target must not count twice.
    auto unique = [](std::vector<int>& v) {
        // std::unique removes only neighbouring repeats, hence the sort before it.
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    for (auto* index : {&byKey_, &byPadButton_, &byPadAxis_})
        for (auto& [name, t] : *index) unique(t.buttons), unique(t.axes);
}

std::vector<std::string> InputMapper::ButtonNames() const {
    std::vector<std::string> out;
    for (const ButtonMap& b : buttons_) out.push_back(engine::NameText(b.name));
    return out;
}

std::vector<std::string> InputMapper::AxisNames() const {
    std::vector<std::string> out;
    for (const AxisMap& a : axes_) out.push_back(engine::NameText(a.name));
    return out;
}

// ---- state ------------------------------------------------------------------

bool InputMapper::PadButtonHeld(const std::string& name) const {
    // All connected controllers count as one: a button is held as long as any of them holds it.
    for (const auto& [id, pad] : pads_)
        if (pad.buttons.count(name)) return true;
    return false;
}

// Adds up the axis over all controllers, each with the dead zone taken out. With a dead zone of
// 0.15, a reading of 0.575 becomes (0.575 - 0.15) / 0.85 = 0.5 and -0.575 becomes -0.5, before the
// scale. Readings up to 0.15 add nothing, and those beyond 1 are cut to 1. UpdateAxis does the
// final clamping.
float InputMapper::PadAxisValue(const std::string& name, float scale) const {
    float sum = 0.0f;
    for (const auto& [id, pad] : pads_) {
        auto it = pad.axes.find(name);
        if (it == pad.axes.end()) continue;
        const float v = it->second;
        const float magnitude = std::fabs(v);
        if (magnitude <= deadZone_) continue;
        // Rescaled so the value still runs smoothly from 0 at the edge of the dead zone.
        sum += std::copysign((std::min(magnitude, 1.0f) - deadZone_) / (1.0f - deadZone_), v) * scale;
    }
    return sum;
}

bool InputMapper::PadAxisPressed(const std::string& name) const {
    for (const auto& [id, pad] : pads_) {
        // Compares the raw reading, without dead zone or sign change, so an axis pushed in its
        // negative direction does not press a button.
        auto it = pad.axes.find(name);
        if (it != pad.axes.end() && it->second >= triggerThreshold_) return true;
    }
    return false;
}

// Looks at all sources of the button, not just the one that changed. If the mouse and a trigger
// both hold Fire1, letting go of the trigger leaves it held. The last value sent is kept in
// written, so InputState is told of real changes only.
void InputMapper::UpdateButton(int index, InputState& input) {
    ButtonMap& b = buttons_[static_cast<size_t>(index)];
    bool held = false;
    for (const std::string& k : b.keys) held = held || heldKeys_.count(k) > 0;
    for (int mb : b.mouse) held = held || mouseHeld_[static_cast<size_t>(mb)];
    for (int w : b.wheel) held = held || wheelPulse_[static_cast<size_t>(w)];
    for (const std::string& p : b.pad) held = held || PadButtonHeld(p);
    for (const std::string& p : b.padAxes) held = held || PadAxisPressed(p);
    if (held == b.written) return;
    b.written = held;
    input.SetButton(b.name, held);
}

void InputMapper::UpdateAxis(int index, InputState& input) {
    AxisMap& a = axes_[static_cast<size_t>(index)];
    float digital = 0.0f;
    for (const auto& [key, value] : a.keys)
        if (heldKeys_.count(key)) digital += value;
    for (const auto& [axis, scale] : a.pad) digital += PadAxisValue(axis, scale);
    // Only keys and sticks are clamped: "d" together with a stick fully right gives 1, not 2, and
    // "d" with "a" gives 0. Mouse and wheel are amounts of movement and are added afterwards
    // without a limit, so a move of 50 at scale 0.1 gives 5.
    const float value = std::clamp(digital, -1.0f, 1.0f) + motion_.x * a.mouseX + motion_.y * a.mouseY + wheelFrame_ * a.wheel;
    if (value == a.written) return;
    a.written = value;
    input.SetAxis(a.name, value);
}

void InputMapper::Update(const Targets& targets, InputState& input) {
    for (int b : targets.buttons) UpdateButton(b, input);
    for (int a : targets.axes) UpdateAxis(a, input);
}

// Used when so much state changes at once that following the tables would gain nothing.
void InputMapper::UpdateAll(InputState& input) {
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) UpdateButton(i, input);
    for (int i = 0; i < static_cast<int>(axes_.size()); ++i) UpdateAxis(i, input);
}

void InputMapper::SetViewport(glm::ivec2 windowSize, glm::ivec2 drawableSize) {
    // At least 1 on each side, so ToPointer does not divide by zero for a window without area.
    windowSize_ = glm::vec2(std::max(windowSize.x, 1), std::max(windowSize.y, 1));
    drawableSize_ = glm::vec2(std::max(drawableSize.x, 1), std::max(drawableSize.y, 1));
}

// Converts window units with y down to drawable pixels with y up. For a 1280x720 window with a
// 2560x1440 drawable, (100, 50) becomes (200, 1440 - 100) = (200, 1340).
glm::vec2 InputMapper::ToPointer(float x, float y) const {
    const glm::vec2 scale = drawableSize_ / windowSize_;
    return {x * scale.x, drawableSize_.y - y * scale.y};
}

void InputMapper::BeginFrame(InputState& input) {
    // Noted before the reset, since afterwards nothing tells which targets need updating. The
    // pulses are tracked apart from the sum: one notch up and one down in the same frame add up to
    // 0, yet both pulses are set and their buttons have to be released.
    const bool pulsed = wheelPulse_[0] || wheelPulse_[1];
    const bool moved = motion_ != glm::vec2(0.0f);
    const bool scrolled = wheelFrame_ != 0.0f;
    wheelPulse_ = {};
    motion_ = glm::vec2(0.0f);
    wheelFrame_ = 0.0f;
    if (pulsed) Update(Targets{byWheel_.buttons, {}}, input);
    if (moved) Update(byMotion_, input);
    if (scrolled) Update(Targets{{}, byWheel_.axes}, input);
}

void InputMapper::SetKey(const std::string& name, bool down, InputState& input) {
    // Insert and erase report whether anything changed, so a second press, or a release of a key
    // not held, ends here. That also drops the release that arrives after ReleaseAll has already
    // let the key go.
    if (down ? !heldKeys_.insert(name).second : heldKeys_.erase(name) == 0) return;
    input.SetKey(engine::InternName(name), down);
    if (auto it = byKey_.find(name); it != byKey_.end()) Update(it->second, input);
}

void InputMapper::Handle(const InputEvent& e, InputState& input) {
    switch (e.type) {
    case InputEventType::KeyDown:
        if (e.repeat || e.name.empty()) return;
        // A key in both lists toggles and is not treated as a release as well. The key still
        // reaches the game below: with the built-in map, Escape frees the pointer and presses
        // Cancel.
        if (lockToggle_.count(e.name)) pointerLocked_ = !pointerLocked_;
        else if (lockRelease_.count(e.name)) pointerLocked_ = false;
        SetKey(e.name, true, input);
        return;
    case InputEventType::KeyUp:
        SetKey(e.name, false, input);
        return;
    case InputEventType::MouseMove:
        if (e.fromTouch) return;  // the finger itself drives the pointer
        input.SetPointer(ToPointer(static_cast<float>(e.x), static_cast<float>(e.y)));
        // Summed, since one frame can bring several moves; BeginFrame sets it back to zero.
        motion_ += glm::vec2(e.dx, e.dy);
        Update(byMotion_, input);
        return;
    case InputEventType::MouseButtonDown:
    case InputEventType::MouseButtonUp: {
        // The range test protects the two arrays indexed by the button number below.
        if (e.fromTouch || e.button < 0 || e.button >= kMouseButtons) return;
        const bool down = e.type == InputEventType::MouseButtonDown;
        // The position is set before the button, so a press takes effect where it happened.
        input.SetPointer(ToPointer(static_cast<float>(e.x), static_cast<float>(e.y)));
        input.SetPointerButton(e.button, down);
        mouseHeld_[static_cast<size_t>(e.button)] = down;
        Update(byMouse_[static_cast<size_t>(e.button)], input);
        return;
    }
    case InputEventType::MouseWheel:
        // A purely horizontal scroll has a dy of 0 and is ignored.
        if (e.fromTouch || e.dy == 0.0f) return;
        input.AddWheel(e.dy);
        wheelFrame_ += e.dy;
        // The pulse stays set until the next BeginFrame, so a wheel button is held for one frame.
        // A second notch the same way within that frame is no new press.
        wheelPulse_[e.dy > 0.0f ? kWheelUp : kWheelDown] = true;
        Update(byWheel_, input);
        return;
    case InputEventType::ControllerButtonDown:
    case InputEventType::ControllerButtonUp: {
        // The entry is created by the first event of a controller, so no connect event is needed.
        // The state is stored even for inputs without a target.
        Pad& pad = pads_[e.id];
        if (e.type == InputEventType::ControllerButtonDown) pad.buttons.insert(e.name);
        else pad.buttons.erase(e.name);
        if (auto it = byPadButton_.find(e.name); it != byPadButton_.end()) Update(it->second, input);
        return;
    }
    case InputEventType::ControllerAxis:
        pads_[e.id].axes[e.name] = e.value;
        if (auto it = byPadAxis_.find(e.name); it != byPadAxis_.end()) Update(it->second, input);
        return;
    case InputEventType::ControllerDisconnected:
        // The controller is removed first, so the update no longer sees its buttons and sticks,
        // and whatever it alone was holding is released.
        if (pads_.erase(e.id)) Update(byAnyPad_, input);
        return;
    case InputEventType::TouchDown:
    case InputEventType::TouchMove:
    case InputEventType::TouchUp: {
        // The first finger down is remembered by its id until it lifts. A second finger falls
        // through to the branch below and is turned away because its id differs.
        if (e.type == InputEventType::TouchDown && !touching_) {
            touching_ = true;
            finger_ = e.id;
        } else if (!touching_ || e.id != finger_) {
            return;  // only the first finger moves the pointer
        }
        // The finger position is a fraction of the screen measured from the top left: (0.5, 0.25)
        // on 1000x800 becomes (500, 600).
        input.SetPointer({e.fx * drawableSize_.x, (1.0f - e.fy) * drawableSize_.y});
        // Presses the pointer button alone and leaves mouseHeld_ untouched, so a touch does not
        // trigger targets bound to the left mouse button, such as Fire1.
        if (e.type == InputEventType::TouchDown) input.SetPointerButton(0, true);
        if (e.type == InputEventType::TouchUp) {
            input.SetPointerButton(0, false);
            touching_ = false;
        }
        return;
    }
    case InputEventType::FocusLost:
        ReleaseAll(input);
        return;
    default:
        return;
    }
}

// Lets go of everything held when the focus is lost, because the matching releases may go to
// another window. Keys and pointer buttons are written to InputState directly, while mapped
// targets follow from the emptied state.
void InputMapper::ReleaseAll(InputState& input) {
    for (const std::string& k : heldKeys_) input.SetKey(engine::InternName(k), false);
    heldKeys_.clear();
    for (int i = 0; i < kMouseButtons; ++i)
        if (mouseHeld_[static_cast<size_t>(i)]) input.SetPointerButton(i, false);
    mouseHeld_ = {};
    if (touching_) input.SetPointerButton(0, false);
    touching_ = false;
    // The controllers stay listed but are emptied; a stick still being pushed counts again from
    // its next axis event.
    for (auto& [id, pad] : pads_) {
        pad.buttons.clear();
        pad.axes.clear();
    }
    // Has to follow the clearing above: targets held by keys, mouse or controllers are now
    // computed as released.
    UpdateAll(input);
}

} // namespace app
