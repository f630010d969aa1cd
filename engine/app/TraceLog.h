#pragma once
// Events for the run's trace (JSON lines, one event per line), for kit and game
// code: `TraceLog::Event("soldier_death", {{"name", name}, {"team", team}})`.
// Without a trace file the call costs a check and nothing else.
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class TraceLog {
public:
    static void Event(std::string_view kind, const nlohmann::ordered_json& fields = nlohmann::ordered_json::object());
    // Whether a trace is written: callers on per-frame paths test it before building
    // an event's fields, which allocates.
    static bool IsOn();
};

} // namespace engine
