/*
 * Numbers each event, cleans its text, appends it to a file as one JSON line and then passes the
 * same cleaned fields to the trace. The file opens on the first write, and the first failure turns
 * file output off for the rest of the sink's life while counting and tracing go on. Exceptions
 * raised on the way are caught in the event method and cost only that event.
 */
#include "engine/app/AnalyticsSink.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"

namespace engine {

namespace {

using Json = nlohmann::ordered_json;

// Callers may hand over strings that are not valid UTF-8; replace the bad
// bytes so neither the file nor the trace rejects the event.
Json Sanitized(const Json& j) {
    // Dumping with the replace handler swaps bad bytes for U+FFFD, and parsing the result gives a
    // value that later strict dumps accept.
    return Json::parse(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace

AnalyticsSink::AnalyticsSink(std::string filePath, Trace* trace) : path_(std::move(filePath)), trace_(trace) {}

AnalyticsSink::~AnalyticsSink() {
    if (file_) std::fclose(file_);
}

void AnalyticsSink::Event(std::string_view name) { Event(name, nlohmann::ordered_json::object()); }

void AnalyticsSink::Event(std::string_view name, const nlohmann::ordered_json& params) {
    try {
        // Counted before anything can throw, so a dropped event still uses up its number.
        ++count_;
        // A bare 5 becomes {"value": 5}, and null becomes {}.
        Json p = params.is_object() ? params : params.is_null() ? Json::object() : Json{{"value", params}};
        Json fields;
        fields["name"] = std::string(name);
        fields["params"] = std::move(p);
        fields = Sanitized(fields);

        Json line;
        line["event"] = fields["name"];
        line["params"] = fields["params"];
        line["seq"] = count_;
        WriteLine(line.dump() + '\n');

        if (trace_) trace_->Event("analytics", fields);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "AnalyticsSink: dropped event: %s\n", e.what());
    }
}

void AnalyticsSink::WriteLine(const std::string& line) {
    if (failed_) return;
    if (!file_) {
        std::filesystem::path path(path_);
        std::error_code ec;
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
        file_ = std::fopen(path_.c_str(), "ab");
        if (!file_) {
            ReportFailure("cannot open", errno);
            return;
        }
    }
    // Flushed per line so a crash loses nothing already recorded.
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
        // errno is read here, before fclose can overwrite it.
        ReportFailure("cannot write", errno);
        std::fclose(file_);
        file_ = nullptr;
    }
}

void AnalyticsSink::ReportFailure(const char* what, int err) {
    failed_ = true;
    std::fprintf(stderr, "AnalyticsSink: %s '%s': %s; events go to the trace only\n", what, path_.c_str(),
                 std::strerror(err));
}

} // namespace engine
