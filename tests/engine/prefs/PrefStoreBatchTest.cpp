// Sets made in a batch reach the save file together: another reader sees none of
// them until the outermost batch commits, and then all of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/prefs/PrefStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

using engine::PrefState;
using engine::PrefStore;
using prefs_test::TempDir;

namespace {

// Compares two views of one save file: what the open store reads back, and what FileHolds reads
// through a second, read-only store on the same path. FileHolds joins the coins and the rifle with
// a slash, so "5000/" means the starting coins are committed and Rifle reads as empty. The
// constructor puts those 5000 coins in the file before a test body runs, and the store's messages
// collect in a vector for tests that expect silence or a complaint.
struct PrefStoreBatchTest : ::testing::Test {
    TempDir dir;
    std::string path = dir.File("prefs.sqlite");
    PrefStore store;
    std::vector<std::string> messages;

    PrefStoreBatchTest() {
        // Set before Open, so a message from opening would also break the tests that count
        // messages.
        store.SetMessageSink([this](const std::string& m) { messages.push_back(m); });
        EXPECT_TRUE(store.Open(path));
        store.SetInt("TotalCoins", 5000);
    }

    // What another program reading the file sees now.
    std::string FileHolds() {
        PrefStore reader;
        if (!reader.OpenReadOnly(path)) return "(unreadable)";
        return std::to_string(reader.GetInt("TotalCoins")) + "/" + reader.GetString("Rifle");
    }
};

TEST_F(PrefStoreBatchTest, OtherReadersSeeNothingUntilTheBatchCommits) {
    store.BeginBatch();
    EXPECT_TRUE(store.InBatch());
    EXPECT_TRUE(store.SetInt("TotalCoins", 1000));
    EXPECT_TRUE(store.SetString("Rifle", "Purchase"));
    // The store itself reads what the batch staged.
    EXPECT_EQ(store.GetInt("TotalCoins"), 1000);
    EXPECT_EQ(store.GetString("Rifle"), "Purchase");
    EXPECT_EQ(FileHolds(), "5000/");
    EXPECT_TRUE(store.CommitBatch());
    EXPECT_FALSE(store.InBatch());
    EXPECT_EQ(FileHolds(), "1000/Purchase");
    EXPECT_EQ(store.state(), PrefState::Saving);
    EXPECT_TRUE(messages.empty());
}

TEST_F(PrefStoreBatchTest, NestedBatchesCommitWithTheOutermost) {
    store.BeginBatch();
    store.SetInt("TotalCoins", 1000);
    store.BeginBatch();
    store.SetString("Rifle", "Purchase");
    // True here only means the inner level closed; the file still reads "5000/".
    EXPECT_TRUE(store.CommitBatch());
    EXPECT_EQ(FileHolds(), "5000/") << "the inner end commits nothing";
    EXPECT_TRUE(store.CommitBatch());
    EXPECT_EQ(FileHolds(), "1000/Purchase");
}

TEST_F(PrefStoreBatchTest, SetsAfterABatchAreCommittedOneByOneAgain) {
    store.BeginBatch();
    store.SetInt("TotalCoins", 1000);
    store.CommitBatch();
    // Were the batch still open, this set would stay staged and the file would read "1000/".
    EXPECT_TRUE(store.SetString("Rifle", "Purchase"));
    EXPECT_EQ(FileHolds(), "1000/Purchase");
}

TEST_F(PrefStoreBatchTest, AnEndWithoutABeginningIsRefusedAndSaid) {
    EXPECT_FALSE(store.CommitBatch());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("never begun"), std::string::npos) << messages[0];
    // The refused commit must leave no batch behind: 7 reaches the file at once.
    EXPECT_TRUE(store.SetInt("TotalCoins", 7));
    EXPECT_EQ(FileHolds(), "7/");
}

} // namespace
