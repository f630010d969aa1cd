#pragma once
// Analytics stay on this machine: every event is appended as one JSON line
// {"event": name, "params": {...}, "seq": n} to a local file and mirrored to
// the trace. Nothing carries wall-clock time, so runs stay reproducible.
#include <cstdio>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Trace;

class AnalyticsSink {
public:
    // The file is opened (append mode, parent folders created) on the first
    // event. `trace` may be null.
    AnalyticsSink(std::string filePath, Trace* trace);
    ~AnalyticsSink();
    AnalyticsSink(const AnalyticsSink&) = delete;
    AnalyticsSink& operator=(const AnalyticsSink&) = delete;

    // Records one event; seq counts this sink's events from 1. A params value
    // that is not an object is stored as {"value": params} (null as {}).
    // Never throws: a file that cannot be written is reported once on stderr
    // and later events still reach the trace. Writes trace event "analytics"
    // {"name", "params"}.
    void Event(std::string_view name);
    void Event(std::string_view name, const nlohmann::ordered_json& params);

    // Events recorded so far, whether or not the file could take them.
    int Count() const { return count_; }

    const std::string& FilePath() const { return path_; }

private:
    void WriteLine(const std::string& line);
    void ReportFailure(const char* what, int err);

    std::string path_;
    Trace* trace_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    int count_ = 0;
};

} // namespace engine
