/*
 * Runs `fps validate` on a damaged scratch copy of the content and checks what it reports; the
 * shipped folder itself is only read. Each table case passes through ExpectEach, which restores
 * the copy, applies the case's edit, runs the binary and compares its exit code and error text.
 */
#include "tests/support/ContentCopy.h"

#include <fstream>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace test {

const fs::path& ShippedContent() {
    static const fs::path shipped = fs::path(FPS_TEST_FIXTURES) / ".." / ".." / "content";
    return shipped;
}

// The class declares dir before content, so the scratch folder exists when content is built from
// its path.
ContentCopyTest::ContentCopyTest(const std::string& name) : dir(name), content(dir.path / "content") {
    fs::copy(ShippedContent(), content, fs::copy_options::recursive);
}

void ContentCopyTest::Recopy() {
    fs::remove_all(content);
    fs::copy(ShippedContent(), content, fs::copy_options::recursive);
}

void ContentCopyTest::Edit(const std::string& file, const std::function<void(nlohmann::json&)>& change) {
    const fs::path path = content / file;
    // The temporary stream closes with this statement, before the file is reopened for writing.
    // Malformed JSON throws here and leaves the file untouched.
    nlohmann::json doc = nlohmann::json::parse(std::ifstream(path));
    change(doc);
    std::ofstream(path) << doc.dump(2);
}

ProcessResult ContentCopyTest::Validate() const {
    return RunProcess(FPS_BINARY, {"validate", "--content", content.string()});
}

void ContentCopyTest::ExpectEach(std::span<const Breakage> cases, bool onlyLine) {
    for (const Breakage& c : cases) {
        SCOPED_TRACE(c.what);
        // Restoring first keeps one case's damage out of the next.
        Recopy();
        c.breakIt();
        const ProcessResult r = Validate();
        EXPECT_EQ(r.exitCode, 1);
        if (onlyLine)
            EXPECT_EQ(r.err, c.expected + "\n");
        else
            EXPECT_NE(r.err.find(c.expected + "\n"), std::string::npos) << r.err;
    }
}

void ContentCopyTest::ExpectEachIsTheOneError(std::span<const Breakage> cases) { ExpectEach(cases, true); }

void ContentCopyTest::ExpectEachIsReported(std::span<const Breakage> cases) { ExpectEach(cases, false); }

} // namespace test
