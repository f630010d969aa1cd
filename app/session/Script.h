#pragma once
// A run's script: one timed action per line, `<seconds> <action> [args]`.
// Blank lines are skipped and `#` (at the start of a line, or after a space
// outside quotes) starts a comment. A name with spaces is written in double
// quotes (`axis "Mouse X" 0.5`). Every line is checked when the script is read
// (actions, times, types, methods, fields, arguments, and the input names the
// controls know), so a bad script stops before the run starts.
//
// A recorded run (fps --record) is such a script too: every frame's input, then
// `frame SECONDS`, the real time that frame stepped, so a replay steps the same.
#include <string>
#include <vector>

#include "engine/registry/MethodArg.h"

namespace engine {
class TypeInfo;
struct MethodInfo;
struct FieldInfo;
} // namespace engine

namespace app {

struct ScriptAction {
    enum class Kind { Call, Tap, Axis, Press, Release, Key, Pointer, Wheel, Screen, Frame, Print, Load, Quit };
    int line = 0;
    double at = 0.0;
    Kind kind = Kind::Quit;
    std::string source;  // the action and its arguments as written, without the time and comment
    std::string text;   // Type.Method / Type.field / path / input name / scene
    engine::NameId name = 0;  // the input name of axis, press, release and key
    const engine::TypeInfo* type = nullptr;
    const engine::MethodInfo* method = nullptr;
    const engine::FieldInfo* field = nullptr;
    engine::MethodArg arg;
    float value = 0.0f;   // axis value, wheel steps
    float x = 0.0f, y = 0.0f;
    bool down = false;
    bool moveOnly = false;  // pointer: moves it, no button changes
    int button = 0;  // pointer: 0 left, 1 right, 2 middle
    int width = 0, height = 0;  // screen
    double seconds = 0.0;  // frame: the real time the coming frame steps

    // Whether it writes the named inputs, the pointer or the wheel (what a
    // recorder captures from the input state itself).
    bool WritesInput() const;
};

// The named buttons and axes the controls define: the only names `press`,
// `release` and `axis` may drive; and, when the content folder is known, the scenes
// `load` may name.
struct ScriptInputs {
    std::vector<std::string> buttons;
    std::vector<std::string> axes;
    std::vector<std::string> scenes;
    bool scenesKnown = false;
};

class Script {
public:
    // Reads and checks the script; on error returns false with "FILE:LINE: message"
    // (or "FILE: message" when the file cannot be read).
    static bool Load(const std::string& path, const ScriptInputs& inputs, Script& out, std::string& error);
    static bool Parse(const std::string& text, const std::string& name, const ScriptInputs& inputs, Script& out,
                      std::string& error);

    const std::vector<ScriptAction>& actions() const { return actions_; }
    double LastTime() const { return actions_.empty() ? 0.0 : actions_.back().at; }
    // Whether any `frame` action steps the frames (a recorded run): such a script
    // runs headless until its actions are used up, one frame per `frame`.
    bool stepsFrames() const { return stepsFrames_; }

    // The longest frame a `frame` action may step, in seconds.
    static constexpr double kMaxFrameSeconds = 1.0;

private:
    std::vector<ScriptAction> actions_;
    bool stepsFrames_ = false;
};

} // namespace app
