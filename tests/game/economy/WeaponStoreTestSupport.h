/*
 * Builds the object graph that the weapon store tests share and gives them short helpers to open
 * it and read it back. A test class derives from the fixture, calls Build once and then Open,
 * which activates the screen and runs a frame. Build connects wallet, inventory, menu and screens
 * through their public fields, keeping the inventory and the screen inactive until their fields
 * are filled. Balances and weapon status are read from the saved preferences, so the checks do not
 * depend on the getters of the code under test.
 */
#pragma once
// A small weapon store in code: wallet, an inventory of six weapons, a menu
// controller holding the pop-up templates (not woken: only its fields are used), the
// store screen with every label, button, bar and preview, and the selection screen.
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/economy/StoreManager.h"
#include "game/economy/WeaponSelectionUI.h"
#include "game/economy/WeaponUIController.h"
#include "game/economy/WeaponsStoreController.h"
#include "game/menu/GenericPopUp.h"
#include "game/menu/MainUIController.h"
#include "game/shell/PrefKeys.h"

namespace store_test {

using engine::GameObject;

// The content directory is the economy folder of the test fixtures; Build loads its PopUp template
// from there.
inline engine::EngineConfig FixtureConfig() {
    engine::EngineConfig c;
    c.contentDir = std::string(FPS_TEST_FIXTURES) + "/economy";
    return c;
}

struct Catalogue {
    const char* name;
    int price;
};
// Index 4 is the starter weapon, owned and equipped on the first run.
inline const std::vector<Catalogue> kWeapons = {{"Monster Axe", 1500}, {"Pistol", 2000}, {"Rifle", 3500},
                                                {"Shotgun", 5000},     {"Starter", 0},    {"Sniper", 10000}};

// Independent of the test framework: a test class inherits it beside ::testing::Test. Types are
// registered here, before Build adds components, and the pointers below stay null until Build has
// run.
struct WeaponStoreFixture {
    WeaponStoreFixture() {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        game::RegisterGameTypes();
    }

    // Previews names the objects on the turntable. Left empty, there is one per weapon in
    // catalogue order; another list lets a test use previews that differ from the catalogue.
    void Build(const std::vector<std::string>& previews = {}) {
        wallet = GameObject::Create("Wallet")->AddComponent<game::StoreManager>();
        GameObject* inv = GameObject::Create("Inventory");
        // Inactive while the catalogue is filled, because the first-run step needs the weapons to
        // save their status and equip the one at index 4.
        inv->SetActive(false);
        inventory = inv->AddComponent<game::WeaponsStoreController>();
        for (const Catalogue& c : kWeapons) {
            game::WeaponsStoreController::Weapons w;
            w.WeaponName = c.name;
            w.Price = c.price;
            // Just the damage bar is set; the other three keep their defaults. The percentages mix
            // whole and fractional values.
            w.damageBar = 0.5f;
            w.damagePrcnt = 55.5f;
            w.handlingPrcnt = 90;
            w.powerPrcnt = 40;
            w.rangePrcnt = 12.25f;
            inventory->AllWeapons.push_back(w);
        }
        // These offers are set before activation as well. A pack of 3 grenades on top of the 2
        // first-run ones makes 5.
        inventory->GrenadePrice = 1000;
        inventory->GrenadeCount = 3;
        inventory->ArmorPrice = 1500;
        inventory->ArmorCount = 2;
        inv->SetActive(true);

        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        GameObject* menuObject = GameObject::Create("Menu");
        menuObject->SetActive(false);
        menu = menuObject->AddComponent<game::MainUIController>();
        // One template serves all three pop-up fields, so tests tell pop-ups apart by title,
        // message and parent.
        const engine::TemplateRef popUp{engine::Resources::Load("PopUp"), "PopUp"};
        menu->PopUp = popUp;
        menu->PopUp2 = popUp;
        menu->mainCanvas = canvas->GetComponent<engine::Canvas>();
        menu->TotalCoins = Label(*canvas, "MenuCash");

        root = GameObject::Create("WeaponStore");
        // Stays inactive beyond the end of Build; Open is what wakes the two screen components.
        root->SetActive(false);
        store = root->AddComponent<game::WeaponUIController>();
        selection = root->AddComponent<game::WeaponSelectionUI>();
        store->GenericPopUp = popUp;
        // This is the screen's own root and not the canvas object given to the menu, so the parent
        // passed to PopUpsUnder matters.
        store->Canvas = root;
        store->ref_MainUIController = menu;
        selection->ref_MainUIController = menu;
        store->WeaponNameText = Label(*root, "Name");
        store->WeaponPriceText = Label(*root, "Price");
        store->WeaponPriceImage = Part<engine::Image>(*root, "PriceTag");
        store->WeaponPurchaseButton = Part<engine::Button>(*root, "BuyButton");
        store->EquipedButton = Part<engine::Button>(*root, "EquipButton");
        store->damageBar = Part<engine::Image>(*root, "DamageBar");
        store->handlingBar = Part<engine::Image>(*root, "HandlingBar");
        store->powerBar = Part<engine::Image>(*root, "PowerBar");
        store->rangeBar = Part<engine::Image>(*root, "RangeBar");
        store->damagePrcnt = Label(*root, "Damage");
        store->handlingPrcnt = Label(*root, "Handling");
        store->powerPrcnt = Label(*root, "Power");
        store->rangePrcnt = Label(*root, "Range");
        store->GrenadePriceText = Label(*root, "GrenadePrice");
        store->GrenadeCountText = Label(*root, "GrenadeCount");
        store->TotalGrenadeText = Label(*root, "GrenadeTotal");
        store->AmorPriceText = Label(*root, "ArmorPrice");
        store->ArmorCountText = Label(*root, "ArmorCount");
        store->TotalAmorText = Label(*root, "ArmorTotal");
        // The field takes an object and not a button, hence the step from the component to its
        // gameObject.
        store->PurchaseGrenadeBtn = &Part<engine::Button>(*root, "GrenadeBuy")->gameObject();
        selection->UnlockButtons.push_back(&Part<engine::Button>(*root, "UnlockAll")->gameObject());
        GameObject* turntable = GameObject::Create("Turntable");
        turntable->transform().SetParent(&root->transform(), false);
        store->weaponRootObject = turntable;
        std::vector<std::string> names = previews;
        if (names.empty())
            for (const Catalogue& c : kWeapons) names.push_back(c.name);
        for (const std::string& n : names) {
            GameObject* p = GameObject::Create(n);
            p->transform().SetParent(&turntable->transform(), false);
            // The list keeps the order of names, so with the default names preview i belongs to
            // weapon i.
            store->AlWeapons.push_back(p);
        }
    }

