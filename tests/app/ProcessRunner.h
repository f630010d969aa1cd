#pragma once
// Runs a program with arguments (no shell) and collects its exit code and output.
#include <string>
#include <vector>

namespace test {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args);

} // namespace test
