/*
 * Appends each event to the open file as one line of JSON, stamp first and the caller's fields
 * after it, and flushes it at once.
 */
#include "engine/core/Trace.h"

#include <nlohmann/json.hpp>

namespace engine {

Trace::~Trace() { Close(); }

bool Trace::Open(const std::string& path) {
    Close();
    file_ = std::fopen(path.c_str(), "wb");
    return file_ != nullptr;
}

void Trace::Close() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

void Trace::Event(std::string_view kind) { Event(kind, nlohmann::ordered_json::object()); }

void Trace::Event(std::string_view kind, const nlohmann::ordered_json& fields) {
    if (!file_) return;
    nlohmann::ordered_json line;
    line["frame"] = frame_;
    line["time"] = time_;
    line["event"] = kind;
    // Fields are copied by key, so one named "frame", "time" or "event" replaces the stamp; a
    // non-object adds nothing.
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    std::string text = line.dump();
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
}

} // namespace engine
