/*
 * Tests the selection screen's purchases: unlocking the whole catalogue, buying and equipping by
 * name, and buying grenades. The shared fixture builds the store, and the tests open it, set the
 * cash, call a method and then read the saved state and the pop-ups under the menu's canvas. Those
 * pop-ups stay there until closed, so later checks in a test count earlier ones too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/economy/WeaponStoreTestSupport.h"

using store_test::WeaponStoreFixture;
namespace Keys = game::PrefKeys;

namespace {

struct WeaponSelectionUITest : ::testing::Test, WeaponStoreFixture {
    // Build leaves the screen hidden, so a test can still change preferences before Open.
    WeaponSelectionUITest() { Build(); }
};

TEST_F(WeaponSelectionUITest, UnlockAllNeedsThirtyThousand) {
    Open();
    // One coin short: the cash, the weapon status and the unlock flag must stay as they were, and
    // the button must remain.
    SetCash(29999);
    selection->UnlockAllWithCash();
    EXPECT_EQ(Cash(), 29999);
    EXPECT_EQ(Status("Sniper"), Keys::Values::NotOwned);
    EXPECT_NE(engine::PlayerPrefs::GetString(Keys::UnlockedAll), Keys::Values::True);
    ASSERT_EQ(PopUpsUnder(*canvas).size(), 1u);
    EXPECT_EQ(TitleOf(PopUpsUnder(*canvas)[0]), "NOT ENOUGH CASH");
    EXPECT_TRUE(selection->UnlockButtons[0]->activeSelf());

    SetCash(30000);
    selection->UnlockAllWithCash();
    EXPECT_EQ(Cash(), 0);
    for (const auto& w : store_test::kWeapons) EXPECT_EQ(Status(w.name), Keys::Values::Purchase) << w.name;
    EXPECT_EQ(engine::PlayerPrefs::GetString(Keys::UnlockedAll), Keys::Values::True);
    EXPECT_FALSE(selection->UnlockButtons[0]->activeSelf());
    auto popUps = PopUpsUnder(*canvas);
    // The refusal from the first attempt is still open at index 0, so the success message is at
    // index 1.
    ASSERT_EQ(popUps.size(), 2u);
    EXPECT_EQ(MessageOf(popUps[1]), "UNLOCK-All PURCHASED SUCCESSFULLY.");
    // Grenades are unlimited now: the store hides its grenade offer the next time.
    root->SetActive(false);
    root->SetActive(true);
    EXPECT_FALSE(store->PurchaseGrenadeBtn->activeSelf());
    EXPECT_FALSE(inventory->GrenadeThrown()) << "no grenade is spent any more";
}

TEST_F(WeaponSelectionUITest, UnlockButtonsStayHiddenOnceEverythingIsUnlocked) {
    // Written before Open, because opening is when the button's visibility is decided.
    engine::PlayerPrefs::SetString(Keys::UnlockedAll, Keys::Values::True);
    Open();
    EXPECT_FALSE(selection->UnlockButtons[0]->activeSelf());
}

TEST_F(WeaponSelectionUITest, BuyingByNameEquipsWithoutAPopUp) {
    Open();
    // The Rifle costs 3500, leaving 100, which is too little for the Sniper below. That refusal
    // must leave the Rifle equipped.
    SetCash(3600);
    selection->PurchaseWeapon("Rifle");
    EXPECT_EQ(Cash(), 100);
    EXPECT_EQ(Status("Rifle"), Keys::Values::Purchase);
    EXPECT_EQ(Equipped(), "Rifle");
    EXPECT_EQ(TextOf(menu->TotalCoins), "100");
    EXPECT_TRUE(PopUpsUnder(*canvas).empty());

    selection->PurchaseWeapon("Sniper");  // 10000
    EXPECT_EQ(Cash(), 100);
    EXPECT_EQ(Status("Sniper"), Keys::Values::NotOwned);
    EXPECT_EQ(Equipped(), "Rifle");
    ASSERT_EQ(PopUpsUnder(*canvas).size(), 1u);
    EXPECT_EQ(TitleOf(PopUpsUnder(*canvas)[0]), "NOT ENOUGH CASH");

    // The Starter is owned from the first run, so it can be equipped without buying it.
    selection->EquipWeapon("Starter");
    EXPECT_EQ(Equipped(), "Starter");
}

TEST_F(WeaponSelectionUITest, GrenadePackOfTheSelection) {
    Open();
    SetCash(1000);
    selection->PurchaseGrenade();
    EXPECT_EQ(Cash(), 0);
    // 2 grenades from the first run plus a pack of 3.
    EXPECT_EQ(inventory->GetGrenadeCount(), 5);
    auto popUps = PopUpsUnder(*canvas);
    ASSERT_EQ(popUps.size(), 1u);
    EXPECT_EQ(MessageOf(popUps[0]), "GRENADES PURCHASED SUCCESSFULLY AND ADDED INTO YOUR INVENTORY.");

    // The cash is already 0, so this works only because the price is 0 too: 5 + 3 = 8.
    inventory->GrenadePrice = 0;
    selection->PurchaseGrenade();
    EXPECT_EQ(inventory->GetGrenadeCount(), 8) << "a free pack always succeeds";
}

TEST_F(WeaponSelectionUITest, UnknownNameIsRefused) {
    Open();
    // Enough for several of the weapons, so the refusal comes from the name and not the price. No
    // entry may be saved under it.
    SetCash(5000);
    selection->PurchaseWeapon("Laser");
    EXPECT_EQ(Cash(), 5000);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Laser"));
    ASSERT_EQ(PopUpsUnder(*canvas).size(), 1u);
    EXPECT_EQ(TitleOf(PopUpsUnder(*canvas)[0]), "NOT AVAILABLE");
}

} // namespace
