#pragma once
// Log output. Lines go to the trace, and to stderr on desktop (warnings and errors
// always); nothing is written while the log output switch is off.
#include <string_view>

namespace engine {

class Debug {
public:
    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);
};

} // namespace engine
