/*
 * Each button handler plays the click sound, finds the weapon store and, for a purchase, passes a
 * price and a callback to the private Buy. Buy hands both to CashPurchase and turns the result
 * into a label refresh or a pop-up. The UnlockedAll preference links Start, which reads it, with
 * UnlockAllWithCash, which writes it.
 */
#include "game/economy/WeaponSelectionUI.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/economy/CashPurchase.h"
#include "game/economy/StorePopUps.h"
#include "game/economy/WeaponsStoreController.h"
#include "game/menu/MainUIController.h"
#include "game/shell/PrefKeys.h"
#include "game/shell/SoundController.h"

namespace game {

void WeaponSelectionUI::Reflect(engine::TypeBuilder<WeaponSelectionUI>& t) {
    t.Field("UnlockButtons", &WeaponSelectionUI::UnlockButtons)
        .Field("ref_MainUIController", &WeaponSelectionUI::ref_MainUIController)
        .Method("PurchaseWeapon", &WeaponSelectionUI::PurchaseWeapon)
        .Method("EquipWeapon", &WeaponSelectionUI::EquipWeapon)
        .Method("PurchaseGrenade", &WeaponSelectionUI::PurchaseGrenade)
        .Method("UnlockAllWithCash", &WeaponSelectionUI::UnlockAllWithCash);
}

// The preference outlives the scene, so an unlock bought earlier hides the buttons again each time
// the screen starts.
void WeaponSelectionUI::Start() {
    if (!ref_MainUIController) ref_MainUIController = engine::FindObjectOfType<MainUIController>();
    if (engine::PlayerPrefs::GetString(PrefKeys::UnlockedAll) == PrefKeys::Values::True) HideUnlockButtons();
}

void WeaponSelectionUI::HideUnlockButtons() {
    for (const auto& button : UnlockButtons)
        if (button) button->SetActive(false);
}

void WeaponSelectionUI::PurchaseWeapon(const std::string& weaponName) {
    SoundController::PlayClickSound();
    WeaponsStoreController* inventory = WeaponsStoreController::Instance();
    MainUIController* menu = ref_MainUIController.get();
    // A name the catalogue does not know has no price to pay.
    if (!inventory || !inventory->HasWeapon(weaponName)) {
        CashPurchase::Refused(weaponName);
        StorePopUps::Unavailable(menu);
        return;
    }
    // GetWeaponPrice answers 0 for an unknown name, so the HasWeapon check has to come first or
    // such a name would reach Buy with a price of 0. The callback captures locals by reference and
    // must not be kept after this call returns.
    Buy(weaponName, inventory->GetWeaponPrice(weaponName), [&] {
        inventory->PurchaseWeapon(weaponName);
        inventory->EquipWeapon(weaponName);
    });
}

void WeaponSelectionUI::EquipWeapon(const std::string& weaponName) {
    SoundController::PlayClickSound();
    if (WeaponsStoreController* inventory = WeaponsStoreController::Instance()) inventory->EquipWeapon(weaponName);
}

void WeaponSelectionUI::PurchaseGrenade() {
    SoundController::PlayClickSound();
    WeaponsStoreController* inventory = WeaponsStoreController::Instance();
    if (!inventory) return;
    // GrenadeCount is the size of one pack, not the number the player holds.
    if (Buy("grenades", inventory->GrenadePrice, [inventory] { inventory->GiveGrenade(inventory->GrenadeCount); }))
        StorePopUps::Congratulations(ref_MainUIController.get(),
                                     "GRENADES PURCHASED SUCCESSFULLY AND ADDED INTO YOUR INVENTORY.");
}

void WeaponSelectionUI::UnlockAllWithCash() {
    SoundController::PlayClickSound();
    WeaponsStoreController* inventory = WeaponsStoreController::Instance();
    if (!inventory) return;
    // The flag is written in the same callback as the weapons, so a refused purchase changes
    // neither and the buttons stay visible.
    if (!Buy("unlock_all", kUnlockAllPrice, [inventory] {
            inventory->UnlockAllWeapons();
            engine::PlayerPrefs::SetString(PrefKeys::UnlockedAll, PrefKeys::Values::True);
        }))
        return;
    HideUnlockButtons();
    StorePopUps::Congratulations(ref_MainUIController.get(), "UNLOCK-All PURCHASED SUCCESSFULLY.");
}

// The result depends on the purchase alone: without a menu controller the label refresh is skipped
// and a bought item still returns true.
bool WeaponSelectionUI::Buy(const std::string& item, int price, const std::function<void()>& give) {
    MainUIController* menu = ref_MainUIController.get();
    switch (CashPurchase::Buy(item, price, give)) {
    case CashPurchase::Result::Bought:
        if (menu) menu->updateTotalCoinsText();
        return true;
    case CashPurchase::Result::NotEnoughCash: StorePopUps::NotEnoughCash(menu); break;
    case CashPurchase::Result::Unavailable: StorePopUps::Unavailable(menu); break;
    }
    return false;
}

} // namespace game
