/*
 * Carries out a parsed script bit by bit as the engine's real time advances. RunDue moves next_
 * through the time-sorted actions and passes those that are due to Execute, which turns them into
 * calls on the engine's services or on a component. A `frame` action is handled in RunDue itself:
 * it leaves its duration in step_ and ends the batch, so TakeStep has to be called after RunDue
 * and before the next one, which could overwrite the value.
 */
#include "app/session/ScriptPlayer.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/session/ScriptRecorder.h"
#include "engine/core/Engine.h"
#include "engine/registry/ContentError.h"
#include "engine/registry/TypeInfo.h"
#include "engine/runtime/Services.h"

namespace app {

using namespace engine;

bool ScriptPlayer::RunDue(Engine& engine, bool& quit, std::string& error) {
    const auto& actions = script_.actions();
    const double now = engine.time().realtimeSinceStartup;
    // The small tolerance absorbs rounding in summed times: adding 0.1 ten times gives
    // 0.9999999999999999, and an action at 1 still runs then. Because the actions are sorted, the
    // first one not yet due ends the search.
    while (!quit && next_ < actions.size() && actions[next_].at <= now + 1e-9) {
        const ScriptAction& action = actions[next_];
        if (action.kind == ScriptAction::Kind::Frame) {
            step_ = action.seconds;
            // Must advance before the break, or the next call would stop at the same `frame` again
            // and the script would never get past it.
            ++next_;
            break;
        }
        // The frame and screen the recorder takes from the loop; the input from the input state.
        if (recorder_ && !action.WritesInput() && action.kind != ScriptAction::Kind::Screen) recorder_->Action(action);
        std::string message;
        // On failure next_ stays on the failed action, so another call would try it again.
        if (!Execute(engine, action, quit, message)) {
            error = name_ + ":" + std::to_string(action.line) + ": " + message;
            return false;
        }
        ++next_;
    }
    return true;
}

std::optional<double> ScriptPlayer::TakeStep() {
    std::optional<double> step = step_;
    // Copying an optional leaves its value in place. Without the reset, one `frame` would also set
    // the step of later frames.
    step_.reset();
    return step;
}

namespace {
Component* FirstActive(Engine& engine, const TypeInfo& type) {
    Component* found = nullptr;
    engine.ForEachObject([&](GameObject& o) {
        // Once a match is found the callback returns at once, so the first match in walk order is
        // kept. An object without the component leaves `found` null and the walk goes on.
        if (found || !o.activeInHierarchy() || o.IsDestroying()) return;
        found = o.GetComponent(type);
    });
    return found;
}
} // namespace

bool ScriptPlayer::Execute(Engine& engine, const ScriptAction& a, bool& quit, std::string& error) {
    Services& s = engine.services();
    switch (a.kind) {
    case ScriptAction::Kind::Call: {
        // Parse refuses a call or print whose type is unknown, so a.type can be dereferenced here.
        Component* target = FirstActive(engine, *a.type);
        if (!target) {
            error = "no active " + a.type->name() + " in the loaded scenes";
            return false;
        }
        // Traced before the call, so it precedes whatever the method itself adds to the trace.
        s.trace.Event("call", {{"target", a.text}});
        a.method->Invoke(*target, a.arg);
        return true;
    }
    case ScriptAction::Kind::Print: {
        // Process-wide values are read without an object: they live on between scenes.
        Component* target = a.field->isStatic ? nullptr : FirstActive(engine, *a.type);
        if (!target && !a.field->isStatic) {
            error = "no active " + a.type->name() + " in the loaded scenes";
            return false;
        }
        // The target is null just for static fields; the check above has returned for the others.
        std::string value = a.field->print(static_cast<Component*>(target));
        std::printf("%s = %s\n", a.text.c_str(), value.c_str());
        s.trace.Event("print", {{"field", a.text}, {"value", value}});
        return true;
    }
    case ScriptAction::Kind::Tap:
        s.trace.Event("tap", {{"path", a.text}});
        return s.ui.Tap(a.text, error);
    case ScriptAction::Kind::Axis: s.input.SetAxis(a.name, a.value); return true;
    case ScriptAction::Kind::Press: s.input.SetButton(a.name, true); return true;
    case ScriptAction::Kind::Release: s.input.SetButton(a.name, false); return true;
    case ScriptAction::Kind::Key: s.input.SetKey(a.name, a.down); return true;
    case ScriptAction::Kind::Pointer:
        // The position is set before the button, so a press or release happens at the new place.
        s.input.SetPointer({a.x, a.y});
        if (!a.moveOnly) s.input.SetPointerButton(a.button, a.down);
        return true;
    case ScriptAction::Kind::Wheel: s.input.AddWheel(a.value); return true;
    case ScriptAction::Kind::Screen:
        s.config.screenWidth = a.width;
        s.config.screenHeight = a.height;
        return true;
    case ScriptAction::Kind::Frame: return true;  // taken by RunDue
    case ScriptAction::Kind::Load:
        // As the game loads a scene: single mode, at the end of the coming frame, and
        // every object kept alive across loads (the services) survives it.
        s.trace.Event("load", {{"scene", a.text}});
        try {
            // A ContentError becomes an ordinary failure, to which RunDue adds the script name and
            // line. The load event is already in the trace by then.
            s.scenes.RequestLoad(a.text);
        } catch (const ContentError& e) {
            error = e.what();
            return false;
        }
        return true;
    case ScriptAction::Kind::Quit:
        // Ends the loop in RunDue after this action, even if later ones are due.
        quit = true;
        s.trace.Event("quit");
        return true;
    }
    return true;
}

} // namespace app
