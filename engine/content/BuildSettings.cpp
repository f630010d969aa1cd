/*
 * Answers a settings lookup through the ContentLibrary service of the current Engine, which must
 * provide one.
 */
#include "engine/content/BuildSettings.h"

#include "engine/core/Engine.h"
#include "engine/content/ContentLibrary.h"

namespace engine {

std::string BuildSettings::Get(std::string_view key, std::string_view fallback) {
    return Engine::Current().Service<ContentLibrary>().Setting(key, fallback);
}

} // namespace engine
