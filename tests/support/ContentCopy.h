#pragma once
// A scratch copy of the shipped content for `fps validate` checks: a test breaks
// one JSON file of the copy and reads what validate reports about it.
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json_fwd.hpp>

#include "tests/app/ProcessRunner.h"
#include "tests/support/TestFiles.h"

namespace test {

// The content folder of the source tree, as it ships.
const std::filesystem::path& ShippedContent();

// Fixture: `content` holds a fresh copy of the shipped content at the start of
// every test, inside a scratch folder named after the checks.
class ContentCopyTest : public ::testing::Test {
protected:
    explicit ContentCopyTest(const std::string& name);

    // Throws the copy away and copies the shipped content again (one case of a
    // table after another).
    void Recopy();
    // Parses `file` (relative to the copy), lets `change` edit it and writes it back.
    void Edit(const std::string& file, const std::function<void(nlohmann::json&)>& change);
    // Runs `fps validate` on the copy.
    ProcessResult Validate() const;

    // One case of a table: what breaks, how, and the line validate reports for it.
    struct Breakage {
        const char* what;
        std::function<void()> breakIt;
        std::string expected;
    };
    // Each case on a fresh copy: validate fails with exactly its line.
    void ExpectEachIsTheOneError(std::span<const Breakage> cases);
    // Each case on a fresh copy: validate fails and its line is among those reported.
    void ExpectEachIsReported(std::span<const Breakage> cases);

    TempDir dir;
    std::filesystem::path content;

private:
    void ExpectEach(std::span<const Breakage> cases, bool onlyLine);
};

} // namespace test
