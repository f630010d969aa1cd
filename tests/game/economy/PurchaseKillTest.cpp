// A purchase killed between its preference writes leaves the save file as before the
// purchase: never the cash taken without the item, nor the item without the cash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/prefs/PrefStore.h"
#include "game/shell/PrefKeys.h"
#include "tests/engine/prefs/PrefsTestSupport.h"
#include "tests/support/TestFiles.h"

namespace Keys = game::PrefKeys;

namespace {

// One row drives both halves of the test: a kill after each write from 1 to `writes`, then one
// uninterrupted run. A count that is too low leaves the later writes untested.
struct Purchase {
    const char* item;
    int writes;   // preference writes the purchase makes
    int price;
    // What the store holds for the item, as text: before and after the purchase.
    std::string (*given)(engine::PrefStore&);
    const char* before;
    const char* after;
};

std::string WeaponOwned(engine::PrefStore& s) { return s.GetString("Rifle") + "/" + s.GetString(Keys::Equiped); }
std::string Grenades(engine::PrefStore& s) { return std::to_string(s.GetInt(Keys::TotalGrenades)); }
std::string Medikits(engine::PrefStore& s) { return std::to_string(s.GetInt(Keys::MediKitPack)); }
// Takes the first letter of each weapon's entry in the listed order, then the flag: "NNNNP/" is
// Starter alone purchased with no flag text, "PPPPP/true" all five purchased.
std::string Unlocked(engine::PrefStore& s) {
    std::string all;
    for (const char* w : {"Knife", "Pistol", "Rifle", "Shotgun", "Starter"}) all += s.GetString(w).substr(0, 1);
    return all + "/" + s.GetString(Keys::UnlockedAll);
}

const std::vector<Purchase> kPurchases = {
    {"Rifle", 3, 4000, WeaponOwned, "NON/Starter", "Purchase/Rifle"},
    {"grenades", 2, 1000, Grenades, "2", "5"},
    {"medikits", 2, 500, Medikits, "2", "3"},
    {"unlock_all", 7, 30000, Unlocked, "NNNNP/", "PPPPP/true"},
};

struct Outcome {
    // -1 counts neither as killed by a signal nor as exited, so a helper that did not start fails
    // the test's status assertions.
    int status = -1;
    std::string printed;
    int cash = 0;
    std::string given;
};

Outcome RunPurchase(const std::string& path, const Purchase& p, int killAt) {
    Outcome o;
#ifdef FPS_HELPER_purchase_killer
    prefs_test::HelperProcess helper(FPS_HELPER_purchase_killer, {path, p.item, std::to_string(killAt)});
    if (!helper.started()) return o;
    if (auto line = helper.ReadLine(std::chrono::seconds(60))) o.printed = *line;
    o.status = helper.Wait();
#endif
    // Read only after the helper has ended. If the file does not open, cash stays 0 and `given`
    // empty, which match no row's expected values.
    engine::PrefStore store;
    if (store.OpenReadOnly(path)) {
        o.cash = store.GetInt(Keys::TotalCoins);
        o.given = p.given(store);
    }
    return o;
}

TEST(PurchaseKill, KilledAfterAnyWriteOfAPurchaseLeavesTheSaveAsBefore) {
#ifndef FPS_HELPER_purchase_killer
    // The skip returns from the test here, so the loops below do not run without the helper.
    GTEST_SKIP() << "purchase_killer helper not built";
#endif
    test::TempDir dir("purchase_kill");
    for (const Purchase& p : kPurchases) {
        // Every kill point gets its own file, so no run sees what an earlier one left. The four
        // rows make 3 + 2 + 2 + 7 = 14 kills.
        for (int killAt = 1; killAt <= p.writes; ++killAt) {
            const std::string path = (dir.path / (std::string(p.item) + std::to_string(killAt) + ".sqlite")).string();
            Outcome o = RunPurchase(path, p, killAt);
            // Checked before the balances, since unchanged cash proves nothing unless the helper
            // really died by SIGKILL.
            ASSERT_TRUE(WIFSIGNALED(o.status) && WTERMSIG(o.status) == SIGKILL)
                << p.item << " write " << killAt << ": status " << o.status;
            EXPECT_EQ(o.cash, 50000) << p.item << " killed after write " << killAt;
            EXPECT_EQ(o.given, p.before) << p.item << " killed after write " << killAt;
        }
        const std::string path = (dir.path / (std::string(p.item) + ".sqlite")).string();
        // Kill point 0 lies outside the 1-based writes and lets the purchase finish; the rifle
        // then leaves 50000 - 4000 = 46000.
        Outcome done = RunPurchase(path, p, 0);
        ASSERT_TRUE(WIFEXITED(done.status) && WEXITSTATUS(done.status) == 0) << p.item << ": " << done.status;
        EXPECT_EQ(done.printed, "bought") << p.item;
        EXPECT_EQ(done.cash, 50000 - p.price) << p.item;
        EXPECT_EQ(done.given, p.after) << p.item;
    }
}

} // namespace
