/*
 * Runs PrefStore against real files in temporary folders and checks typed values, their text form,
 * listing, callbacks, rejected input and the store's behaviour when its file cannot be used. The
 * fixture opens a store and collects its messages, and Reopen makes later reads come from what was
 * saved. Tests whose first Open must fail, or that need no open store, are plain TESTs, because
 * the fixture demands a successful Open. Across the tests one rule recurs: a value that cannot be
 * saved is reported once and still served from memory, as long as Open has been called.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "engine/prefs/PrefStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

using engine::PrefEntry;
using engine::PrefStore;
using engine::PrefType;
using prefs_test::ScopedEnv;
using prefs_test::TempDir;

namespace {

// Gives each test its own folder and an open, persistent store. Messages are collected from before
// Open, so a test that expects none also covers the opening.
class PrefStoreTest : public testing::Test {
protected:
    void SetUp() override {
        path = dir.File("prefs.sqlite");
        store.SetMessageSink([this](const std::string& m) { messages.push_back(m); });
        ASSERT_TRUE(store.Open(path));
        ASSERT_TRUE(store.IsPersistent());
    }

    // Closes the store and opens the same file again, as a new run of the game would.
    void Reopen() {
        store.Close();
        ASSERT_TRUE(store.Open(path));
    }

    // Declared before the store and so destroyed after it: the folder outlives the store that
    // keeps a file in it.
    TempDir dir;
    std::string path;
    PrefStore store;
    std::vector<std::string> messages;
};

// The typed getters cannot tell an absent key from a stored zero or empty string; HasKey and Find
// can. Reading an absent key is not an error and sends no message.
TEST_F(PrefStoreTest, AbsentKeysReadAsTheirTypesZero) {
    EXPECT_FALSE(store.HasKey("missing"));
    EXPECT_EQ(store.GetInt("missing"), 0);
    EXPECT_EQ(store.GetFloat("missing"), 0.0f);
    EXPECT_EQ(store.GetString("missing"), "");
    EXPECT_FALSE(store.Find("missing").has_value());
    EXPECT_TRUE(store.List().empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(PrefStoreTest, IntsRoundTripIncludingLimitsAndOverwrite) {
    // Both ends of the range are included, since a detour through a narrower or unsigned type
    // would show up there first.
    const int32_t values[] = {0, 1, -1, 42, -123456, std::numeric_limits<int32_t>::min(),
                              std::numeric_limits<int32_t>::max()};
    for (int32_t v : values) {
        store.SetInt("volume", v);
        EXPECT_TRUE(store.HasKey("volume"));
        EXPECT_EQ(store.GetInt("volume"), v);
        EXPECT_EQ(store.Find("volume")->text, std::to_string(v));
    }
    store.SetInt("min", std::numeric_limits<int32_t>::min());
    store.SetInt("max", std::numeric_limits<int32_t>::max());
    Reopen();
    // "volume" was overwritten seven times, so only the final value, the int32 maximum, may
    // remain. Together with "min" and "max" that makes the three entries counted below.
    EXPECT_EQ(store.GetInt("volume"), values[std::size(values) - 1]);
    EXPECT_EQ(store.GetInt("min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(store.GetInt("max"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(store.List().size(), 3u);
    EXPECT_TRUE(messages.empty());
}

// A key has one type at a time, and getters do not convert: after SetString, GetInt gives 0 just
// as it would for an absent key. Each set replaces the row, so the list still has a single entry
// at the end.
TEST_F(PrefStoreTest, SettingAnotherTypeReplacesTypeAndValue) {
    store.SetInt("k", 5);
    store.SetString("k", "five");
    EXPECT_EQ(store.GetInt("k"), 0);
    EXPECT_EQ(store.GetFloat("k"), 0.0f);
    EXPECT_EQ(store.GetString("k"), "five");
    store.SetFloat("k", 2.5f);
    EXPECT_EQ(store.GetString("k"), "");
    EXPECT_EQ(store.GetInt("k"), 0);
    EXPECT_EQ(store.GetFloat("k"), 2.5f);
    std::vector<PrefEntry> list = store.List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].type, PrefType::Float);
    EXPECT_EQ(list[0].text, "2.5");
}

TEST_F(PrefStoreTest, FloatsRoundTripBitExactlyWithShortestText) {
    struct Case {
        float value;
        const char* text; // nullptr: only check that the text reads back to the same float
    };
    // The expected texts are the shortest that read back to the same float. One third needs
    // "0.33333334", while "1e-45" is enough for the smallest denormal, about 1.4e-45, because no
    // other float is nearer.
    const Case cases[] = {
        {1.5f, "1.5"},
        {0.1f, "0.1"},
        {-0.0f, "-0"},
        {100.0f, "100"},
        {1.0f / 3.0f, "0.33333334"},
        {16777216.0f, "16777216"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::lowest(), "-3.4028235e+38"},
        {std::numeric_limits<float>::min(), nullptr},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {3.14159265f, nullptr},
        {-2.7182817f, nullptr},
    };
    // All values are written before the single Reopen, so the reads below come from the file. The
    // number in the key is the index of the case.
    for (size_t i = 0; i < std::size(cases); ++i) store.SetFloat("f" + std::to_string(i), cases[i].value);
    Reopen();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        std::string key = "f" + std::to_string(i);
        float back = store.GetFloat(key);
        // Bits are compared because 0.0f == -0.0f is true, so a plain comparison would miss a lost
        // sign.
        EXPECT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(cases[i].value));
        std::string text = store.Find(key)->text;
        if (cases[i].text) {
            EXPECT_EQ(text, cases[i].text);
        }
        float parsed = 0.0f;
        auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
        // The parser must stop exactly at the end; stopping earlier would mean the text has
        // trailing characters that are not part of the number.
        EXPECT_EQ(result.ptr, text.data() + text.size());
        EXPECT_EQ(std::bit_cast<uint32_t>(parsed), std::bit_cast<uint32_t>(cases[i].value));
    }
}

// A rejected set changes nothing: the earlier 1.25 stays, the listener is not called a second
// time, and the one message names the key.
TEST_F(PrefStoreTest, NanIsRejectedWithAMessage) {
    int writes = 0;
    store.SetWriteListener([&](std::string_view, PrefType, const std::string&) { ++writes; });
    store.SetFloat("gamma", 1.25f);
    store.SetFloat("gamma", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(store.GetFloat("gamma"), 1.25f);
    EXPECT_EQ(writes, 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("gamma"), std::string::npos);
}

TEST_F(PrefStoreTest, StringsAreStoredVerbatim) {
    // Quotes and SQL text would break a statement that had the value pasted into it. The NUL case
    // passes its length, 3 + 1 + 6 = 10, because a plain literal would end at the NUL. The last
    // value is one mebibyte long.
    const std::string values[] = {
        "",
        "plain",
        "it's \"quoted\"",
        "'); DROP TABLE prefs; --",
        "line one\nline two\r\n",
        "tab\there",
        "h\xC3\xA9llo w\xC3\xB6rld \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xAE",
        std::string("nul\0inside", 10),
        std::string(1 << 20, 'x'),
    };
    for (size_t i = 0; i < std::size(values); ++i) store.SetString("s" + std::to_string(i), values[i]);
    Reopen();
    for (size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        std::string key = "s" + std::to_string(i);
        EXPECT_TRUE(store.HasKey(key));
        EXPECT_EQ(store.GetString(key), values[i]);
        EXPECT_EQ(store.Find(key)->text, values[i]);
    }
    EXPECT_TRUE(store.HasKey("s0")); // an empty string is still a present key
    EXPECT_TRUE(messages.empty());
}

TEST_F(PrefStoreTest, ListIsSortedByKeyBytes) {
    // The numbers are already written in the form the store gives back, so the same text serves as
    // input to stoi or stof and as the expected output.
    const std::vector<std::tuple<std::string, PrefType, std::string>> entries = {
        {"video.fov", PrefType::Float, "90.5"}, {"B", PrefType::Int, "2"},
        {"a_b", PrefType::String, "under"},      {"\xC3\xA9t\xC3\xA9", PrefType::String, "summer"},
        {"a.b", PrefType::Int, "-7"},            {"aa", PrefType::String, "double"},
        {"a", PrefType::Float, "0.1"},           {"Z", PrefType::Int, "0"},
    };
    for (const auto& [key, type, text] : entries) {
        if (type == PrefType::Int) store.SetInt(key, std::stoi(text));
        if (type == PrefType::Float) store.SetFloat(key, std::stof(text));
        if (type == PrefType::String) store.SetString(key, text);
    }
    auto expected = entries;
    // Tuples compare by key first, and the keys are all different, so type and text never decide.
    // std::string compares bytes as unsigned, giving B, Z, a, a.b, a_b, aa, video.fov and then the
    // key starting with 0xC3.
    std::sort(expected.begin(), expected.end());
    std::vector<PrefEntry> list = store.List();
    // Fatal on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(list.size(), expected.size());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].key, std::get<0>(expected[i]));
        EXPECT_EQ(list[i].type, std::get<1>(expected[i]));
        EXPECT_EQ(list[i].text, std::get<2>(expected[i]));
    }
    // Byte order: upper case before lower case, multi-byte UTF-8 last.
    EXPECT_EQ(list.front().key, "B");
    EXPECT_EQ(list.back().key, "\xC3\xA9t\xC3\xA9");
}

TEST_F(PrefStoreTest, ListenerHearsEverySuccessfulSet) {
    std::vector<std::tuple<std::string, PrefType, std::string>> heard;
    store.SetWriteListener([&](std::string_view key, PrefType type, const std::string& text) {
        // The key arrives as a view, so a copy is kept for the comparison after the calls.
        heard.emplace_back(std::string(key), type, text);
        // The value is committed by the time the listener runs.
        EXPECT_TRUE(store.HasKey(key));
    });
    store.SetInt("a", -3);
    store.SetFloat("b", 0.1f);
    store.SetString("c", "x\ny");
    store.SetInt("a", 4);
    store.SetInt("", 1);                                         // invalid key
    store.SetFloat("d", std::numeric_limits<float>::quiet_NaN()); // not storable
    const std::vector<std::tuple<std::string, PrefType, std::string>> expected = {
        {"a", PrefType::Int, "-3"}, {"b", PrefType::Float, "0.1"}, {"c", PrefType::String, "x\ny"}, {"a", PrefType::Int, "4"}};
    // Both sets of "a" are heard, in call order, and neither rejected set is. Those two show up as
    // messages instead.
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(PrefStoreTest, InvalidKeysAreRejected) {
    // The last key gives its length of 4 so that the NUL is part of it; built from the bare
    // literal it would be the valid key "nul".
    for (std::string key : {std::string(), std::string("a\nb"), std::string("a\tb"), std::string("nul\0", 4)}) {
        // Cleared for each key, so the count of two below belongs to this key's two sets.
        messages.clear();
        store.SetInt(key, 1);
        store.SetString(key, "v");
        EXPECT_FALSE(store.HasKey(key));
        EXPECT_EQ(messages.size(), 2u);
    }
    EXPECT_TRUE(store.List().empty());
    // Dots, underscores, spaces and bytes above 0x7F are all allowed in a key.
    EXPECT_TRUE(PrefStore::IsValidKey("audio.master_volume"));
    EXPECT_TRUE(PrefStore::IsValidKey("with space \xC3\xA9"));
}

TEST_F(PrefStoreTest, ReopeningKeepsEveryType) {
    store.SetInt("i", 7);
    store.SetFloat("f", 0.75f);
    store.SetString("s", "seven");
    PrefStore other;
    // The second store opens the file while the first still has it open, and must go on reading
    // after the first is closed.
    ASSERT_TRUE(other.Open(path));
    store.Close();
    EXPECT_EQ(other.GetInt("i"), 7);
    EXPECT_EQ(other.GetFloat("f"), 0.75f);
    EXPECT_EQ(other.GetString("s"), "seven");
    EXPECT_EQ(other.List().size(), 3u);
}

TEST_F(PrefStoreTest, TwoStoresOnOneFileSeeEachOthersWrites) {
    // The game keeps its store open while "fps prefs set" writes to the same file.
    PrefStore tool;
    ASSERT_TRUE(tool.Open(path));
    tool.SetInt("from_tool", 11);
    // The first store was opened before this value existed and is not reopened, so its reads have
    // to notice changes made by others.
    EXPECT_EQ(store.GetInt("from_tool"), 11);
    store.SetString("from_game", "hi");
    EXPECT_EQ(tool.GetString("from_game"), "hi");
    store.SetInt("from_tool", 12);
    EXPECT_EQ(tool.GetInt("from_tool"), 12);
}

TEST_F(PrefStoreTest, FileRemovedUnderTheGameIsWrittenAgainWithEverything) {
    store.SetInt("before", 1);
    // On POSIX systems an open file can be unlinked and still written to, with the data lost on
    // close. The store must therefore notice that its path no longer leads to a file.
    std::filesystem::remove(path); // the file vanishes under the running game
    int writes = 0;
    store.SetWriteListener([&](std::string_view, PrefType, const std::string&) { ++writes; });
    // False means "not saved", not "refused": the value can be read back below.
    EXPECT_FALSE(store.SetInt("after", 2));
    EXPECT_FALSE(store.SetString("after2", "x"));
    EXPECT_EQ(store.state(), engine::PrefState::Pending);
    EXPECT_EQ(writes, 2); // kept, in memory
    // Two sets failed but only the first is reported, so a long session does not repeat the same
    // message.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(path), std::string::npos);
    EXPECT_EQ(store.GetInt("before"), 1);
    EXPECT_EQ(store.GetInt("after"), 2);

    // The next try makes a new file and writes all of it, not only what changed.
    ASSERT_TRUE(store.WriteThrough());
    EXPECT_EQ(store.state(), engine::PrefState::Saving);
    PrefStore other;
    ASSERT_TRUE(other.Open(path));
    // "before" had been saved to the file that was removed, so finding it here proves that the new
    // file got the full contents.
    EXPECT_EQ(other.GetInt("before"), 1);
    EXPECT_EQ(other.GetInt("after"), 2);
    EXPECT_EQ(other.GetString("after2"), "x");
}

TEST(PrefStore, OpenCreatesParentDirectories) {
    TempDir dir;
    std::string path = dir.File("a/b/c/prefs.sqlite");
    PrefStore store;
    ASSERT_TRUE(store.Open(path));
    store.SetInt("x", 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

TEST(PrefStore, UnwritableLocationKeepsValuesInMemory) {
    TempDir dir;
    // A regular file where the directory should be: nothing can be created there.
    std::string blocker = dir.File("not_a_dir");
    prefs_test::WriteBytes(blocker, "keep me");
    std::string path = blocker + "/prefs.sqlite";
    std::vector<std::string> messages;
    PrefStore store;
    store.SetMessageSink([&](const std::string& m) { messages.push_back(m); });
    EXPECT_FALSE(store.Open(path));
    EXPECT_FALSE(store.IsPersistent());
    // A failed Open leaves the store pending rather than closed, so values are still accepted and
    // writing can be tried again.
    EXPECT_EQ(store.state(), engine::PrefState::Pending);
    EXPECT_EQ(store.problem(), engine::PrefProblem::Unwritable);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(path), std::string::npos);
    EXPECT_NE(messages[0].find("cannot be written"), std::string::npos);
    // The session still works, in memory, and keeps trying.
    store.SetInt("x", 3);
    store.SetString("y", "z");
    EXPECT_EQ(store.GetInt("x"), 3);
    EXPECT_EQ(store.List().size(), 2u);
    EXPECT_FALSE(store.WriteThrough());
    // Two different keys are waiting; the failed attempt above dropped neither.
    EXPECT_EQ(store.PendingCount(), 2u);
    EXPECT_EQ(prefs_test::ReadBytes(blocker), "keep me");
}

TEST(PrefStore, ReadOnlyStoreIsReadButNotChanged) {
    if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
    TempDir dir;
    std::string path = dir.File("prefs.sqlite");
    {
        // Scoped so that this store is gone before the file is made read-only.
        PrefStore store;
        ASSERT_TRUE(store.Open(path));
        store.SetInt("kept", 9);
    }
    // Only the file is protected. Its folder stays writable, so the store could rename the file;
    // the ".broken-1" check below makes sure it does not treat read-only as broken.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    std::string before = prefs_test::ReadBytes(path);
    std::vector<std::string> messages;
    PrefStore store;
    store.SetMessageSink([&](const std::string& m) { messages.push_back(m); });
    // Open reports failure because nothing can be saved, yet the existing values are loaded.
    EXPECT_FALSE(store.Open(path));
    EXPECT_EQ(store.GetInt("kept"), 9);
    store.SetInt("new", 1); // kept for this session only
    EXPECT_EQ(store.GetInt("new"), 1);
    EXPECT_EQ(prefs_test::ReadBytes(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".broken-1"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("read-only"), std::string::npos);
}

// A store that was never opened differs from a pending one: the set is dropped, not kept in
// memory. The single message comes from that set, as the reads stay silent.
TEST(PrefStore, ClosedStoreReadsZerosAndReportsWrites) {
    std::vector<std::string> messages;
    PrefStore store;
    store.SetMessageSink([&](const std::string& m) { messages.push_back(m); });
    store.SetInt("x", 1);
    EXPECT_FALSE(store.HasKey("x"));
    EXPECT_EQ(store.GetInt("x"), 0);
    EXPECT_TRUE(store.List().empty());
    EXPECT_EQ(messages.size(), 1u);
}

TEST(PrefStore, DefaultPathFollowsXdgRules) {
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    // Under the XDG rules an empty or relative XDG_DATA_HOME is ignored like an unset one, and the
    // path then falls back to .local/share under HOME.
    const Case cases[] = {
        {std::string("/data/xdg"), "/data/xdg/fps/prefs.sqlite"},
        {std::nullopt, "/home/tester/.local/share/fps/prefs.sqlite"},
        {std::string(""), "/home/tester/.local/share/fps/prefs.sqlite"},
        {std::string("relative/dir"), "/home/tester/.local/share/fps/prefs.sqlite"},
    };
    // HOME is fixed so that the expected paths do not depend on who runs the test.
    ScopedEnv home("HOME", "/home/tester");
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(PrefStore::DefaultPath(), c.expected) << (c.xdg ? *c.xdg : "(unset)");
    }
}

TEST(PrefStore, TypeNamesRoundTrip) {
    for (PrefType t : {PrefType::Int, PrefType::Float, PrefType::String})
        EXPECT_EQ(PrefStore::ParseType(PrefStore::TypeName(t)), t);
    EXPECT_STREQ(PrefStore::TypeName(PrefType::String), "string");
    // Parsing takes exact names only: other case, longer or shorter forms and a trailing space all
    // fail.
    for (const char* bad : {"", "Int", "integer", "str", "float "}) EXPECT_FALSE(PrefStore::ParseType(bad)) << bad;
}

} // namespace
