/*
 * Passes events and the is-it-open question to the current engine's Trace service, which an engine
 * must provide.
 */
#include "engine/app/TraceLog.h"

#include "engine/core/Engine.h"
#include "engine/core/Trace.h"

namespace engine {

void TraceLog::Event(std::string_view kind, const nlohmann::ordered_json& fields) {
    Engine::Current().Service<Trace>().Event(kind, fields);
}

bool TraceLog::IsOn() { return Engine::Current().Service<Trace>().IsOpen(); }

} // namespace engine
