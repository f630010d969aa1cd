/*
 * Reads JSON-lines files, either whole or filtered by event kind; a file that can't be opened
 * gives an empty list.
 */
#include "tests/support/TestFiles.h"

#include <nlohmann/json.hpp>

namespace test {

std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    // Blank lines aren't skipped here as they are in TraceEvents: parse throws on one.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

std::vector<nlohmann::json> TraceEvents(const std::filesystem::path& file, const std::string& kind) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        nlohmann::json j = nlohmann::json::parse(line);
        // An object without an "event" key counts as kind "".
        if (j.value("event", "") == kind) out.push_back(std::move(j));
    }
    return out;
}

} // namespace test