    // Activation starts the screen components, and the frame gives them one update before a test
    // looks at them.
    void Open() {
        root->SetActive(true);
        Step();
    }
    // Advances a sixtieth of a second. Call it after an action that destroys objects, so that they
    // are really gone.
    void Step() { engine.Frame(1.0 / 60); }

    static engine::Text* Label(GameObject& parent, const std::string& name) { return Part<engine::Text>(parent, name); }
    template <class T>
    static T* Part(GameObject& parent, const std::string& name) {
        // The component is added after parenting, so under the inactive root it does not wake
        // until Open.
        GameObject* go = GameObject::Create(name);
        go->transform().SetParent(&parent.transform(), false);
        return go->AddComponent<T>();
    }
    // False for an unset or expired handle. It looks at the object's own flag, so a part can count
    // as shown while the whole screen is hidden.
    static bool Shown(const engine::Handle<engine::Button>& b) { return b && b->gameObject().activeSelf(); }
    static bool Shown(const engine::Handle<engine::Image>& i) { return i && i->gameObject().activeSelf(); }
    static std::string TextOf(const engine::Handle<engine::Text>& t) { return t ? t->text() : "(none)"; }

    // The live pop-ups under a parent, in creation order.
    static std::vector<game::GenericPopUp*> PopUpsUnder(const GameObject& parent) {
        // Looks at direct children only. A closed pop-up can remain a child until the next frame,
        // so those being destroyed are left out.
        std::vector<game::GenericPopUp*> found;
        for (engine::Transform* child : parent.transform().children())
            if (auto* p = child->gameObject().GetComponent<game::GenericPopUp>();
                p && !child->gameObject().IsDestroying())
                found.push_back(p);
        return found;
    }
    static std::string TitleOf(const game::GenericPopUp* p) { return TextOf(p->popUpTitleText); }
    static std::string MessageOf(const game::GenericPopUp* p) { return TextOf(p->MsgText); }

    static int Cash() { return engine::PlayerPrefs::GetInt(game::PrefKeys::TotalCoins); }
    // Writes the preference directly, without going through the wallet or a screen.
    static void SetCash(int cash) { engine::PlayerPrefs::SetInt(game::PrefKeys::TotalCoins, cash); }
    static std::string Status(const std::string& weapon) { return engine::PlayerPrefs::GetString(weapon); }
    static std::string Equipped() { return engine::PlayerPrefs::GetString(game::PrefKeys::Equiped); }

    // Declared first, so it is built before the other members and destroyed after them. It owns
    // the objects; the pointers below merely refer to them.
    engine::Engine engine{FixtureConfig()};
    game::StoreManager* wallet = nullptr;
    game::WeaponsStoreController* inventory = nullptr;
    game::MainUIController* menu = nullptr;
    GameObject* canvas = nullptr;
    GameObject* root = nullptr;
    game::WeaponUIController* store = nullptr;
    game::WeaponSelectionUI* selection = nullptr;
};

} // namespace store_test
