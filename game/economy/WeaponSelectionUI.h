#pragma once
// Buy and equip buttons per weapon name, a grenade pack and unlocking every weapon
// for 30000 cash, on the weapon-selection screen. Results open the menu
// controller's generic pop-ups.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class MainUIController;

class WeaponSelectionUI : public engine::Component {
public:
    static constexpr int kUnlockAllPrice = 30000;

    // The unlock-all buttons, hidden once everything is unlocked.
    std::vector<engine::Handle<engine::GameObject>> UnlockButtons;
    engine::Handle<MainUIController> ref_MainUIController;  // looked up when unassigned

    void Start() override;

    void PurchaseWeapon(const std::string& weaponName);
    void EquipWeapon(const std::string& weaponName);
    void PurchaseGrenade();
    void UnlockAllWithCash();

    static void Reflect(engine::TypeBuilder<WeaponSelectionUI>& t);

private:
    void HideUnlockButtons();
    // Pays `price` for `item` and `give`s it: true once bought (the menu's cash label
    // refreshed), else the matching pop-up shows and false.
    bool Buy(const std::string& item, int price, const std::function<void()>& give);
};

} // namespace game
