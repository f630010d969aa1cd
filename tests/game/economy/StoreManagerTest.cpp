/*
 * Checks the wallet, which keeps coins, medikits and experience in the saved preferences: its
 * first-run grant, the removal of surplus wallets and its arithmetic at the limits. The tests
 * write a preference, call a method and read the result back through the preferences or a getter.
 * Start-up work happens as soon as Spawn adds the component, while a surplus wallet disappears
 * only once a frame has run.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "game/GameTypes.h"
#include "game/economy/StoreManager.h"
#include "game/shell/PrefKeys.h"

using engine::GameObject;
using engine::PlayerPrefs;
using game::StoreManager;
namespace Keys = game::PrefKeys;

namespace {

struct StoreManagerTest : ::testing::Test {
    StoreManagerTest() {
        engine::RegisterEngineTypes();
        game::RegisterGameTypes();
    }
    // The engine owns the returned component. The pointer goes stale when a surplus wallet is
    // removed, so tests that cross a frame hold a Handle instead.
    static StoreManager* Spawn() { return GameObject::Create("Wallet")->AddComponent<StoreManager>(); }
    engine::Engine engine;
};

TEST_F(StoreManagerTest, FirstRunGrantsMedikitsAndExperienceButNoCash) {
    StoreManager* wallet = Spawn();
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::MediKitPack), 2);
    // GetInt also gives 0 for a missing key, so HasKey is needed to show that the zero was really
    // written. For coins it is the reverse: no entry exists and the total still reads 0.
    EXPECT_TRUE(PlayerPrefs::HasKey(Keys::TotalXP));
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TotalXP), 0);
    EXPECT_EQ(PlayerPrefs::GetString(Keys::SetInitialCurrency), "Set");
    EXPECT_FALSE(PlayerPrefs::HasKey(Keys::TotalCoins));
    EXPECT_EQ(wallet->GetTotalCoins(), 0);
    EXPECT_EQ(wallet->mediKitItemPrice, (std::vector<int>{500, 1000, 1500}));
    EXPECT_EQ(wallet->mediKitItemCount, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(StoreManager::Instance(), wallet);
}

TEST_F(StoreManagerTest, TheMarkerKeepsTheGrantsFromRepeating) {
    PlayerPrefs::SetString(Keys::SetInitialCurrency, "anything");  // counts by being present
    // A repeated grant would turn this 0 into 2 and create the experience entry.
    PlayerPrefs::SetInt(Keys::MediKitPack, 0);
    Spawn();
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::MediKitPack), 0);
    EXPECT_FALSE(PlayerPrefs::HasKey(Keys::TotalXP));
}

TEST_F(StoreManagerTest, ASecondWalletRunsTheFirstRunStepThenRemovesItself) {
    StoreManager* first = Spawn();
    // Handles turn false when their object is destroyed, which a raw pointer cannot show.
    engine::Handle<StoreManager> keep(first);
    // Differs from the granted 2, so a second grant would be noticed.
    PlayerPrefs::SetInt(Keys::MediKitPack, 9);
    StoreManager* copy = Spawn();
    engine::Handle<GameObject> copyObject(&copy->gameObject());
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::MediKitPack), 9);  // the marker was there

    // A fresh store under a wallet that already claimed the role: the copy still
    // writes the first-run values before it goes.
    engine.services().prefs.SetMessageSink([](const std::string&) {});
    engine.services().prefs.Open("");  // an empty store in memory
    // If the marker had survived, the late copy would skip its grants and the checks after it
    // would prove nothing.
    ASSERT_FALSE(PlayerPrefs::HasKey(Keys::SetInitialCurrency));
    StoreManager* late = Spawn();
    engine::Handle<GameObject> lateObject(&late->gameObject());
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::MediKitPack), 2);
    EXPECT_EQ(PlayerPrefs::GetString(Keys::SetInitialCurrency), "Set");

    // One frame removes both copies; the first wallet stays and remains the instance.
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(copyObject);
    EXPECT_FALSE(lateObject);
    ASSERT_TRUE(keep);
    EXPECT_EQ(StoreManager::Instance(), keep.get());
}

TEST_F(StoreManagerTest, SpendingCountsANegativeBalanceAsZeroAndAddingHasNoCap) {
    StoreManager* wallet = Spawn();
    struct Case {
        int stored, amount, want;
    };
    // Spending raises a negative balance to 0 and then subtracts: -10 less 5 gives -5, not -15.
    // INT_MIN less 1 gives -1, so the subtraction does not overflow.
    const std::vector<Case> spend = {
        {-10, 5, -5},
        {-20, 100, -100},
        {1500, 1500, 0},
        {100, 130, -30},  // no check of its own: callers check first
        {INT_MIN, 1, -1},
    };
    for (const Case& c : spend) {
        SCOPED_TRACE(std::to_string(c.stored) + " - " + std::to_string(c.amount));
        PlayerPrefs::SetInt(Keys::TotalCoins, c.stored);
        wallet->consumeCoins(c.amount);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::TotalCoins), c.want);
        // Medikits are spent by the same rule as coins, so they share the table.
        PlayerPrefs::SetInt(Keys::MediKitPack, c.stored);
        wallet->consumeMediKit(c.amount);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::MediKitPack), c.want);
    }

    // Adding keeps a debt: -10 plus 5 is -5, where starting from 0 would give 5.
    const std::vector<Case> add = {
        {-10, 5, -5},
        {1000000, 10000, 1010000},
        {INT_MAX - 1, 500, INT_MAX},  // stops at the top instead of turning negative
    };
    for (const Case& c : add) {
        SCOPED_TRACE(std::to_string(c.stored) + " + " + std::to_string(c.amount));
        // The three balances start from the same value, so one expected result fits them all.
        for (const char* key : {Keys::TotalCoins, Keys::MediKitPack, Keys::TotalXP}) {
            PlayerPrefs::SetInt(key, c.stored);
        }
        wallet->addCoins(c.amount);
        wallet->GiveMediKit(c.amount);
        wallet->AddXP(c.amount);
        EXPECT_EQ(wallet->GetTotalCoins(), c.want);
        EXPECT_EQ(wallet->GetMediKit(), c.want);
        EXPECT_EQ(wallet->GetTotalXP(), c.want);
    }
}

} // namespace
