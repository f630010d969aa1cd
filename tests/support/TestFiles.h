#pragma once
// Small file helpers shared by tests: a scratch folder and JSON-lines reading
// (defined once in TestFiles.cpp: parsing JSON is heavy to compile).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace test {

// Every line of a JSON-lines file, parsed.
std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& path);

// Every event of one kind in a trace file (JSON lines), in order.
std::vector<nlohmann::json> TraceEvents(const std::filesystem::path& file, const std::string& kind);

// An empty scratch folder, removed again at the end of the test.
struct TempDir {
    explicit TempDir(const std::string& name)
        : path(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path path;
};

} // namespace test
