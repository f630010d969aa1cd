// The store answers reads from its own copy of the values: after every set, refused
// set, batch, failure and write-through, what it reads must be what the file (or,
// while the file cannot be written, the pending values) holds.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/prefs/PrefStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

using engine::PrefEntry;
using engine::PrefState;
using engine::PrefStore;
using engine::PrefType;
using prefs_test::TempDir;

namespace {

// Every entry as one line "key type text", in key order.
std::string Listing(const std::vector<PrefEntry>& entries) {
    std::string out;
    for (const PrefEntry& e : entries) out += e.key + " " + PrefStore::TypeName(e.type) + " " + e.text + "\n";
    return out;
}

// What a separate reader of the file sees.
std::string FileListing(const std::string& path) {
    PrefStore reader;
    if (!reader.OpenReadOnly(path)) return "(unreadable)";
    return Listing(reader.List());
}

// Reads every key of `keys` through each typed read, as one line per key.
std::string TypedReads(PrefStore& store, const std::vector<std::string>& keys) {
    std::string out;
    for (const std::string& k : keys) {
        std::string kept = "stale";
        const bool isString = store.GetString(k, kept);
        out += k + " has=" + std::to_string(store.HasKey(k)) + " int=" + std::to_string(store.GetInt(k)) +
               " float=" + PrefStore::FormatFloat(store.GetFloat(k)) + " string=" + store.GetString(k) +
               " kept=" + (isString ? kept : "-") + (isString || kept.empty() ? "" : " (not emptied)") + "\n";
    }
    return out;
}

struct Step {
    const char* what;
    std::function<void(PrefStore&)> run;
};

} // namespace

TEST(PrefStoreReadCopy, ReadsAgreeWithTheFileAfterEverySet) {
    TempDir dir;
    const std::string path = dir.File("prefs.sqlite");
    {
        // Values already in the file are read from the first moment.
        PrefStore first;
        ASSERT_TRUE(first.Open(path));
        first.SetInt("TotalCoins", 5000);
        first.SetString("Name", "Ann");
    }
    PrefStore store;
    store.SetMessageSink([](const std::string&) {});
    ASSERT_TRUE(store.Open(path));
    const std::vector<std::string> keys{"TotalCoins", "Name", "Volume", "Rifle", "Missing", ""};

    const Step steps[] = {
        {"opened", [](PrefStore&) {}},
        {"int replaced", [](PrefStore& s) { EXPECT_TRUE(s.SetInt("TotalCoins", -12)); }},
        {"float added", [](PrefStore& s) { EXPECT_TRUE(s.SetFloat("Volume", 0.1f)); }},
        {"type changed", [](PrefStore& s) { EXPECT_TRUE(s.SetString("TotalCoins", "lots")); }},
        {"long string", [](PrefStore& s) { EXPECT_TRUE(s.SetString("Name", std::string(100, 'x'))); }},
        {"NaN refused", [](PrefStore& s) { EXPECT_FALSE(s.SetFloat("Volume", std::nanf(""))); }},
        {"bad key refused", [](PrefStore& s) { EXPECT_FALSE(s.SetInt("", 1)); }},
        {"batch",
         [](PrefStore& s) {
             s.BeginBatch();
             s.SetInt("TotalCoins", 300);
             s.BeginBatch();
             s.SetString("Rifle", "Purchase");
             EXPECT_TRUE(s.CommitBatch());
             EXPECT_TRUE(s.CommitBatch());
         }},
        {"infinity", [](PrefStore& s) { EXPECT_TRUE(s.SetFloat("Volume", std::numeric_limits<float>::infinity())); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run(store);
        ASSERT_EQ(store.state(), PrefState::Saving);
        EXPECT_EQ(Listing(store.List()), FileListing(path));
        PrefStore reader;
        ASSERT_TRUE(reader.OpenReadOnly(path));
        EXPECT_EQ(TypedReads(store, keys), TypedReads(reader, keys));
        for (const std::string& k : keys) {
            auto mine = store.Find(k), theirs = reader.Find(k);
            ASSERT_EQ(mine.has_value(), theirs.has_value()) << k;
            if (mine) EXPECT_EQ(Listing({*mine}), Listing({*theirs}));
        }
    }
    EXPECT_EQ(store.GetInt("TotalCoins"), 300);
    EXPECT_EQ(store.GetString("Name"), std::string(100, 'x'));
}

TEST(PrefStoreReadCopy, AKeptStringIsFilledInPlace) {
    TempDir dir;
    PrefStore store;
    ASSERT_TRUE(store.Open(dir.File("prefs.sqlite")));
    store.SetString("Equiped", "Rifle");
    store.SetString("Empty", "");
    store.SetInt("Coins", 7);

    std::string kept;
    kept.reserve(64);
    const char* buffer = kept.data();
    struct Case {
        const char* key;
        bool found;
        const char* text;
    };
    const Case cases[] = {{"Equiped", true, "Rifle"}, {"Empty", true, ""}, {"Coins", false, ""}, {"Missing", false, ""}};
    for (const Case& c : cases) {
        kept = "previous";
        EXPECT_EQ(store.GetString(c.key, kept), c.found) << c.key;
        EXPECT_EQ(kept, c.text) << c.key;
        EXPECT_EQ(kept.data(), buffer) << c.key << ": the kept buffer is reused";
    }
}

#ifdef FPS_HELPER_prefs_locker

// A set that cannot reach the file is still read back (it waits in memory), and
// once the file can be written the reads follow the file again, including what
// another program wrote to it meanwhile.
TEST(PrefStoreReadCopy, FailedWritesAndWriteThroughKeepReadsInStep) {
    using namespace std::chrono_literals;
    TempDir dir;
    const std::string path = dir.File("prefs.sqlite");
    PrefStore store;
    store.SetMessageSink([](const std::string&) {});
    ASSERT_TRUE(store.Open(path));
    store.SetInt("TotalCoins", 5000);
    store.SetString("Name", "Ann");
    store.SetBusyTimeout(50);
    {
        prefs_test::HelperProcess lock(FPS_HELPER_prefs_locker, {path, "60"});
        ASSERT_TRUE(lock.started());
        ASSERT_EQ(lock.ReadLine(20s), std::optional<std::string>("locked"));

        EXPECT_FALSE(store.SetInt("TotalCoins", 4000));
        EXPECT_EQ(store.state(), PrefState::Pending);
        EXPECT_EQ(store.GetInt("TotalCoins"), 4000);
        EXPECT_EQ(store.GetString("Name"), "Ann"); // what the file held is still read
        // A batch that fails stays whole in what is read.
        store.BeginBatch();
        EXPECT_FALSE(store.SetString("Rifle", "Purchase"));
        EXPECT_FALSE(store.CommitBatch());
        EXPECT_EQ(store.GetString("Rifle"), "Purchase");
        EXPECT_EQ(Listing(store.List()), "Name string Ann\nRifle string Purchase\nTotalCoins int 4000\n");

        lock.CloseInput();
        EXPECT_EQ(lock.ReadLine(20s), std::optional<std::string>("released"));
        lock.Wait();
    }
    {
        PrefStore other;
        ASSERT_TRUE(other.Open(path));
        other.SetInt("FromElsewhere", 1);
    }
    ASSERT_TRUE(store.WriteThrough());
    EXPECT_EQ(store.state(), PrefState::Saving);
    EXPECT_EQ(store.GetInt("FromElsewhere"), 1);
    EXPECT_EQ(Listing(store.List()), FileListing(path));
    EXPECT_EQ(store.GetInt("TotalCoins"), 4000);
}

#endif
