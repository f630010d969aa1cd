/*
 * Drives the weapon store screen through its button methods and checks what the player sees and
 * what is stored. The fixture builds the store, the menu and the inventory; a test opens the
 * screen, sets cash or ownership, calls a store method, then reads back labels, button visibility,
 * pop-ups and saved values. Ownership is a preference string kept under the weapon's name, so
 * tests can grant a weapon by writing that string. Cash has to be set after Open() and before a
 * purchase, since each purchase is judged against the balance at that moment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/menu/PopUpHooks.h"
#include "tests/game/economy/WeaponStoreTestSupport.h"

using engine::GameObject;
using store_test::WeaponStoreFixture;
namespace Keys = game::PrefKeys;

namespace {

// Build() runs in the constructor, so the objects exist before a test body starts, yet the screen
// stays unopened until Open(). That gap lets a test change the inventory first, as the free
// grenade test does.
struct WeaponUIControllerTest : ::testing::Test, WeaponStoreFixture {
    WeaponUIControllerTest() { Build(); }
    // Jumps straight to a weapon by name, so a test need not count arrow presses to reach it.
    void ShowWeapon(const std::string& name) { store->UpdateWeaponUI(name); }
};

TEST_F(WeaponUIControllerTest, OpensOnTheFirstPreviewWithItsPriceStatisticsAndPackLabels) {
    Open();
    EXPECT_EQ(store->currentWeaponName(), "Monster Axe");
    EXPECT_EQ(store->currentWeaponIndex(), 0);
    EXPECT_EQ(TextOf(store->WeaponNameText), "Monster Axe");
    EXPECT_EQ(TextOf(store->WeaponPriceText), "1500");
    // The bar takes a fraction from 0 to 1 while the labels take percentages, which keep their
    // decimals only when there are some: 55.5%, 12.25%, but 90%.
    EXPECT_FLOAT_EQ(store->damageBar->fillAmount(), 0.5f);
    EXPECT_EQ(TextOf(store->damagePrcnt), "55.5%");
    EXPECT_EQ(TextOf(store->handlingPrcnt), "90%");
    EXPECT_EQ(TextOf(store->rangePrcnt), "12.25%");
    EXPECT_EQ(TextOf(store->GrenadePriceText), "PRICE 1000");
    EXPECT_EQ(TextOf(store->GrenadeCountText), "QUANTITY 3");
    EXPECT_EQ(TextOf(store->TotalGrenadeText), "TOTAL GRENADE: 2");
    EXPECT_EQ(TextOf(store->AmorPriceText), "PRICE 1500");
    EXPECT_EQ(TextOf(store->ArmorCountText), "QUANTITY 2");
    EXPECT_EQ(TextOf(store->TotalAmorText), "TOTAL ARMOR: 0");
    // Only the shown weapon's preview is visible.
    for (const auto& preview : store->AlWeapons) EXPECT_EQ(preview->activeSelf(), preview->name() == "Monster Axe");
}

TEST_F(WeaponUIControllerTest, ButtonsFollowOwnershipAndTheEquippedWeapon) {
    Open();
    // Ownership is written directly, with no purchase, so the equipped weapon stays the first-run
    // one and Rifle is owned but not equipped.
    engine::PlayerPrefs::SetString("Rifle", Keys::Values::Purchase);
    struct Case {
        const char* weapon;
        bool buy, equip, priceTag;
    };
    // The three states exclude one another: an equipped weapon offers no button, an owned one only
    // equip, and an unowned one buy together with its price.
    const std::vector<Case> cases = {
        {"Starter", false, false, false},  // equipped on the first run
        {"Rifle", false, true, false},     // owned, not equipped
        {"Pistol", true, false, true},     // not owned
    };
    for (const Case& c : cases) {
        ShowWeapon(c.weapon);
        EXPECT_EQ(Shown(store->WeaponPurchaseButton), c.buy) << c.weapon;
        EXPECT_EQ(Shown(store->EquipedButton), c.equip) << c.weapon;
        EXPECT_EQ(Shown(store->WeaponPriceImage), c.priceTag) << c.weapon;
    }
}

TEST_F(WeaponUIControllerTest, ArrowsWrapAroundAtBothEnds) {
    Open();
    const int count = static_cast<int>(store->AlWeapons.size());
    // Stepping back from index 0 has to land on the last entry, not on -1.
    store->PreWeapon();
    EXPECT_EQ(store->currentWeaponIndex(), count - 1);
    EXPECT_EQ(store->currentWeaponName(), "Sniper");
    EXPECT_TRUE(store->AlWeapons.back()->activeSelf());
    store->NextWeopon();
    EXPECT_EQ(store->currentWeaponIndex(), 0);
    EXPECT_EQ(store->currentWeaponName(), "Monster Axe");
    // As many steps as there are previews must end where they began; an off-by-one in the wrap
    // would stop at a neighbour.
    for (int i = 0; i < count; ++i) store->NextWeopon();
    EXPECT_EQ(store->currentWeaponIndex(), 0) << "a full round comes back to the first";
}

TEST_F(WeaponUIControllerTest, BuyingTakesThePriceAndEquipsAtOnce) {
    Open();
    // The cash equals the price, the boundary case: 2000 - 2000 leaves 0, so the check must accept
    // equality.
    SetCash(2000);
    store->NextWeopon();  // Pistol, 2000
    store->PurchaseWeapon();
    EXPECT_EQ(Cash(), 0) << "exactly the price succeeds and leaves 0";
    EXPECT_EQ(Status("Pistol"), Keys::Values::Purchase);
    EXPECT_EQ(Equipped(), "Pistol");
    EXPECT_FALSE(Shown(store->WeaponPurchaseButton));
    // The equip button stays hidden too, because the purchase has already equipped the weapon.
    EXPECT_FALSE(Shown(store->EquipedButton));
    EXPECT_EQ(TextOf(menu->TotalCoins), "0") << "the menu's cash label is refreshed";
    // A success pop-up is looked for under the canvas, while the shortage and refusal pop-ups in
    // the tests below are looked for under root.
    auto congratulations = PopUpsUnder(*canvas);
    ASSERT_EQ(congratulations.size(), 1u);
    EXPECT_EQ(TitleOf(congratulations[0]), "CONGRATULATIONS");
    EXPECT_EQ(MessageOf(congratulations[0]), "Pistol successfully purchased ");
    EXPECT_FALSE(congratulations[0]->ExitButton->activeSelf());
}

TEST_F(WeaponUIControllerTest, TooLittleCashChangesNothingAndOffersAVideo) {
    Open();
    // One short of the price of 2000, the other side of the boundary.
    SetCash(1999);
    store->NextWeopon();
    store->PurchaseWeapon();
    EXPECT_EQ(Cash(), 1999);
    EXPECT_EQ(Status("Pistol"), Keys::Values::NotOwned);
    EXPECT_EQ(Equipped(), "Starter");
    EXPECT_FALSE(store->weaponRootObject->activeSelf()) << "the preview is hidden behind the pop-up";
    auto shortage = PopUpsUnder(*root);
    // The ASSERT stops the test here if no pop-up came up; indexing an empty list below would be
    // undefined behaviour.
    ASSERT_EQ(shortage.size(), 1u);
    EXPECT_EQ(TitleOf(shortage[0]), "NOT ENOUGH CASH");
    EXPECT_EQ(MessageOf(shortage[0]), "WATCH VIDEO AD TO GET 500 FREE CASH");
    EXPECT_EQ(shortage[0]->ButtonAction, "WatchVideo");
    EXPECT_TRUE(shortage[0]->ExitButton->activeSelf());
    // Closing it shows the preview again.
    shortage[0]->ClosePopUp();
    EXPECT_TRUE(store->weaponRootObject->activeSelf());
}

TEST_F(WeaponUIControllerTest, EquippingAnOwnedWeaponHidesBothButtons) {
    Open();
    engine::PlayerPrefs::SetString("Rifle", Keys::Values::Purchase);
    ShowWeapon("Rifle");
    ASSERT_TRUE(Shown(store->EquipedButton));
    store->EquipWeapon();
    EXPECT_EQ(Equipped(), "Rifle");
    EXPECT_FALSE(Shown(store->EquipedButton));
    EXPECT_FALSE(Shown(store->WeaponPurchaseButton));
}

TEST_F(WeaponUIControllerTest, PacksAddTheirSizeForTheirPrice) {
    Open();
    // Exactly one pack of each kind: 2500 - 1000 for grenades leaves 1500, and the armour pack
    // takes that to 0.
    SetCash(2500);
    store->PurchaseGrenade();
    EXPECT_EQ(Cash(), 1500);
    // The pack of 3 is added to the 2 grenades of the first run.
    EXPECT_EQ(inventory->GetGrenadeCount(), 5);
    EXPECT_EQ(TextOf(store->TotalGrenadeText), "TOTAL GRENADE: 5");
    store->PurchaseArmor();
    EXPECT_EQ(Cash(), 0);
    EXPECT_EQ(inventory->GetArmorCount(), 2);
    EXPECT_EQ(TextOf(store->TotalAmorText), "TOTAL ARMOR: 2");
    auto popUps = PopUpsUnder(*canvas);
    ASSERT_EQ(popUps.size(), 2u);
    EXPECT_EQ(MessageOf(popUps[0]), "Grenades purchased successfully");
    EXPECT_EQ(MessageOf(popUps[1]), "Amor successfully purchased ");
    store->PurchaseArmor();  // nothing left
    EXPECT_EQ(inventory->GetArmorCount(), 2);
    // Only the failed third purchase is found under root, so the two success pop-ups are not
    // counted here.
    EXPECT_EQ(PopUpsUnder(*root).size(), 1u);
}

TEST_F(WeaponUIControllerTest, FreeGrenadesAlwaysSucceed) {
    // The price is changed before Open(), so the screen is built with it.
    inventory->GrenadePrice = 0;
    Open();
    SetCash(0);
    store->PurchaseGrenade();
    store->PurchaseGrenade();
    EXPECT_EQ(Cash(), 0);
    // Two packs on top of the first-run stock: 2 + 3 + 3 = 8, with no shortage pop-up although the
    // cash is 0.
    EXPECT_EQ(inventory->GetGrenadeCount(), 8);
    EXPECT_TRUE(PopUpsUnder(*root).empty());
}

TEST_F(WeaponUIControllerTest, UnlockedEverythingHidesTheGrenadeOfferWhenEnabled) {
    Open();
    EXPECT_TRUE(store->PurchaseGrenadeBtn->activeSelf());
    engine::PlayerPrefs::SetString(Keys::UnlockedAll, Keys::Values::True);
    // The flag is written while the screen is already open, so it is switched off and on to make
    // it read the flag again.
    root->SetActive(false);
    root->SetActive(true);
    EXPECT_FALSE(store->PurchaseGrenadeBtn->activeSelf());
    EXPECT_FALSE(store->TotalGrenadeText->gameObject().activeSelf());
}

TEST_F(WeaponUIControllerTest, ClosingAnyPopUpShowsThePreviewAgain) {
    Open();
    // The preview is hidden by hand, so its return can only come from closing the pop-up.
    store->weaponRootObject->SetActive(false);
    SetCash(5000);
    store->PurchaseGrenade();  // a pop-up that did not hide the preview
    auto popUps = PopUpsUnder(*canvas);
    ASSERT_EQ(popUps.size(), 1u);
    popUps[0]->PopUpAction();  // "OK" closes
    EXPECT_TRUE(store->weaponRootObject->activeSelf());
}

// Bad content at run time: the purchase is refused with a pop-up; nothing is stored.
TEST_F(WeaponUIControllerTest, APreviewTheCatalogueDoesNotKnowOrANegativePriceIsNotSold) {
    Open();
    SetCash(5000);
    GameObject* stray = GameObject::Create("Laser");
    stray->transform().SetParent(&store->weaponRootObject->transform(), false);
    store->AlWeapons.push_back(stray);
    // The stray preview was appended last, so one step back from index 0 wraps round to it.
    store->PreWeapon();
    ASSERT_EQ(store->currentWeaponName(), "Laser");
    store->PurchaseWeapon();
    EXPECT_EQ(Cash(), 5000);
    // HasKey is stricter than comparing the status: not even an empty or not-owned entry may be
    // written for an unknown name.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Laser"));
    EXPECT_EQ(Equipped(), "Starter");

    // The catalogue entry is changed while the store is open, so the price has to be checked at
    // purchase time and not only on opening.
    inventory->AllWeapons[1].Price = -500;
    ShowWeapon("Pistol");
    store->PurchaseWeapon();
    EXPECT_EQ(Cash(), 5000) << "a negative price must not pay the player";
    EXPECT_EQ(Status("Pistol"), Keys::Values::NotOwned);
    auto refusals = PopUpsUnder(*root);
    // Neither pop-up was closed, so the refusals of Laser and Pistol are both still there.
    ASSERT_EQ(refusals.size(), 2u);
    for (auto* p : refusals) EXPECT_EQ(TitleOf(p), "NOT AVAILABLE");
}

TEST_F(WeaponUIControllerTest, TutorialShortcutAndStoreMainHidePreviewsAsAsked) {
    Open();
    // Moves to index 2 first; otherwise the return to index 0 below would prove nothing.
    store->NextWeopon();
    store->NextWeopon();
    store->SetWeaponToKnifeForTutorial();
    EXPECT_EQ(store->currentWeaponIndex(), 0);
    EXPECT_EQ(store->currentWeaponName(), "Monster Axe");
    store->WeaponStoreMain();
    for (const auto& preview : store->AlWeapons) EXPECT_FALSE(preview->activeSelf()) << preview->name();
    store->WeaponsScreen();
    EXPECT_TRUE(store->AlWeapons[0]->activeSelf());
}

} // namespace
