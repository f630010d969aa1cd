/*
 * Feeds PrefStore::Open files that are no usable store, and one store whose writer was killed, and
 * checks what is left on disk. Maker functions build each bad file; one parameterized test then
 * expects its bytes unchanged under a ".broken-N" name, one message about the move, and an empty
 * working store at the old path. Separate tests cover an empty file, names that are already taken
 * and a folder that forbids the move. The last test reads step numbers from a helper process
 * through StepReader, kills it, and requires each reported step to be in the reopened store.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/prefs/PrefStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

using engine::PrefStore;
using prefs_test::MakeDatabase;
using prefs_test::ReadBytes;
using prefs_test::TempDir;
using prefs_test::WriteBytes;

namespace {

// A real store with enough rows to span many pages, cut off part way through.
void MakeTruncatedStore(const std::string& path) {
    {
        // The inner scope ends the store's life before the file is read as raw bytes, so no live
        // store is working on it while it is being cut.
        PrefStore store;
        ASSERT_TRUE(store.Open(path));
        // 400 values of 300 characters come to 120000 bytes, well past the size check below. The
        // fill letter cycles through a to z.
        for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(300, 'a' + i % 26));
    }
    std::string bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), 40000u);
    // SQLite files consist of whole pages of at least 512 bytes, so half the size is a multiple of
    // 256. The extra 100 bytes therefore make the cut fall inside a page.
    WriteBytes(path, bytes.substr(0, bytes.size() / 2 + 100));
}

// A real store whose file is intact in size but has one data page overwritten.
void MakeDamagedStore(const std::string& path) {
    {
        PrefStore store;
        ASSERT_TRUE(store.Open(path));
        for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(300, 'a' + i % 26));
    }
    std::string bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), 40000u);
    // The size check keeps this in bounds: even at 40001 bytes the write covers offsets 20000 to
    // 24095. The file header at offset 0 stays as it was, so the start of the file still looks
    // like a good database.
    for (size_t i = 0; i < 4096; ++i) bytes[bytes.size() / 2 + i] = static_cast<char>(i * 31 % 256);
    WriteBytes(path, bytes);
}

// A sound store whose table row for one key was changed behind its key index: the
// file's structure is intact, but a lookup through the index finds another key.
void MakeStoreWithStaleIndex(const std::string& path) {
    // The page size must be set before the first table is created. With 512-byte pages, page 2
    // covers offsets 512 to 1023 and page 3 starts at 1024, which the searches below rely on.
    MakeDatabase(path, "PRAGMA page_size=512;"
                       "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);"
                       "INSERT INTO prefs VALUES ('TotalCoins', 'int', 5000), ('Volume', 'float', 0.75);");
    // A fatal assertion ends only the function it stands in, so a failure inside MakeDatabase has
    // to be looked for here before the file is read.
    if (testing::Test::HasFatalFailure()) return;
    std::string bytes = ReadBytes(path);
    // Page 2 is the table, page 3 its key index: rename the key in the table only.
    const size_t at = bytes.find("Volume", 512);
    // These two checks guard the assumed layout: one copy of the key inside page 2 and another at
    // or after page 3. A failed search gives npos, which is also not below 1024.
    ASSERT_LT(at, size_t{1024});
    ASSERT_NE(bytes.find("Volume", 1024), std::string::npos);
    // The row now says "Wolume" while the index still says "Volume". The length is unchanged, so
    // the record remains well formed.
    bytes[at] = 'W';
    WriteBytes(path, bytes);
}

// One way to make a bad file. The name becomes part of the test's name, so it must be unique and
// made of letters and digits.
struct BrokenCase {
    const char* name;
    std::function<void(const std::string& path)> make;
};

// googletest picks this up when it prints a parameter; without it the output would be a dump of
// the struct's bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenStoreTest : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenStoreTest, IsMovedAsideUnchangedAndAFreshStoreStarts) {
    TempDir dir;
    std::string path = dir.File("prefs.sqlite");
    GetParam().make(path);
    // Makers use ASSERT macros, which return only from the maker; without this check the test
    // would go on with a half-made file.
    if (HasFatalFailure()) return;
    // Taken before Open, because Open is what renames the file.
    const std::string original = ReadBytes(path);

    std::vector<std::string> messages;
    PrefStore store;
    // Set before Open so that messages sent during Open are caught.
    store.SetMessageSink([&](const std::string& m) { messages.push_back(m); });
    ASSERT_TRUE(store.Open(path));

    const std::string aside = path + ".broken-1";
    ASSERT_TRUE(std::filesystem::exists(aside));
    EXPECT_EQ(ReadBytes(aside), original);
    ASSERT_EQ(messages.size(), 1u);
    // The trailing space matters: the new name begins with the old path, so searching for the path
    // alone would also match inside ".broken-1".
    EXPECT_NE(messages[0].find(path + " "), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(aside), std::string::npos) << messages[0];

    EXPECT_TRUE(store.List().empty());
    store.SetInt("fresh", 1);
    EXPECT_EQ(store.GetInt("fresh"), 1);

    // The fresh store is a good one: reopening it keeps the value and moves nothing.
    store.Close();
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetInt("fresh"), 1);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(path + ".broken-2"));
    EXPECT_EQ(ReadBytes(aside), original);
}

// The cases fall into three groups: bytes that are no database, real stores with damaged contents,
// and sound databases whose tables are not the store's own. A "prefs" table with other columns
// belongs to the last group, and so does a correct one with another table beside it.
INSTANTIATE_TEST_SUITE_P(
    PrefStore, BrokenStoreTest,
    testing::Values(
        BrokenCase{"GarbageBytes",
                   [](const std::string& p) {
                       std::string junk;
                       // A fixed formula gives the same bytes in each run: 13 for i = 0, then 7932
                       // % 251 = 151 for i = 1.
                       for (int i = 0; i < 5000; ++i) junk.push_back(static_cast<char>((i * 7919 + 13) % 251));
                       WriteBytes(p, junk);
                   }},
        BrokenCase{"TextFile", [](const std::string& p) { WriteBytes(p, "volume=5\nfov=90\n"); }},
        BrokenCase{"TruncatedStore", MakeTruncatedStore},
        BrokenCase{"DamagedDataPage", MakeDamagedStore},
        BrokenCase{"KeyIndexOutOfStepWithItsTable", MakeStoreWithStaleIndex},
        BrokenCase{"OtherColumns",
                   [](const std::string& p) {
                       MakeDatabase(p, "CREATE TABLE prefs (name TEXT, amount INTEGER);"
                                       "INSERT INTO prefs VALUES ('volume', 5);");
                   }},
        BrokenCase{"OtherTables",
                   [](const std::string& p) {
                       MakeDatabase(p, "CREATE TABLE scores (player TEXT, points INTEGER);"
                                       "INSERT INTO scores VALUES ('ann', 10);");
                   }},
        BrokenCase{"ExtraTableBesideOurs",
                   [](const std::string& p) {
                       MakeDatabase(p, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);"
                                       "CREATE TABLE saves (slot INTEGER);");
                   }}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

TEST(PrefStoreRecovery, EmptyFileIsAFreshStore) {
    TempDir dir;
    std::string path = dir.File("prefs.sqlite");
    // To SQLite a zero-length file is a valid empty database, so it is used in place instead of
    // being moved aside.
    WriteBytes(path, "");
    std::vector<std::string> messages;
    PrefStore store;
    store.SetMessageSink([&](const std::string& m) { messages.push_back(m); });
    ASSERT_TRUE(store.Open(path));
    store.SetString("name", "player");
    EXPECT_EQ(store.GetString("name"), "player");
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(std::filesystem::exists(path + ".broken-1"));
}

TEST(PrefStoreRecovery, TakesTheFirstFreeNameAndMovesTheJournalToo) {
    TempDir dir;
    std::string path = dir.File("prefs.sqlite");
    WriteBytes(path + ".broken-1", "an earlier broken store");
    // Only the journal of number 2 exists, yet that number counts as taken: moving our own journal
    // there would overwrite this one. The first number with both names free is 3.
    WriteBytes(path + ".broken-2-journal", "a journal left by an earlier one");
    WriteBytes(path, "not a database, but long enough to look like one could be here");
    WriteBytes(path + "-journal", "its journal");

    std::vector<std::string> messages;
    PrefStore store;
    store.SetMessageSink([&](const std::string& m) { messages.push_back(m); });
    ASSERT_TRUE(store.Open(path));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(path + ".broken-3"), std::string::npos) << messages[0];
    EXPECT_EQ(ReadBytes(path + ".broken-1"), "an earlier broken store");
    EXPECT_EQ(ReadBytes(path + ".broken-2-journal"), "a journal left by an earlier one");
    EXPECT_EQ(ReadBytes(path + ".broken-3"), "not a database, but long enough to look like one could be here");
    EXPECT_EQ(ReadBytes(path + ".broken-3-journal"), "its journal");
    // A journal left here would sit under the name SQLite uses for the fresh store's own rollback
    // journal.
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    store.SetInt("x", 1);
    EXPECT_EQ(store.GetInt("x"), 1);
}

TEST(PrefStoreRecovery, BrokenStoreThatCannotBeMovedIsLeftAlone) {
    if (geteuid() == 0) GTEST_SKIP() << "directory permissions do not bind root";
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "locked");
    std::string path = dir.File("locked/prefs.sqlite");
    WriteBytes(path, "garbage garbage garbage garbage garbage garbage garbage garbage");
    // Read and search rights still let the file be opened and read, but renaming it needs write
    // permission on the folder.
    std::filesystem::permissions(dir.Path() / "locked",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::vector<std::string> messages;
    PrefStore store;
    store.SetMessageSink([&](const std::string& m) { messages.push_back(m); });
    // EXPECT rather than ASSERT, so that the next line restores the permissions even when this
    // check fails.
    EXPECT_FALSE(store.Open(path));
    std::filesystem::permissions(dir.Path() / "locked", std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadBytes(path), "garbage garbage garbage garbage garbage garbage garbage garbage");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("could not be moved aside"), std::string::npos);
    store.SetInt("x", 1);
    EXPECT_EQ(store.GetInt("x"), 1);
}

// Collects the step numbers the writer reports, one per line, in order.
struct StepReader {
    // Only borrows the descriptor; nothing in this struct closes it.
    explicit StepReader(int readFd) : fd(readFd) {}

    int fd;
    // Holds the unfinished end of a line between reads, and from one Pump call to the next.
    std::string buffer;
    // Starts at -1 so that the first line expected is "0". After 300 good lines, last is 299 and
    // lines is 300.
    long last = -1;
    long lines = 0;
    std::string error;

    // Reads until `wanted` lines have arrived (or, with wanted < 0, until the stream
    // ends). Returns false on a timeout, an early end or a malformed report.
    bool Pump(long wanted, std::chrono::seconds timeout) {
        // The deadline is fixed once, so a slow trickle of lines cannot extend the wait.
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (wanted < 0 || lines < wanted) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // This also keeps negative values away from poll, which would take them as "wait
            // forever".
            if (left.count() <= 0) return Fail("timed out");
            pollfd pfd{fd, POLLIN, 0};
            int ready = poll(&pfd, 1, static_cast<int>(left.count()));
            // A timeout and an interrupted wait both go back to the top, where the deadline
            // decides.
            if (ready <= 0) continue;
            char chunk[4096];
            ssize_t n = read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            // The end of the stream is the goal when wanted is negative, but a failure while lines
            // are still awaited.
            if (n <= 0) return wanted < 0 ? true : Fail("writer stopped");
            buffer.append(chunk, static_cast<size_t>(n));
            size_t newline;
            // One read can bring several lines and part of another: "12\n13\n1" counts two and
            // leaves "1" in the buffer. So lines can end up above wanted.
            while ((newline = buffer.find('\n')) != std::string::npos) {
                std::string line = buffer.substr(0, newline);
                buffer.erase(0, newline + 1);
                if (line != std::to_string(last + 1)) return Fail("unexpected line '" + line + "'");
                ++last;
                ++lines;
            }
        }
        return true;
    }

    bool Fail(const std::string& why) {
        error = why + " after " + std::to_string(lines) + " lines";
        return false;
    }
};

TEST(PrefStoreRecovery, KilledWriterLosesNoReportedValue) {
#ifndef FPS_HELPER_prefs_writer
    GTEST_SKIP() << "prefs_writer helper not built";
#else
    TempDir dir;
    std::string path = dir.File("prefs.sqlite");
    prefs_test::HelperProcess writer(FPS_HELPER_prefs_writer, {path, "10000000"});
    ASSERT_TRUE(writer.started());

    StepReader reader(writer.output());
    // The result is kept instead of asserted at once, so the writer is killed and waited for even
    // if it never got going.
    bool started = reader.Pump(300, std::chrono::seconds(60));
    usleep(2000); // let it run on a little so the kill lands in the middle of a write
    writer.Kill(SIGKILL);
    int status = writer.Wait();
    // Steps reported before the kill count as committed too.
    bool drained = started && reader.Pump(-1, std::chrono::seconds(10));
    ASSERT_TRUE(started && drained) << reader.error;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer ended on its own, status " << status;
    const long last = reader.last;
    // Steps count from 0, so the 300 lines awaited above end with step 299.
    ASSERT_GE(last, 299);

    std::vector<std::string> messages;
    PrefStore store;
    store.SetMessageSink([&](const std::string& m) { messages.push_back(m); });
    ASSERT_TRUE(store.Open(path));
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_FALSE(std::filesystem::exists(path + ".broken-1"));
    int missing = 0;
    for (long i = 0; i <= last; ++i) {
        std::string key = "k" + std::to_string(i);
        // HasKey is needed because an absent key reads as 0, which would hide the loss of step 0.
        if (!store.HasKey(key) || store.GetInt(key) != i) ++missing;
    }
    EXPECT_EQ(missing, 0) << "of " << last + 1 << " reported steps";
    // "last" is set in every step; the kill may have landed after a set but before its report.
    long lastValue = std::stol(store.GetString("last"));
    // With 299 as the last reported step, the stored value may be 299, or 300 if step 300 was
    // saved but not yet reported.
    EXPECT_GE(lastValue, last);
    EXPECT_LE(lastValue, last + 1);
    // This takes in the unreported step as well: if "last" reads 300, then k300 must already be
    // there.
    for (long i = 0; i <= lastValue; ++i) ASSERT_EQ(store.GetInt("k" + std::to_string(i)), i);
#endif
}

} // namespace
