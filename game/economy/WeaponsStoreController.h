#pragma once
// The process-wide weapons inventory: the weapon catalogue with prices and display
// statistics, the grenade and armour pack offers, and ownership, the equipped weapon
// and the grenade and armour counts in the preference store. A weapon's name is its
// preference key ("Purchase" owned, "NON" not) and the name of its object in the
// first-person kit's weapon list. The entry at index 4 is the starter weapon.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/ProcessState.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class WeaponsStoreController : public engine::Component {
public:
    struct Weapons {
        std::string WeaponName;
        int Price = 0;
        // Fill fractions (0 to 1) of the store's four statistic bars.
        float damageBar = 0.0f;
        float handlingBar = 0.0f;
        float powerBar = 0.0f;
        float rangeBar = 0.0f;
        // The statistic values shown as numbers next to the bars.
        float damagePrcnt = 0.0f;
        float handlingPrcnt = 0.0f;
        float powerPrcnt = 0.0f;
        float rangePrcnt = 0.0f;

        static void Reflect(engine::TypeBuilder<Weapons>& t);
    };

    static constexpr size_t kStarterWeaponIndex = 4;

    std::vector<Weapons> AllWeapons;
    int GrenadePrice = 0;
    int GrenadeCount = 0;
    int ArmorPrice = 0;
    int ArmorCount = 0;

    static inline engine::Static<engine::Handle<WeaponsStoreController>> _Instance{{}};

    // The registered inventory, else the first active one in the loaded scenes (which
    // then becomes the registered one); null when there is none.
    static WeaponsStoreController* Instance();

    void Awake() override;

    std::string GetWeaponStatus(const std::string& WeaponName) const;
    void PurchaseWeapon(const std::string& WeaponName);
    void UnlockAllWeapons();
    std::string GetEquipedWeapon() const;
    void EquipWeapon(const std::string& WeaponName);
    // Whether the catalogue has an entry with that exact name.
    bool HasWeapon(const std::string& WeaponName) const { return Find(WeaponName) != nullptr; }
    // The last catalogue entry with that exact name, or null.
    const Weapons* FindWeapon(const std::string& WeaponName) const { return Find(WeaponName); }
    // Catalogue values of the last entry with that exact name; 0 when there is none.
    int GetWeaponPrice(const std::string& WeaponName) const;
    float GetWeaponDamagePrcnt(const std::string& WeaponName) const;
    float GetWeaponAccuracy(const std::string& WeaponName) const;
    float GetWeaponReload(const std::string& WeaponName) const;
    float GetWeaponFireRate(const std::string& WeaponName) const;
    int GetGrenadeCount() const;
    void GiveGrenade(int quantity);
    // Below 1 stored: 0; otherwise stored - quantity.
    void consumeGrenade(int quantity);
    int GetArmorCount() const;
    void GiveArmor(int quantity);
    // Below 1 stored: 0; otherwise stored - quantity.
    void consumeArmor(int quantity);
    // A finished grenade throw: spends one grenade unless "unlockedAll" is exactly
    // "true". Returns whether one was spent (the HUD then refreshes its count).
    bool GrenadeThrown();
    // Removes ads and unlocks every weapon, unless ads are already removed.
    void Testing();

    static void Reflect(engine::TypeBuilder<WeaponsStoreController>& t);

private:
    const Weapons* Find(const std::string& name) const;

    static inline engine::Static<bool> ObjCreated{false};
};

} // namespace game
