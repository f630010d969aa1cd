/*
 * Forwards each custom event to the current engine's AnalyticsSink service, so an engine must
 * exist.
 */
#include "engine/app/Analytics.h"

#include "engine/app/AnalyticsSink.h"
#include "engine/core/Engine.h"

namespace engine {

void Analytics::CustomEvent(std::string_view name, const nlohmann::ordered_json& params) {
    Engine::Current().Service<AnalyticsSink>().Event(name, params);
}

} // namespace engine
