#include "engine/app/Analytics.h"

#include "engine/core/Engine.h"
#include "engine/core/Services.h"

namespace engine {

void Analytics::CustomEvent(std::string_view name, const nlohmann::ordered_json& params) {
    Engine::Current().services().analytics.Event(name, params);
}

} // namespace engine
