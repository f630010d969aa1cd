#pragma once
// Where in the source a call was written: std::source_location where the standard
// library provides it, else the same two answers from the compiler's own builtins
// (clang 14 with libstdc++ 12, used for the fuzz build, has no std::source_location).
#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
namespace engine {
using SourceLocation = std::source_location;
} // namespace engine
#else
namespace engine {
class SourceLocation {
public:
    static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                            unsigned line = __builtin_LINE()) noexcept {
        SourceLocation where;
        where.file_ = file;
        where.line_ = line;
        return where;
    }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr unsigned line() const noexcept { return line_; }

private:
    const char* file_ = "";
    unsigned line_ = 0;
};
} // namespace engine
#endif
