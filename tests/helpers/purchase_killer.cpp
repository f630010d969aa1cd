// purchase_killer PATH ITEM KILL_AT: buys ITEM (a weapon name, "grenades",
// "unlock_all" or "medikits") through the game's store screens with the preference
// store at PATH, holding 50000 cash and a catalogue of five weapons. With KILL_AT
// above 0 the process kills itself with SIGKILL right after the KILL_AT-th
// preference write of the purchase, as a crash or the system would. Prints "bought"
// when the purchase went through.
#include <csignal>
#include <cstdio>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefStore.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/economy/StoreController.h"
#include "game/economy/StoreManager.h"
#include "game/economy/WeaponSelectionUI.h"
#include "game/economy/WeaponsStoreController.h"
#include "game/shell/PrefKeys.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: purchase_killer PATH ITEM KILL_AT\n");
        return 2;
    }
    const std::string item = argv[2];
    const int killAt = std::stoi(argv[3]);

    engine::RegisterEngineTypes();
    engine::RegisterUiTypes();
    game::RegisterGameTypes();
    engine::EngineConfig config;
    config.prefsPath = argv[1];
    engine::Engine engine{config};

    auto* wallet = engine::GameObject::Create("Wallet")->AddComponent<game::StoreManager>();
    engine::GameObject* inventoryObject = engine::GameObject::Create("Inventory");
    inventoryObject->SetActive(false);
    auto* inventory = inventoryObject->AddComponent<game::WeaponsStoreController>();
    for (const char* name : {"Knife", "Pistol", "Rifle", "Shotgun", "Starter"}) {
        game::WeaponsStoreController::Weapons w;
        w.WeaponName = name;
        w.Price = 4000;
        inventory->AllWeapons.push_back(w);
    }
    inventory->GrenadePrice = 1000;
    inventory->GrenadeCount = 3;
    inventoryObject->SetActive(true);
    auto* selection = engine::GameObject::Create("Selection")->AddComponent<game::WeaponSelectionUI>();
    auto* medikits = engine::GameObject::Create("Medikits")->AddComponent<game::StoreController>();
    engine::PlayerPrefs::SetInt(game::PrefKeys::TotalCoins, 50000);
    engine.Frame(1.0 / 60);

    int writes = 0;
    engine.services().prefs.SetWriteListener([&](std::string_view, engine::PrefType, const std::string&) {
        if (killAt > 0 && ++writes == killAt) std::raise(SIGKILL);
    });

    const int before = wallet->GetTotalCoins();
    if (item == "grenades") selection->PurchaseGrenade();
    else if (item == "unlock_all") selection->UnlockAllWithCash();
    else if (item == "medikits") medikits->MediKitClicked(0);
    else selection->PurchaseWeapon(item);
    if (wallet->GetTotalCoins() < before) std::printf("bought\n");
    return 0;
}
