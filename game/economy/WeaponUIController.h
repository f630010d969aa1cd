#pragma once
// The weapon store of the main menu's weapon-selection screen: one catalogue weapon
// at a time as a 3-D preview with its name, price and four statistic bars, next and
// previous arrows that wrap around, buying and equipping the shown weapon, and the
// grenade and armour packs. Ownership, cash and counts live in the preference store
// and are re-read at every refresh; results open generic pop-ups.
#include <functional>
#include <string>
#include <vector>

#include "engine/content/TemplateRef.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

class MainUIController;

class WeaponUIController : public engine::Component {
public:
    static constexpr const char* kFirstPreview = "Monster Axe";

    engine::TemplateRef GenericPopUp;              // the not-enough-cash pop-up, placed under Canvas
    engine::Handle<engine::GameObject> Canvas;
    engine::Handle<engine::GameObject> PurchaseGrenadeBtn;
    engine::Handle<engine::Text> WeaponNameText;
    engine::Handle<engine::Text> WeaponPriceText;
    engine::Handle<engine::Image> WeaponPriceImage;  // price tag, shown for weapons not owned
    engine::Handle<engine::Button> WeaponPurchaseButton;
    engine::Handle<engine::Button> EquipedButton;
    engine::Handle<engine::Image> damageBar;
    engine::Handle<engine::Image> handlingBar;
    engine::Handle<engine::Image> powerBar;
    engine::Handle<engine::Image> rangeBar;
    engine::Handle<engine::Text> damagePrcnt;
    engine::Handle<engine::Text> handlingPrcnt;
    engine::Handle<engine::Text> powerPrcnt;
    engine::Handle<engine::Text> rangePrcnt;
    engine::Handle<engine::Text> GrenadePriceText;
    engine::Handle<engine::Text> GrenadeCountText;
    engine::Handle<engine::Text> TotalGrenadeText;
    engine::Handle<engine::Text> AmorPriceText;
    engine::Handle<engine::Text> ArmorCountText;
    engine::Handle<engine::Text> TotalAmorText;
    // The preview weapons in browsing order; each object's name is a catalogue name.
    std::vector<engine::Handle<engine::GameObject>> AlWeapons;
    engine::Handle<engine::GameObject> weaponRootObject;
    engine::Handle<MainUIController> ref_MainUIController;

    void Awake() override;
    void Start() override;
    void OnEnable() override;

    void NextWeopon();
    void PreWeapon();
    // Buys the shown weapon and equips it, or opens the not-enough-cash pop-up.
    void PurchaseWeapon();
    void EquipWeapon();
    void PurchaseGrenade();
    void PurchaseArmor();
    void WeaponsScreen();
    void WeaponStoreMain();
    void SetWeaponToKnifeForTutorial();
    // Shows exactly the preview objects of that name.
    void EnableThisWeapon(const std::string& WeaponName);
    void UpdateWeaponUI(const std::string& WeaponName);
    void UpdateAmorUI();
    void UpdateGrenadeUI();

    const std::string& currentWeaponName() const { return CurrentWeaponName; }
    int currentWeaponIndex() const { return CurrentWeaponIndex; }

    static void Reflect(engine::TypeBuilder<WeaponUIController>& t);

private:
    void Step(int delta);
    void ShowPreviewRoot(bool visible);
    void NotEnoughCash();
    void Congratulate(const std::string& message);
    // Pays `price` for `item` through the wallet and `give`s it; once bought the menu's
    // cash is refreshed and `bought` shows the result, else the matching pop-up shows.
    void Buy(const std::string& item, int price, const std::function<void()>& give, const std::function<void()>& bought);
    // The menu's cash labels, when the menu controller is there.
    void RefreshMenuCash();

    std::string CurrentWeaponName = kFirstPreview;
    int CurrentWeaponIndex = 0;
};

} // namespace game
