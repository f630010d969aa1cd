#pragma once
// A headless run's script: one timed action per line, `<seconds> <action> [args]`.
// Blank lines and lines starting with '#' are skipped. Every line is checked when the
// script is read (actions, types, methods, fields, arguments), so a bad script stops
// before the run starts.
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
    enum class Kind { Call, Tap, Axis, Press, Release, Key, Pointer, Print, Quit };
    int line = 0;
    double at = 0.0;
    Kind kind = Kind::Quit;
    std::string text;   // Type.Method / Type.field / path / input name
    const engine::TypeInfo* type = nullptr;
    const engine::MethodInfo* method = nullptr;
    const engine::FieldInfo* field = nullptr;
    engine::MethodArg arg;
    float value = 0.0f;   // axis value
    float x = 0.0f, y = 0.0f;
    bool down = false;
};

class Script {
public:
    // Reads and checks the script; on error returns false with "FILE:LINE: message".
    static bool Load(const std::string& path, Script& out, std::string& error);
    static bool Parse(const std::string& text, const std::string& name, Script& out, std::string& error);

    const std::vector<ScriptAction>& actions() const { return actions_; }
    double LastTime() const { return actions_.empty() ? 0.0 : actions_.back().at; }

private:
    std::vector<ScriptAction> actions_;
};

} // namespace app
