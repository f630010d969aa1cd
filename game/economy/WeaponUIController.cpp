/*
 * Shows one weapon at a time and sells weapons, grenades and armour. The current weapon is held
 * both as an index into AlWeapons, used by the arrows, and as a name, used for lookups,
 * preferences, buying and equipping. Display changes of the weapon go through UpdateWeaponUI,
 * which records the name, fills the labels, switches the previews and derives the buttons from the
 * stored ownership. Purchases go through Buy, which takes one callback to hand over the item and
 * another to show the result.
 */
#include "game/economy/WeaponUIController.h"

#include "engine/content/TemplateCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/format/Format.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Canvas.h"
#include "game/economy/CashPurchase.h"
#include "game/economy/StorePopUps.h"
#include "game/economy/WeaponsStoreController.h"
#include "game/menu/MainUIController.h"
#include "game/menu/PopUpHooks.h"
#include "game/shell/PrefKeys.h"
#include "game/shell/SoundController.h"

namespace game {

namespace {

// Switches the whole object that carries the component, not just the component, and skips an
// unassigned handle.
template <class T>
void ShowStorePartOf(const engine::Handle<T>& part, bool visible) {
    if (T* p = part.get()) p->gameObject().SetActive(visible);
}

void ShowStoreObject(const engine::Handle<engine::GameObject>& object, bool visible) {
    if (object) object->SetActive(visible);
}

void SetStatBarFill(const engine::Handle<engine::Image>& bar, float amount) {
    if (bar) bar->SetFillAmount(amount);
}

// The number is printed unscaled, since the catalogue keeps percentages apart from the bar fill
// amounts.
std::string StatPercent(float value) { return engine::Format::General(value) + "%"; }

} // namespace

void WeaponUIController::Reflect(engine::TypeBuilder<WeaponUIController>& t) {
    t.Field("GenericPopUp", &WeaponUIController::GenericPopUp)
        .Field("Canvas", &WeaponUIController::Canvas)
        .Field("PurchaseGrenadeBtn", &WeaponUIController::PurchaseGrenadeBtn)
        .Field("WeaponNameText", &WeaponUIController::WeaponNameText)
        .Field("WeaponPriceText", &WeaponUIController::WeaponPriceText)
        .Field("WeaponPriceImage", &WeaponUIController::WeaponPriceImage)
        .Field("WeaponPurchaseButton", &WeaponUIController::WeaponPurchaseButton)
        .Field("EquipedButton", &WeaponUIController::EquipedButton)
        .Field("damageBar", &WeaponUIController::damageBar)
        .Field("handlingBar", &WeaponUIController::handlingBar)
        .Field("powerBar", &WeaponUIController::powerBar)
        .Field("rangeBar", &WeaponUIController::rangeBar)
        .Field("damagePrcnt", &WeaponUIController::damagePrcnt)
        .Field("handlingPrcnt", &WeaponUIController::handlingPrcnt)
        .Field("powerPrcnt", &WeaponUIController::powerPrcnt)
        .Field("rangePrcnt", &WeaponUIController::rangePrcnt)
        .Field("GrenadePriceText", &WeaponUIController::GrenadePriceText)
        .Field("GrenadeCountText", &WeaponUIController::GrenadeCountText)
        .Field("TotalGrenadeText", &WeaponUIController::TotalGrenadeText)
        .Field("AmorPriceText", &WeaponUIController::AmorPriceText)
        .Field("ArmorCountText", &WeaponUIController::ArmorCountText)
        .Field("TotalAmorText", &WeaponUIController::TotalAmorText)
        .Field("AlWeapons", &WeaponUIController::AlWeapons)
        .Field("weaponRootObject", &WeaponUIController::weaponRootObject)
        .Field("ref_MainUIController", &WeaponUIController::ref_MainUIController)
        .Field("CurrentWeaponName", &WeaponUIController::CurrentWeaponName)
        .Field("CurrentWeaponIndex", &WeaponUIController::CurrentWeaponIndex)
        .Method("NextWeopon", &WeaponUIController::NextWeopon)
        .Method("PreWeapon", &WeaponUIController::PreWeapon)
        .Method("PurchaseWeapon", &WeaponUIController::PurchaseWeapon)
        .Method("EquipWeapon", &WeaponUIController::EquipWeapon)
        .Method("PurchaseGrenade", &WeaponUIController::PurchaseGrenade)
        .Method("PurchaseArmor", &WeaponUIController::PurchaseArmor)
        .Method("WeaponsScreen", &WeaponUIController::WeaponsScreen)
        .Method("WeaponStoreMain", &WeaponUIController::WeaponStoreMain)
        .Method("SetWeaponToKnifeForTutorial", &WeaponUIController::SetWeaponToKnifeForTutorial)
        .Method("EnableThisWeapon", &WeaponUIController::EnableThisWeapon)
        .Method("UpdateWeaponUI", &WeaponUIController::UpdateWeaponUI)
        .Method("UpdateAmorUI", &WeaponUIController::UpdateAmorUI)
        .Method("UpdateGrenadeUI", &WeaponUIController::UpdateGrenadeUI);
}

// The callback captures this component, so it must not run after the component is gone.
// PurchaseWeapon relies on it: that method hides the preview before any pop-up opens and does not
// show it again itself.
void WeaponUIController::Awake() {
    // Closing any pop-up while this screen is up shows the preview again.
    PopUpHooks::InstallShowWeaponPreview(this, [this] { ShowPreviewRoot(true); });
}

// Index and name are set separately and must agree: kFirstPreview has to be the name of the first
// entry in AlWeapons, or the arrows would step from a different weapon than the one shown. The
// menu lookup can come after the first refresh because UpdateWeaponUI does not use the menu.
void WeaponUIController::Start() {
    CurrentWeaponIndex = 0;
    UpdateWeaponUI(kFirstPreview);
    if (!ref_MainUIController) ref_MainUIController = engine::FindObjectOfType<MainUIController>();
    UpdateAmorUI();
    UpdateGrenadeUI();
}

// Runs at each enabling, so an unlock made since the last visit is picked up. It only hides; the
// objects are not shown again from here.
void WeaponUIController::OnEnable() {
    // Grenades are no longer spent once everything is unlocked: nothing to sell.
    if (engine::PlayerPrefs::GetString(PrefKeys::UnlockedAll) == PrefKeys::Values::True && PurchaseGrenadeBtn) {
        PurchaseGrenadeBtn->SetActive(false);
        ShowStorePartOf(TotalGrenadeText, false);
    }
}

void WeaponUIController::NextWeopon() { Step(+1); }
void WeaponUIController::PreWeapon() { Step(-1); }

// Shared by both arrows. The preview root is shown first because a purchase may have left it
// hidden.
void WeaponUIController::Step(int delta) {
    SoundController::PlayClickSound();
    ShowPreviewRoot(true);
    const int count = static_cast<int>(AlWeapons.size());
    // Also keeps the remainder below from dividing by zero.
    if (count == 0) return;
    // In C++ the remainder of a negative number is negative or zero, hence the added count. With 5
    // previews, stepping back from 0 gives -1, then 4 after adding 5; stepping forward from 4
    // gives 5, which wraps to 0.
    CurrentWeaponIndex = ((CurrentWeaponIndex + delta) % count + count) % count;
    // An empty slot passes an empty name instead of reading through null. The index has moved
    // already, so the next press carries on past that slot.
    const engine::GameObject* preview = AlWeapons[static_cast<size_t>(CurrentWeaponIndex)].get();
    UpdateWeaponUI(preview ? preview->name() : std::string());
}

void WeaponUIController::ShowPreviewRoot(bool visible) { ShowStoreObject(weaponRootObject, visible); }

// Buys the weapon named by CurrentWeaponName, not the one at CurrentWeaponIndex. The preview is
// hidden first so that it is out of the way of whichever pop-up follows.
void WeaponUIController::PurchaseWeapon() {
    SoundController::PlayClickSound();
    ShowPreviewRoot(false);
    WeaponsStoreController* inventory = WeaponsStoreController::Instance();
    // A copy, so that paying, giving and congratulating all use the same name even if
    // CurrentWeaponName changes in between.
    const std::string name = CurrentWeaponName;
    // A preview the catalogue does not know has no price to pay.
    if (!inventory || !inventory->HasWeapon(name)) {
        CashPurchase::Refused(name);
        StorePopUps::Unavailable(GenericPopUp, Canvas.get());
        return;
    }
    // The first callback records ownership and equips; the second only changes the screen, and Buy
    // runs it after a successful purchase. Both capture by reference and are valid only during
    // this call.
    Buy(
        name, inventory->GetWeaponPrice(name),
        [&] {
            inventory->PurchaseWeapon(name);
            inventory->EquipWeapon(name);
        },
        [&] {
            // An equipped weapon needs neither button, which is the same state UpdateWeaponUI
            // derives for the two.
            ShowStorePartOf(WeaponPurchaseButton, false);
            ShowStorePartOf(EquipedButton, false);
            Congratulate(name + " successfully purchased ");
        });
}

// Ownership is not checked here: UpdateWeaponUI offers EquipedButton only for a weapon that is
// owned and not yet equipped.
void WeaponUIController::EquipWeapon() {
    SoundController::PlayClickSound();
    if (WeaponsStoreController* inventory = WeaponsStoreController::Instance())
        inventory->EquipWeapon(CurrentWeaponName);
    ShowStorePartOf(WeaponPurchaseButton, false);
    ShowStorePartOf(EquipedButton, false);
}

void WeaponUIController::PurchaseGrenade() {
    SoundController::PlayClickSound();
    WeaponsStoreController* inventory = WeaponsStoreController::Instance();
    if (!inventory) return;
    // The total is read again in the second callback, after the pack has been added, so the label
    // shows the new count.
    Buy(
        "grenades", inventory->GrenadePrice, [inventory] { inventory->GiveGrenade(inventory->GrenadeCount); },
        [this] {
            UpdateGrenadeUI();
            Congratulate("Grenades purchased successfully");
        });
}

void WeaponUIController::PurchaseArmor() {
    SoundController::PlayClickSound();
    WeaponsStoreController* inventory = WeaponsStoreController::Instance();
    if (!inventory) return;
    // Same order as for grenades: the armour is added first, then UpdateAmorUI reads the new
    // total.
    Buy(
        "armor", inventory->ArmorPrice, [inventory] { inventory->GiveArmor(inventory->ArmorCount); },
        [this] {
            UpdateAmorUI();
            Congratulate("Amor successfully purchased ");
        });
}

// The menu's cash label is refreshed before the bought callback opens its pop-up. On the other two
// results bought is not called, so a caller's follow-up work belongs there and not after this
// call.
void WeaponUIController::Buy(const std::string& item, int price, const std::function<void()>& give,
                             const std::function<void()>& bought) {
    switch (CashPurchase::Buy(item, price, give)) {
    case CashPurchase::Result::Bought:
        RefreshMenuCash();
        bought();
        break;
    case CashPurchase::Result::NotEnoughCash: NotEnoughCash(); break;
    case CashPurchase::Result::Unavailable: StorePopUps::Unavailable(GenericPopUp, Canvas.get()); break;
    }
}

// Repeating the refresh for the remembered name brings back the preview that WeaponStoreMain
// switched off, and picks up ownership changes.
void WeaponUIController::WeaponsScreen() { UpdateWeaponUI(CurrentWeaponName); }

// Only the preview objects are switched off. The current name and index stay, which lets
// WeaponsScreen return to the same weapon.
void WeaponUIController::WeaponStoreMain() {
    UpdateGrenadeUI();
    for (const auto& preview : AlWeapons) ShowStoreObject(preview, false);
}

// Resets index and name together, to the same pair that Start sets, so the arrows continue from
// the first preview.
void WeaponUIController::SetWeaponToKnifeForTutorial() {
    CurrentWeaponIndex = 0;
    UpdateWeaponUI(kFirstPreview);
}

// Goes through the whole list, switching off each object that does not match. A name that matches
// nothing therefore hides all previews, and several objects with the same name are shown together.
void WeaponUIController::EnableThisWeapon(const std::string& WeaponName) {
    for (const auto& preview : AlWeapons)
        if (engine::GameObject* p = preview.get()) p->SetActive(p->name() == WeaponName);
}

// The name argument is both the catalogue key and the preference key for ownership. It does not
// touch CurrentWeaponIndex, so a caller that changes the weapon sets the index itself.
void WeaponUIController::UpdateWeaponUI(const std::string& WeaponName) {
    // WeaponsScreen passes CurrentWeaponName itself, making this a self-assignment, which
    // std::string allows.
    CurrentWeaponName = WeaponName;
    engine::SetLabel(WeaponNameText, WeaponName);
    WeaponsStoreController* inventory = WeaponsStoreController::Instance();
    // Without a store or a catalogue entry the price and statistics keep their previous contents,
    // while the previews and buttons below are still updated.
    if (const WeaponsStoreController::Weapons* w = inventory ? inventory->FindWeapon(WeaponName) : nullptr) {
        engine::SetLabel(WeaponPriceText, std::to_string(w->Price));
        SetStatBarFill(damageBar, w->damageBar);
        SetStatBarFill(handlingBar, w->handlingBar);
        SetStatBarFill(powerBar, w->powerBar);
        SetStatBarFill(rangeBar, w->rangeBar);
        engine::SetLabel(damagePrcnt, StatPercent(w->damagePrcnt));
        engine::SetLabel(handlingPrcnt, StatPercent(w->handlingPrcnt));
        engine::SetLabel(powerPrcnt, StatPercent(w->powerPrcnt));
        engine::SetLabel(rangePrcnt, StatPercent(w->rangePrcnt));
    }
    EnableThisWeapon(WeaponName);

    // Being equipped outranks being owned. A weapon that is neither gets the purchase button and
    // price tag, one that is owned but not equipped gets only EquipedButton, and the equipped one
    // gets none of the three.
    const bool equipped = engine::PlayerPrefs::GetString(PrefKeys::Equiped) == WeaponName;
    const bool owned = engine::PlayerPrefs::GetString(WeaponName) == PrefKeys::Values::Purchase;
    ShowStorePartOf(WeaponPurchaseButton, !equipped && !owned);
    ShowStorePartOf(WeaponPriceImage, !equipped && !owned);
    ShowStorePartOf(EquipedButton, !equipped && owned);
}

// ArmorCount is what one pack contains, while GetArmorCount reads what the player holds. With
// packs of 2 and 5 held, the labels read QUANTITY 2 and TOTAL ARMOR: 5.
void WeaponUIController::UpdateAmorUI() {
    WeaponsStoreController* inventory = WeaponsStoreController::Instance();
    if (!inventory) return;
    engine::SetLabel(AmorPriceText, "PRICE " + std::to_string(inventory->ArmorPrice));
    engine::SetLabel(ArmorCountText, "QUANTITY " + std::to_string(inventory->ArmorCount));
    engine::SetLabel(TotalAmorText, "TOTAL ARMOR: " + std::to_string(inventory->GetArmorCount()));
}

// Like the armour labels: pack price and pack size come from the store component, the total from
// the preferences.
void WeaponUIController::UpdateGrenadeUI() {
    WeaponsStoreController* inventory = WeaponsStoreController::Instance();
    if (!inventory) return;
    engine::SetLabel(GrenadePriceText, "PRICE " + std::to_string(inventory->GrenadePrice));
    engine::SetLabel(GrenadeCountText, "QUANTITY " + std::to_string(inventory->GrenadeCount));
    engine::SetLabel(TotalGrenadeText, "TOTAL GRENADE: " + std::to_string(inventory->GetGrenadeCount()));
}

void WeaponUIController::NotEnoughCash() { StorePopUps::NotEnoughCash(GenericPopUp, Canvas.get()); }

// Uses the menu controller's template, unlike the refusal pop-ups, which use this screen's
// GenericPopUp and Canvas. Without a menu controller no congratulation appears.
void WeaponUIController::Congratulate(const std::string& message) {
    StorePopUps::Congratulations(ref_MainUIController.get(), message);
}

void WeaponUIController::RefreshMenuCash() {
    if (MainUIController* menu = ref_MainUIController.get()) menu->updateTotalCoinsText();
}

} // namespace game
