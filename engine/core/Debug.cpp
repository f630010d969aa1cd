/*
 * Sends log lines to the engine's trace and, depending on level and configuration, to stderr. The
 * public methods differ only in the level name and in whether a headless run still prints.
 */
#include "engine/core/Debug.h"

#include <cstdio>
#include <string>
#include <nlohmann/json.hpp>

#include "engine/core/AppState.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/Trace.h"

namespace engine {

namespace {
void Write(const char* level, std::string_view text, bool alwaysStderr) {
    if (!Engine::HasCurrent()) {
        // Without an engine there is no switch or trace to consult. The length is passed because a
        // string_view need not be null-terminated.
        std::fprintf(stderr, "%s: %.*s\n", level, static_cast<int>(text.size()), text.data());
        return;
    }
    Engine& engine = Engine::Current();
    if (!engine.Service<AppState>().logEnabled) return;
    engine.Service<Trace>().Event("log", {{"level", level}, {"text", text}});
    if (alwaysStderr || !engine.Service<EngineConfig>().headless)
        std::fprintf(stderr, "%s: %.*s\n", level, static_cast<int>(text.size()), text.data());
}
} // namespace

void Debug::Log(std::string_view text) { Write("info", text, false); }
void Debug::LogWarning(std::string_view text) { Write("warning", text, true); }
void Debug::LogError(std::string_view text) { Write("error", text, true); }

} // namespace engine
