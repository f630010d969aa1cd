#pragma once
// The build settings of content/settings.json (package identifier, addresses, first
// scene) for kit and game code: every value is a string.
#include <string>
#include <string_view>

namespace engine {

class BuildSettings {
public:
    // The setting's value, or `fallback` when settings.json does not have it.
    static std::string Get(std::string_view key, std::string_view fallback = {});
};

} // namespace engine
