#pragma once
// Analytics events stay on this machine: a JSON-lines file in the data directory
// and the trace.
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class Analytics {
public:
    static void CustomEvent(std::string_view name, const nlohmann::ordered_json& params = nlohmann::ordered_json::object());
};

} // namespace engine
