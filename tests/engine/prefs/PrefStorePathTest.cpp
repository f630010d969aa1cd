// The paths a store may be given: what is refused and left exactly as it was, what
// is moved aside, what is used as it is; and that opening one for reading never
// changes anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/prefs/PrefStore.h"
#include "tests/app/ProcessRunner.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

using engine::PrefProblem;
using engine::PrefStore;
using prefs_test::FolderPicture;
using prefs_test::ReadBytes;
using prefs_test::TempDir;
using prefs_test::WriteBytes;
namespace fs = std::filesystem;

namespace {

// Puts a table of paths through two opens in a fixed order: first read-only, which must leave the
// folder as it was, then writable, which may move or create files. The Expect value of a case
// picks the checks in both switches, and the folder picture taken before the first open is the
// yardstick for both. A separate test starts the game binary on a directory and checks that the
// refusal reaches its exit code and error output.
enum class Expect { Refused, MovedAside, Used, Created };

// The table is built before a test has its temporary folder, so a case carries a function that
// makes its path later, inside the test body.
struct PathCase {
    const char* name;
    // Sets the case up in the folder and returns the path to give the store.
    std::function<std::string(const TempDir& dir)> make;
    Expect expect;
    const char* says = ""; // refusals: what the message says the path is
};

// GoogleTest finds this by argument lookup and prints the case name in failures instead of the raw
// bytes of the struct.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

// Leaves exactly one entry, kept = 7; the Used checks rely on both the value and a list size of 1.
std::string GoodStore(const std::string& path) {
    PrefStore store;
    EXPECT_TRUE(store.Open(path));
    store.SetInt("kept", 7);
    return path;
}

class StorePathTest : public testing::TestWithParam<PathCase> {
protected:
    // The sink holds a pointer to the fixture, which outlives the stores because they are locals
    // of the test body.
    PrefStore::MessageSink Collect() {
        return [this](const std::string& m) { messages.push_back(m); };
    }
    std::vector<std::string> messages;
};

TEST_P(StorePathTest, IsOpenedAsExpectedAndReadingChangesNothing) {
    const PathCase& c = GetParam();
    TempDir dir;
    const std::string path = c.make(dir);
    if (HasFatalFailure()) return;
    const auto before = FolderPicture(dir.Path());
    // symlink_status doesn't follow links, so a link replaced by a plain file would show as a
    // changed type. A missing path gives not_found rather than an exception.
    const fs::file_type typeBefore = fs::symlink_status(path).type();
    // Read only for the case that needs it: reading a FIFO that has no writer would block, and a
    // directory has no bytes to read.
    const std::string bytesBefore = c.expect == Expect::MovedAside ? ReadBytes(path) : "";

    {
        PrefStore reader;
        reader.SetMessageSink(Collect());
        const bool readable = reader.OpenReadOnly(path);
        switch (c.expect) {
        case Expect::Refused:
            EXPECT_FALSE(readable);
            EXPECT_EQ(reader.problem(), PrefProblem::Refused);
            break;
        case Expect::MovedAside:
            // A read-only open reports the bad file but leaves it in place; only the writable open
            // below moves it.
            EXPECT_FALSE(readable);
            EXPECT_EQ(reader.problem(), PrefProblem::Unreadable);
            break;
        case Expect::Used:
            EXPECT_TRUE(readable);
            EXPECT_EQ(reader.GetInt("kept"), 7);
            EXPECT_EQ(reader.List().size(), 1u);
            break;
        case Expect::Created:
            // A missing file reads as an empty store, and the folder comparison below proves that
            // nothing was created for it.
            EXPECT_TRUE(readable);
            EXPECT_TRUE(reader.List().empty());
            EXPECT_FALSE(reader.HasKey("kept"));
            break;
        }
        EXPECT_FALSE(reader.SetInt("kept", 8)) << "a read-only store takes no sets";
    }
    EXPECT_EQ(FolderPicture(dir.Path()), before) << "opening for reading changed the folder";
    // The message checks below must count only what the writable open says.
    messages.clear();

    PrefStore store;
    store.SetMessageSink(Collect());
    const bool saving = store.Open(path);
    switch (c.expect) {
    case Expect::Refused:
        EXPECT_FALSE(saving);
        EXPECT_EQ(store.problem(), PrefProblem::Refused);
        ASSERT_EQ(messages.size(), 1u);
        // The path in the message is the one given, so a link to /dev/null is reported under the
        // link's own name.
        EXPECT_NE(messages[0].find(path + " " + c.says), std::string::npos) << messages[0];
        EXPECT_EQ(FolderPicture(dir.Path()), before) << "a refused path was touched";
        // Needed besides the folder picture because /dev/null lies outside the temporary folder.
        EXPECT_EQ(fs::symlink_status(path).type(), typeBefore);
        break;
    case Expect::MovedAside:
        // Saving goes on in a new, empty store at the same path, while the old bytes survive under
        // the .broken-1 name.
        EXPECT_TRUE(saving);
        EXPECT_EQ(ReadBytes(path + ".broken-1"), bytesBefore);
        EXPECT_TRUE(store.List().empty());
        break;
    case Expect::Used: {
        EXPECT_TRUE(saving);
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(store.GetInt("kept"), 7);
        EXPECT_TRUE(store.SetInt("added", 1));
        // Closed before the files are counted, since an open SQLite database can keep side files
        // next to it.
        store.Close();
        auto after = FolderPicture(dir.Path());
        ASSERT_EQ(after.size(), before.size()) << "files appeared or went";
        // The path itself is what it was (a link stays a link to the same file).
        const std::string name = fs::path(path).filename().string();
        // Only a link is compared by its entry: a regular file has just gained the key "added", so
        // its content may differ.
        if (fs::is_symlink(fs::symlink_status(path))) {
            EXPECT_EQ(after[name], before.at(name));
        }
        // A fresh store proves that the value reached the file; in the link case it went through
        // the link.
        PrefStore again;
        ASSERT_TRUE(again.Open(path));
        EXPECT_EQ(again.GetInt("added"), 1);
        break;
    }
    case Expect::Created:
        EXPECT_TRUE(saving);
        EXPECT_TRUE(store.SetInt("added", 1));
        EXPECT_TRUE(fs::is_regular_file(path));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    PrefStore, StorePathTest,
    testing::Values(
        PathCase{"Directory",
                 [](const TempDir& d) {
                     fs::create_directories(d.Path() / "prefs.sqlite" / "inside");
                     return d.File("prefs.sqlite");
                 },
                 Expect::Refused, "is a directory"},
        PathCase{"Fifo",
                 [](const TempDir& d) {
                     EXPECT_EQ(mkfifo(d.File("prefs.sqlite").c_str(), 0600), 0);
                     return d.File("prefs.sqlite");
                 },
                 Expect::Refused, "is a FIFO"},
        PathCase{"Device", [](const TempDir&) { return std::string("/dev/null"); }, Expect::Refused, "is a device"},
        PathCase{"LinkToADevice",
                 [](const TempDir& d) {
                     fs::create_symlink("/dev/null", d.File("prefs.sqlite"));
                     return d.File("prefs.sqlite");
                 },
                 Expect::Refused, "is a device"},
        PathCase{"DanglingLink",
                 [](const TempDir& d) {
                     // The target is never made, so a store that created it through the link would
                     // change the folder picture.
                     fs::create_symlink(d.File("gone.sqlite"), d.File("prefs.sqlite"));
                     return d.File("prefs.sqlite");
                 },
                 Expect::Refused, "is a dangling symbolic link"},
        PathCase{"RegularFileSqliteCannotRead",
                 [](const TempDir& d) {
                     WriteBytes(d.File("prefs.sqlite"), "volume=5\nfov=90\nthis is no database at all\n");
                     return d.File("prefs.sqlite");
                 },
                 Expect::MovedAside},
        PathCase{"GoodStore", [](const TempDir& d) { return GoodStore(d.File("prefs.sqlite")); }, Expect::Used},
        PathCase{"LinkToAGoodStore",
                 [](const TempDir& d) {
                     GoodStore(d.File("real.sqlite"));
                     // A relative target resolves from the link's own folder, so this points at
                     // the store made just above.
                     fs::create_symlink("real.sqlite", d.File("prefs.sqlite"));
                     return d.File("prefs.sqlite");
                 },
                 Expect::Used},
        PathCase{"MissingInAMissingFolder", [](const TempDir& d) { return d.File("new/prefs.sqlite"); },
                 Expect::Created}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// Runs the real program, so the refusal has to travel from the store to exit code 1 and stderr,
// with the folder left alone.
TEST(PrefStorePath, GameRefusesToStartOnAPathThatIsNotAFile) {
    TempDir dir;
    fs::create_directories(dir.Path() / "saves");
    const auto before = FolderPicture(dir.Path());
    test::ProcessResult r = test::RunProcess(FPS_BINARY, {"--headless", "--frames", "1", "--prefs", dir.File("saves")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(dir.File("saves") + " is a directory"), std::string::npos) << r.err;
    EXPECT_EQ(FolderPicture(dir.Path()), before);
}

} // namespace
