#pragma once
// Plays a checked script against a running engine: each frame, the actions whose
// time has come (by the engine's real time) are applied in file order. Shared by
// the headless loop and the desktop window.
#include <cstddef>
#include <string>

#include "app/session/Script.h"

namespace engine {
class Engine;
}

namespace app {

class ScriptPlayer {
public:
    // `name` prefixes errors ("NAME:LINE: message"). The script must outlive the player.
    ScriptPlayer(const Script& script, std::string name) : script_(script), name_(std::move(name)) {}

    // Applies the actions due before the next frame. False with `error` set when
    // one fails; `quit` is set by a quit action (later actions wait).
    bool RunDue(engine::Engine& engine, bool& quit, std::string& error);

    bool finished() const { return next_ >= script_.actions().size(); }

private:
    bool Execute(engine::Engine& engine, const ScriptAction& action, bool& quit, std::string& error);

    const Script& script_;
    std::string name_;
    size_t next_ = 0;
};

} // namespace app
