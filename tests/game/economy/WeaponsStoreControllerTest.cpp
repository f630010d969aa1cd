/*
 * Checks the weapon inventory: its first-run grants, ownership and equip records, grenade and
 * armour counts, and catalogue lookups. Spawn() gives an inventory its catalogue and wakes it;
 * waking registers each weapon in PlayerPrefs and, on a first run only, grants the starting items.
 * Tests then call the inventory and read the result back through it or straight from PlayerPrefs,
 * which is the state all inventories share. The restart test runs two engines in turn on one
 * preferences file to show that this state outlives the game.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/EngineTypes.h"
#include "game/GameTypes.h"
#include "game/economy/WeaponsStoreController.h"
#include "game/shell/PrefKeys.h"

using engine::GameObject;
using engine::PlayerPrefs;
using game::WeaponsStoreController;
namespace Keys = game::PrefKeys;

namespace {

// The order matters: the first-run weapon is chosen by position, and index 4 is Rifle.
const std::vector<std::string> kEight = {"Axe", "Pistol", "Uzi", "Shotgun", "Rifle", "Sniper", "Minigun", "Launcher"};

// Prices follow the position, so a lookup reveals which entry it hit: index 0 costs 0, Shotgun at
// index 3 costs 3000.
std::vector<WeaponsStoreController::Weapons> Catalogue(const std::vector<std::string>& names) {
    std::vector<WeaponsStoreController::Weapons> all;
    for (size_t i = 0; i < names.size(); ++i) {
        WeaponsStoreController::Weapons w;
        w.WeaponName = names[i];
        w.Price = 1000 * static_cast<int>(i);
        all.push_back(w);
    }
    return all;
}

// An inventory whose catalogue is set before it wakes up, as content would.
WeaponsStoreController* Spawn(std::vector<WeaponsStoreController::Weapons> weapons) {
    GameObject* go = GameObject::Create("Weapons");
    // On an active object the component would wake inside AddComponent, while AllWeapons was still
    // empty, and no weapon would be registered.
    go->SetActive(false);
    auto* inv = go->AddComponent<WeaponsStoreController>();
    inv->AllWeapons = std::move(weapons);
    go->SetActive(true);
    return inv;
}

// The engine member is constructed before the constructor body runs, so the types are registered
// with an engine already alive. GoogleTest makes a new fixture for each test, so each one also
// starts with its own engine.
struct WeaponsStoreControllerTest : ::testing::Test {
    WeaponsStoreControllerTest() {
        engine::RegisterEngineTypes();
        game::RegisterGameTypes();
    }
    engine::Engine engine;
};

TEST_F(WeaponsStoreControllerTest, FreshInstallOwnsAndEquipsOnlyTheFifthWeapon) {
    WeaponsStoreController* inv = Spawn(Catalogue(kEight));
    for (size_t i = 0; i < kEight.size(); ++i) {
        SCOPED_TRACE(kEight[i]);
        EXPECT_EQ(PlayerPrefs::GetString(kEight[i]), i == 4 ? "Purchase" : "NON");
    }
    EXPECT_EQ(inv->GetEquipedWeapon(), "Rifle");
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TotalGrenades), 2);
    // GetInt alone could not tell a stored 0 from a missing key, so the key's presence is checked
    // as well.
    EXPECT_TRUE(PlayerPrefs::HasKey(Keys::TotalAmor));
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TotalAmor), 0);
    EXPECT_EQ(PlayerPrefs::GetString(Keys::SetWeaponsRef), "Set");
    EXPECT_EQ(WeaponsStoreController::Instance(), inv);
}

TEST_F(WeaponsStoreControllerTest, ACopyRegistersNewWeaponsWithoutGrantingTheStarterAgain) {
    WeaponsStoreController* first = Spawn(Catalogue(kEight));
    // The handle follows the first inventory, so the last check compares with an object known to
    // be alive and not with a stale pointer.
    engine::Handle<WeaponsStoreController> keep(first);
    // Values that differ from the first-run ones (2 grenades, Rifle equipped), so a repeated grant
    // would show.
    PlayerPrefs::SetInt(Keys::TotalGrenades, 7);
    first->EquipWeapon("Axe");

    std::vector<std::string> nine = kEight;
    nine.push_back("Laser");
    WeaponsStoreController* copy = Spawn(Catalogue(nine));
    // Taken before the frame that removes the copy; a plain pointer could not tell that the object
    // is gone.
    engine::Handle<GameObject> copyObject(&copy->gameObject());
    EXPECT_EQ(PlayerPrefs::GetString("Laser"), "NON");
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TotalGrenades), 7);
    EXPECT_EQ(PlayerPrefs::GetString(Keys::Equiped), "Axe");

    // The copy is still there until the frame ends, by which time it has registered Laser and must
    // leave the first inventory as the instance.
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(copyObject);
    EXPECT_EQ(WeaponsStoreController::Instance(), keep.get());
}

TEST_F(WeaponsStoreControllerTest, ShortCatalogueGivesNoStarterWeaponAndDoesNotCrash) {
    // Two entries have no index 4, so no weapon is granted or equipped, while the grenades are
    // still given.
    WeaponsStoreController* inv = Spawn(Catalogue({"Axe", "Pistol"}));
    EXPECT_EQ(PlayerPrefs::GetString("Axe"), "NON");
    EXPECT_EQ(PlayerPrefs::GetString("Pistol"), "NON");
    EXPECT_FALSE(PlayerPrefs::HasKey(Keys::Equiped));
    EXPECT_EQ(inv->GetGrenadeCount(), 2);
}

TEST_F(WeaponsStoreControllerTest, GrenadesAndArmourStopAtZeroWhenNothingIsLeft) {
    WeaponsStoreController* inv = Spawn(Catalogue(kEight));
    struct Case {
        int stored, amount, want;
    };
    const std::vector<Case> cases = {
        {0, 1, 0},
        {-4, 1, 0},
        {1, 3, -2},  // only an empty or negative count is clamped
        {5, 1, 4},
    };
    // The same table runs through grenades and armour, so both counters must follow the same rule.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " - " + std::to_string(c.amount));
        PlayerPrefs::SetInt(Keys::TotalGrenades, c.stored);
        inv->consumeGrenade(c.amount);
        EXPECT_EQ(inv->GetGrenadeCount(), c.want);
        PlayerPrefs::SetInt(Keys::TotalAmor, c.stored);
        inv->consumeArmor(c.amount);
        EXPECT_EQ(inv->GetArmorCount(), c.want);
    }
    // Giving adds to whatever is stored, even a negative count: -1 + 3 = 2, and 2 + 5 = 7.
    PlayerPrefs::SetInt(Keys::TotalGrenades, -1);
    PlayerPrefs::SetInt(Keys::TotalAmor, 2);
    inv->GiveGrenade(3);
    inv->GiveArmor(5);
    EXPECT_EQ(inv->GetGrenadeCount(), 2);
    EXPECT_EQ(inv->GetArmorCount(), 7);
}

TEST_F(WeaponsStoreControllerTest, ThrownGrenadesAreFreeOnlyWhenUnlockedAllIsExactlyTrue) {
    WeaponsStoreController* inv = Spawn(Catalogue(kEight));
    struct Case {
        const char* unlockedAll;  // null: never written
        bool spent;
    };
    // The null case must come first: the later cases write the key and nothing erases it again.
    // The comparison is exact, so a capital letter or a trailing space still costs a grenade.
    const std::vector<Case> cases = {{nullptr, true}, {"True", true}, {"TRUE", true}, {"true ", true}, {"true", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unlockedAll ? c.unlockedAll : "(absent)");
        if (c.unlockedAll) PlayerPrefs::SetString(Keys::UnlockedAll, c.unlockedAll);
        PlayerPrefs::SetInt(Keys::TotalGrenades, 3);
        // The return value tells whether a grenade was used up, so it must agree with the count: 3
        // falls to 2 or stays at 3.
        EXPECT_EQ(inv->GrenadeThrown(), c.spent);
        EXPECT_EQ(inv->GetGrenadeCount(), c.spent ? 2 : 3);
    }
}

TEST_F(WeaponsStoreControllerTest, TestingRemovesAdsAndUnlocksEverythingOnlyOnce) {
    WeaponsStoreController* inv = Spawn(Catalogue(kEight));
    PlayerPrefs::SetString(Keys::RemoveAds, "True");  // not the value that counts
    inv->Testing();
    EXPECT_EQ(PlayerPrefs::GetString(Keys::RemoveAds), "true");
    for (const std::string& name : kEight) EXPECT_EQ(inv->GetWeaponStatus(name), "Purchase") << name;

    // Takes one weapon back, so a second unlock would be noticed.
    PlayerPrefs::SetString("Axe", "NON");
    inv->Testing();  // ads already removed: nothing at all
    EXPECT_EQ(inv->GetWeaponStatus("Axe"), "NON");
}

TEST_F(WeaponsStoreControllerTest, OwnershipAndEquipIgnoreEachOther) {
    WeaponsStoreController* inv = Spawn(Catalogue(kEight));
    inv->EquipWeapon("Sniper");  // not owned: stored as is
    EXPECT_EQ(inv->GetEquipedWeapon(), "Sniper");
    EXPECT_EQ(inv->GetWeaponStatus("Sniper"), "NON");
    inv->PurchaseWeapon("Sniper");
    EXPECT_EQ(inv->GetWeaponStatus("Sniper"), "Purchase");
    // A name that was never registered gives an empty string, which differs from the "NON" of a
    // known weapon that is not owned.
    EXPECT_EQ(inv->GetWeaponStatus("Unknown"), "");
}

TEST_F(WeaponsStoreControllerTest, CatalogueLookupsTakeTheLastEntryOfANameAndEachItsOwnStatistic) {
    auto all = Catalogue(kEight);
    WeaponsStoreController::Weapons later;
    later.WeaponName = "Uzi";
    later.Price = 4321;
    // Four different numbers, so a getter that reads a neighbouring field fails. Accuracy reads
    // handling, reload reads power and fire rate reads range.
    later.damagePrcnt = 11;
    later.handlingPrcnt = 22;
    later.powerPrcnt = 33;
    later.rangePrcnt = 44;
    all.push_back(later);
    WeaponsStoreController* inv = Spawn(all);

    // The first Uzi, at index 2, costs 2000; getting 4321 shows that the later entry wins.
    EXPECT_EQ(inv->GetWeaponPrice("Uzi"), 4321);
    EXPECT_FLOAT_EQ(inv->GetWeaponDamagePrcnt("Uzi"), 11);
    EXPECT_FLOAT_EQ(inv->GetWeaponAccuracy("Uzi"), 22);
    EXPECT_FLOAT_EQ(inv->GetWeaponReload("Uzi"), 33);
    EXPECT_FLOAT_EQ(inv->GetWeaponFireRate("Uzi"), 44);
    EXPECT_EQ(inv->GetWeaponPrice("Shotgun"), 3000);
    // Names are matched with their case, and an unknown name gives 0, which the caller cannot tell
    // from a free weapon.
    EXPECT_EQ(inv->GetWeaponPrice("shotgun"), 0);
    EXPECT_EQ(inv->GetWeaponPrice("Nothing"), 0);
    EXPECT_FLOAT_EQ(inv->GetWeaponDamagePrcnt("Nothing"), 0);
}

} // namespace

// The next start of the game: weapons authored since are registered as not owned,
// and the first-run grants are not given twice.
TEST(WeaponsStoreControllerRestart, LaterStartsKeepProgressAndRegisterNewWeapons) {
    engine::RegisterEngineTypes();
    game::RegisterGameTypes();
    // The process id keeps test runs that go on at the same time from sharing a preferences file.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("fps_weapons_restart_" + std::to_string(::getpid()));
    // Clears anything left by an earlier run that stopped half-way, since the first engine must
    // find no saved values.
    std::filesystem::remove_all(dir);
    engine::EngineConfig config;
    config.prefsPath = (dir / "prefs.sqlite").string();
    {
        // The inner scope destroys this engine before the second one opens the same file, as
        // closing and restarting the game would.
        engine::Engine first(config);
        Spawn(Catalogue(kEight));
        // Zero is a count the player can really reach, so it must not be mistaken for a first run
        // and topped up to 2 again.
        PlayerPrefs::SetInt(Keys::TotalGrenades, 0);
        PlayerPrefs::SetString("Uzi", "Purchase");
        PlayerPrefs::SetString(Keys::Equiped, "Uzi");
    }
    {
        std::vector<std::string> nine = kEight;
        // With Laser at index 2, index 4 is now Shotgun instead of Rifle, so a repeated grant
        // would show as Shotgun being owned.
        nine.insert(nine.begin() + 2, "Laser");  // the starter index now points elsewhere
        engine::Engine second(config);
        Spawn(Catalogue(nine));
        EXPECT_EQ(PlayerPrefs::GetString("Laser"), "NON");
        EXPECT_EQ(PlayerPrefs::GetString("Uzi"), "Purchase");
        EXPECT_EQ(PlayerPrefs::GetString("Shotgun"), "NON");
        EXPECT_EQ(PlayerPrefs::GetString(Keys::Equiped), "Uzi");
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::TotalGrenades), 0);
    }
    std::filesystem::remove_all(dir);
}
