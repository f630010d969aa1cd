#pragma once
// Plays a checked script against a running engine: each frame, the actions whose
// time has come (by the engine's real time) are applied in file order. Shared by
// the headless loop and the desktop window. A `frame` action ends the frame's
// actions: the loop takes its step (TakeStep) for the coming frame.
#include <cstddef>
#include <optional>
#include <string>

#include "app/session/Script.h"

namespace engine {
class Engine;
}

namespace app {

class ScriptRecorder;

class ScriptPlayer {
public:
    // `name` prefixes errors ("NAME:LINE: message"). The script must outlive the player.
    ScriptPlayer(const Script& script, std::string name) : script_(script), name_(std::move(name)) {}

    // Applies the actions due before the next frame. False with `error` set when
    // one fails; `quit` is set by a quit action (later actions wait, as they do
    // after a `frame`).
    bool RunDue(engine::Engine& engine, bool& quit, std::string& error);
    // The real time the coming frame steps when a `frame` action asked for it
    // (once: the next call is empty until another `frame` runs).
    std::optional<double> TakeStep();

    bool finished() const { return next_ >= script_.actions().size(); }

    // Hands every action that is not input (calls, taps, prints, loads, quit) to
    // `recorder` as it runs; the input the recorder reads from the input state.
    void SetRecorder(ScriptRecorder* recorder) { recorder_ = recorder; }

private:
    bool Execute(engine::Engine& engine, const ScriptAction& action, bool& quit, std::string& error);

    const Script& script_;
    std::string name_;
    size_t next_ = 0;
    std::optional<double> step_;
    ScriptRecorder* recorder_ = nullptr;
};

} // namespace app
