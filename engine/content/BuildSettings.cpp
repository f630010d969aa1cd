#include "engine/content/BuildSettings.h"

#include "engine/core/Engine.h"
#include "engine/core/Services.h"

namespace engine {

std::string BuildSettings::Get(std::string_view key, std::string_view fallback) {
    return Engine::Current().services().content.Setting(key, fallback);
}

} // namespace engine
