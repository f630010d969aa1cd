// The runner's script reader on arbitrary text, with the shipped controls and scenes
// as the names it may drive. A script is either refused with "NAME:LINE: message"
// or read into actions that are in time order, within the allowed times, and whose
// calls, prints, inputs and scenes all resolved.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/desktop/DesktopFrontend.h"
#include "app/desktop/InputMapper.h"
#include "app/runner/AppTypes.h"
#include "app/session/RunnerOptions.h"
#include "app/session/Script.h"
#include "engine/content/ContentLibrary.h"

using app::Script;
using app::ScriptAction;

namespace {

// Built once, on the first call, and shared by every run. The app's types are registered here,
// before any script is parsed, and the names a script may use come from the shipped content.
const app::ScriptInputs& Inputs() {
    static const app::ScriptInputs inputs = [] {
        app::RegisterAppTypes();
        bool fromFile = false;
        app::InputMapper controls = app::DesktopFrontend::LoadControls(FPS_FUZZ_CONTENT_DIR, fromFile);
        app::ScriptInputs in;
        in.buttons = controls.ButtonNames();
        in.axes = controls.AxisNames();
        in.scenes = engine::ContentLibrary(FPS_FUZZ_CONTENT_DIR).SceneNames();
        in.scenesKnown = true;
        return in;
    }();
    return inputs;
}

// Exact, case-sensitive match; an empty list knows no name.
bool Known(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
        if (n == name) return true;
    return false;
}

// Prints the script line and text of the offending action before aborting, so a failing input can
// be understood without a debugger.
[[noreturn]] void Fault(const char* what, const ScriptAction& a) {
    std::fprintf(stderr, "script fault at line %d: %s (%s)\n", a.line, what, a.text.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Inputs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const app::ScriptInputs& inputs = Inputs();
    const std::string text(reinterpret_cast<const char*>(data), size);
    Script script;
    std::string error;
    if (!Script::Parse(text, "fuzz.script", inputs, script, error)) {
        // rfind with position 0 can match only at the very start, so this is a prefix test against
        // the name handed to Parse.
        if (error.rfind("fuzz.script:", 0) != 0) {
            std::fprintf(stderr, "error without the script's name: %s\n", error.c_str());
            std::abort();
        }
        return 0;
    }
    // Starting at zero makes a negative first time fail the order check as well.
    double last = 0.0;
    for (const ScriptAction& a : script.actions()) {
        // The comparison is negated so that a NaN time faults too. Equal times pass: 1.0, 1.0, 0.5
        // faults only at the third action.
        if (!(a.at >= last) || a.at > app::RunnerOptions::kMaxSeconds) Fault("time out of order or range", a);
        last = a.at;
        switch (a.kind) {
        case ScriptAction::Kind::Call:
            if (!a.type || !a.method) Fault("call without its method", a);
            break;
        case ScriptAction::Kind::Print:
            if (!a.type || !a.field) Fault("print without its field", a);
            break;
        case ScriptAction::Kind::Axis:
            if (!Known(inputs.axes, a.text) || !std::isfinite(a.value)) Fault("axis not of the controls", a);
            break;
        case ScriptAction::Kind::Press:
        case ScriptAction::Kind::Release:
            if (!Known(inputs.buttons, a.text)) Fault("button not of the controls", a);
            break;
        case ScriptAction::Kind::Load:
            if (!Known(inputs.scenes, a.text)) Fault("load of an unknown scene", a);
            break;
        case ScriptAction::Kind::Pointer:
            if (!std::isfinite(a.x) || !std::isfinite(a.y) || a.button < 0 || a.button > 2) Fault("bad pointer", a);
            break;
        case ScriptAction::Kind::Tap:
            if (a.text.empty()) Fault("tap without a path", a);
            break;
        // These kinds get only the time check above.
        case ScriptAction::Kind::Key:
        case ScriptAction::Kind::Quit:
            break;
        }
    }
    // The last action's time must be the script's end; for a script without actions that is 0.
    if (script.LastTime() != last) std::abort();
    return 0;
}
