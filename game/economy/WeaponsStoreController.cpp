/*
 * Keeps the weapon catalogue in memory and the player's belongings in the preference store. Each
 * weapon's ownership is a string stored under the weapon's own name, the equipped weapon is a name
 * under one shared key, and grenades and armour are counters changed through StoredCounter. Awake
 * fills in missing entries and hands out the first run's stock. The other methods then read or
 * write the preferences directly, so there is no second copy to keep in step. Payment happens in
 * the callers.
 */
#include "game/economy/WeaponsStoreController.h"


#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/Scene.h"
#include "engine/core/SingleCopy.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/economy/StoredCounter.h"
#include "game/shell/PrefKeys.h"

namespace game {

void WeaponsStoreController::Weapons::Reflect(engine::TypeBuilder<Weapons>& t) {
    t.Name("WeaponsStoreController.Weapons")
        .Field("WeaponName", &Weapons::WeaponName)
        .Field("Price", &Weapons::Price)
        .Field("damageBar", &Weapons::damageBar)
        .Field("handlingBar", &Weapons::handlingBar)
        .Field("powerBar", &Weapons::powerBar)
        .Field("rangeBar", &Weapons::rangeBar)
        .Field("damagePrcnt", &Weapons::damagePrcnt)
        .Field("handlingPrcnt", &Weapons::handlingPrcnt)
        .Field("powerPrcnt", &Weapons::powerPrcnt)
        .Field("rangePrcnt", &Weapons::rangePrcnt);
}

void WeaponsStoreController::Reflect(engine::TypeBuilder<WeaponsStoreController>& t) {
    t.Field("AllWeapons", &WeaponsStoreController::AllWeapons)
        .Field("GrenadePrice", &WeaponsStoreController::GrenadePrice)
        .Field("GrenadeCount", &WeaponsStoreController::GrenadeCount)
        .Field("ArmorPrice", &WeaponsStoreController::ArmorPrice)
        .Field("ArmorCount", &WeaponsStoreController::ArmorCount)
        .Method("PurchaseWeapon", &WeaponsStoreController::PurchaseWeapon)
        .Method("UnlockAllWeapons", &WeaponsStoreController::UnlockAllWeapons)
        .Method("EquipWeapon", &WeaponsStoreController::EquipWeapon)
        .Method("GiveGrenade", &WeaponsStoreController::GiveGrenade)
        .Method("consumeGrenade", &WeaponsStoreController::consumeGrenade)
        .Method("GiveArmor", &WeaponsStoreController::GiveArmor)
        .Method("consumeArmor", &WeaponsStoreController::consumeArmor)
        .Method("Testing", &WeaponsStoreController::Testing);
}

WeaponsStoreController* WeaponsStoreController::Instance() {
    return engine::SingleCopy<WeaponsStoreController>::Find(_Instance);
}

// The order matters: ownership entries are created at each start, and the part after the marker
// check runs only on the first one. The batch lives until the method returns, so it also covers
// the early returns.
void WeaponsStoreController::Awake() {
    // A copy from a reloaded scene goes at the end of the frame; it still registers
    // catalogue entries that have no key yet.
    engine::SingleCopy<WeaponsStoreController>::Keep(*this, _Instance, ObjCreated);

    // The first run's values go into the save file together: its marker never without
    // the starter weapon, also when the game is killed in the middle.
    engine::PlayerPrefs::Batch batch;
    // Runs at every start, so weapons added to the catalogue later begin not owned.
    for (const Weapons& w : AllWeapons)
        if (!engine::PlayerPrefs::HasKey(w.WeaponName))
            engine::PlayerPrefs::SetString(w.WeaponName, PrefKeys::Values::NotOwned);

    // Only the presence of the key counts, not its value. Without this check each start would
    // reset the grenades to 2 and the armour to 0, and equip the starter weapon again.
    if (engine::PlayerPrefs::HasKey(PrefKeys::SetWeaponsRef)) return;
    engine::PlayerPrefs::SetInt(PrefKeys::TotalGrenades, 2);
    engine::PlayerPrefs::SetInt(PrefKeys::TotalAmor, 0);
    engine::PlayerPrefs::SetString(PrefKeys::SetWeaponsRef, PrefKeys::Values::Set);
    // The index counts from zero, so the list must be longer than it: for the fifth entry the
    // index is 4, a list of 4 stops here and a list of 5 passes.
    if (AllWeapons.size() <= kStarterWeaponIndex) {
        engine::Debug::LogError("WeaponsStoreController: the weapon catalogue needs at least " +
                                std::to_string(kStarterWeaponIndex + 1) +
                                " entries (the starter weapon is the fifth); no starter weapon given");
        return;
    }
    // The reference points into AllWeapons and stays valid because neither call below changes the
    // list. PurchaseWeapon replaces the not-owned value that the loop may have just stored.
    const std::string& starter = AllWeapons[kStarterWeaponIndex].WeaponName;
    PurchaseWeapon(starter);
    EquipWeapon(starter);
}

// There is no early exit, so the last entry wins when a name occurs twice: with prices 100 and
// then 200, the one at 200 is returned. The pointer is null for an unknown name and must not be
// kept across changes to AllWeapons.
const WeaponsStoreController::Weapons* WeaponsStoreController::Find(const std::string& name) const {
    const Weapons* found = nullptr;
    for (const Weapons& w : AllWeapons)
        if (w.WeaponName == name) found = &w;
    return found;
}

std::string WeaponsStoreController::GetWeaponStatus(const std::string& WeaponName) const {
    return engine::PlayerPrefs::GetString(WeaponName);
}

// Only marks the weapon as owned: it takes no cash and does not look the name up, so callers pay
// and check the catalogue first.
void WeaponsStoreController::PurchaseWeapon(const std::string& WeaponName) {
    engine::PlayerPrefs::SetString(WeaponName, PrefKeys::Values::Purchase);
}

void WeaponsStoreController::UnlockAllWeapons() {
    engine::PlayerPrefs::Batch batch; // every weapon or none
    for (const Weapons& w : AllWeapons) PurchaseWeapon(w.WeaponName);
}

std::string WeaponsStoreController::GetEquipedWeapon() const { return engine::PlayerPrefs::GetString(PrefKeys::Equiped); }

// Stores the name as given, without checking ownership. The previous weapon needs no update, since
// being equipped is a single shared value.
void WeaponsStoreController::EquipWeapon(const std::string& WeaponName) {
    engine::PlayerPrefs::SetString(PrefKeys::Equiped, WeaponName);
}

// An unknown name gives 0, the same answer as a weapon priced at 0, so callers that charge money
// ask HasWeapon first.
int WeaponsStoreController::GetWeaponPrice(const std::string& WeaponName) const {
    const Weapons* w = Find(WeaponName);
    return w ? w->Price : 0;
}

float WeaponsStoreController::GetWeaponDamagePrcnt(const std::string& WeaponName) const {
    const Weapons* w = Find(WeaponName);
    return w ? w->damagePrcnt : 0.0f;
}

// Accuracy has no field of its own; it is the catalogue's handlingPrcnt.
float WeaponsStoreController::GetWeaponAccuracy(const std::string& WeaponName) const {
    const Weapons* w = Find(WeaponName);
    return w ? w->handlingPrcnt : 0.0f;
}

// Reload is read from powerPrcnt, so changing that value also changes the power percentage shown
// in the weapon store.
float WeaponsStoreController::GetWeaponReload(const std::string& WeaponName) const {
    const Weapons* w = Find(WeaponName);
    return w ? w->powerPrcnt : 0.0f;
}

// Fire rate is read from rangePrcnt, the value the weapon store shows as the range percentage.
float WeaponsStoreController::GetWeaponFireRate(const std::string& WeaponName) const {
    const Weapons* w = Find(WeaponName);
    return w ? w->rangePrcnt : 0.0f;
}

int WeaponsStoreController::GetGrenadeCount() const { return engine::PlayerPrefs::GetInt(PrefKeys::TotalGrenades); }
void WeaponsStoreController::GiveGrenade(int quantity) { StoredCounter::Add(PrefKeys::TotalGrenades, quantity); }
// With none left the stored count becomes 0 whatever the quantity, so repeated calls on an empty
// stock do not push it below zero.
void WeaponsStoreController::consumeGrenade(int quantity) { StoredCounter::SpendOrEmpty(PrefKeys::TotalGrenades, quantity); }
int WeaponsStoreController::GetArmorCount() const { return engine::PlayerPrefs::GetInt(PrefKeys::TotalAmor); }
void WeaponsStoreController::GiveArmor(int quantity) { StoredCounter::Add(PrefKeys::TotalAmor, quantity); }
void WeaponsStoreController::consumeArmor(int quantity) { StoredCounter::SpendOrEmpty(PrefKeys::TotalAmor, quantity); }

// The result tells whether the throw was charged, not whether a grenade was left. Once everything
// is unlocked it is false and the count stays; otherwise it is true, even with 0 stored.
bool WeaponsStoreController::GrenadeThrown() {
    if (engine::PlayerPrefs::GetString(PrefKeys::UnlockedAll) == PrefKeys::Values::True) return false;
    consumeGrenade(1);
    return true;
}

// The RemoveAds value doubles as the marker that this has run, so a second call does nothing.
// UnlockedAll is not set here, so GrenadeThrown goes on counting grenades.
void WeaponsStoreController::Testing() {
    if (engine::PlayerPrefs::GetString(PrefKeys::RemoveAds) == PrefKeys::Values::True) return;
    // "remove_ads" alone would keep this from ever unlocking the weapons: both or neither.
    engine::PlayerPrefs::Batch batch;
    engine::PlayerPrefs::SetString(PrefKeys::RemoveAds, PrefKeys::Values::True);
    // Opens its own batch inside the one above; the flag and the weapons stay together only as
    // long as the inner batch does not write on its own.
    UnlockAllWeapons();
}

} // namespace game
