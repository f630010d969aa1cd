/*
 * Sends log text to the trace and, depending on level and headless mode, to stderr. The log switch
 * silences every level, errors included, once an engine exists.
 */
#include "engine/app/Debug.h"

#include <cstdio>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Services.h"

namespace engine {

namespace {
void Write(const char* level, std::string_view text, bool alwaysStderr) {
    // Before an engine exists there are no settings or trace to consult, so the text goes straight
    // to stderr.
    if (!Engine::HasCurrent()) {
        std::fprintf(stderr, "%s: %.*s\n", level, static_cast<int>(text.size()), text.data());
        return;
    }
    Services& s = Engine::Current().services();
    if (!s.app.logEnabled) return;
    s.trace.Event("log", {{"level", level}, {"text", text}});
    // Headless runs print only warnings and errors; info text stays in the trace.
    if (alwaysStderr || !s.config.headless)
        std::fprintf(stderr, "%s: %.*s\n", level, static_cast<int>(text.size()), text.data());
}
} // namespace

void Debug::Log(std::string_view text) { Write("info", text, false); }
void Debug::LogWarning(std::string_view text) { Write("warning", text, true); }
void Debug::LogError(std::string_view text) { Write("error", text, true); }

} // namespace engine
