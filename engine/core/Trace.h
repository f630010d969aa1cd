#pragma once
// The trace: one JSON object per line describing what a run did (scene loads,
// preference writes, analytics events, opened addresses, log lines, sounds...).
// Every line carries the frame number and game time, never wall-clock time, so a
// headless run with the same content, seed and script writes the same bytes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Trace {
public:
    Trace() = default;
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Opens (truncates) the trace file. Returns false when it cannot be written.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    // Stamp for every following line; the engine sets it at the start of each frame.
    void SetClock(int64_t frame, double gameTime) { frame_ = frame; time_ = gameTime; }

    // Writes {"frame":F,"time":T,"event":kind, ...fields}. Cheap no-op when closed.
    void Event(std::string_view kind);
    void Event(std::string_view kind, const nlohmann::ordered_json& fields);

private:
    std::FILE* file_ = nullptr;
    int64_t frame_ = 0;
    double time_ = 0.0;
};

} // namespace engine
