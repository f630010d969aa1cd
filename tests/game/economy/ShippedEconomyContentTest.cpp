// The authored catalogues and the medikit store scene as shipped in content/.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "kits/KitTypes.h"
#include "game/campaign/MissionManager.h"
#include "game/economy/StoreManager.h"
#include "game/economy/WeaponsStoreController.h"
#include "game/shell/PrefKeys.h"

using engine::GameObject;
using engine::PlayerPrefs;
using game::MissionManager;
using game::StoreManager;
using game::WeaponsStoreController;
namespace Keys = game::PrefKeys;

namespace {

// Points the engine at the real content tree instead of the test fixtures. The path climbs two
// levels from FPS_TEST_FIXTURES, so moving either directory means changing it here.
engine::EngineConfig ShippedContent() {
    engine::EngineConfig c;
    c.contentDir = std::string(FPS_TEST_FIXTURES) + "/../../content";
    return c;
}

// Preference keys with a fixed meaning. Missions and weapons are saved under their own names in
// the same store, so a catalogue name equal to one of these would share its entry. The list is
// kept by hand: a key missing here is not guarded by the name checks below. The set is built on
// the first call and then shared by reference.
const std::set<std::string>& FixedKeys() {
    static const std::set<std::string> keys = {
        Keys::PrivacyPolicy, Keys::SetInitialCurrency, Keys::DifficultyLevel, Keys::CurrentUnLockedMission,
        Keys::Equiped,       Keys::SetWeaponsRef,      Keys::UnlockedAll,     Keys::RemoveAds,
        Keys::IsCutScenePlayed, Keys::PName,           Keys::TotalCoins,      Keys::MediKitPack,
        Keys::TotalXP,       Keys::Music,              Keys::Sound,           Keys::GraphicQualityLevel,
        Keys::TotalGrenades, Keys::TotalAmor,          Keys::Sensitivity,     Keys::IsAutoFireOn};
    return keys;
}

// Members are built before the constructor body runs, so the engine already exists when the types
// are registered, and both are done before a test loads a template or scene.
struct ShippedEconomyContentTest : ::testing::Test {
    ShippedEconomyContentTest() {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        kits::RegisterKitTypes();  // the services carry the simulated ad networks
        game::RegisterGameTypes();
    }
    engine::Engine engine{ShippedContent()};
};

TEST_F(ShippedEconomyContentTest, ServicesTemplateCarriesConsistentCatalogues) {
    GameObject* services = engine::Instantiate(engine::Resources::Load("pluginMangers"));
    ASSERT_NE(services, nullptr);
    auto* missions = services->GetComponentInChildren<MissionManager>();
    auto* weapons = services->GetComponentInChildren<WeaponsStoreController>();
    auto* wallet = services->GetComponentInChildren<StoreManager>();
    // Fatal checks, because the pointers are dereferenced from here on.
    ASSERT_NE(missions, nullptr);
    ASSERT_NE(weapons, nullptr);
    ASSERT_NE(wallet, nullptr);

    std::vector<std::string> names;
    for (const auto& m : missions->TotalMissions) {
        SCOPED_TRACE(m.MissionName);
        names.push_back(m.MissionName);
        EXPECT_EQ(FixedKeys().count(m.MissionName), 0u);
        // The message list sets the level count. The other lists run parallel to it: index i picks
        // the scene, reward, experience and objective of the same level, so their lengths have to
        // agree.
        const size_t levels = m.MSG.size();
        EXPECT_GT(levels, 0u);
        EXPECT_EQ(m.SceneName.size(), levels);
        EXPECT_EQ(m.reward.size(), levels);
        EXPECT_EQ(m.Xp.size(), levels);
        EXPECT_EQ(m.ObjectiveTimeOrKill.size(), levels);
        for (size_t i = 0; i < levels; ++i) {
            EXPECT_FALSE(m.MSG[i].empty()) << i;
            EXPECT_FALSE(m.SceneName[i].empty()) << i;
            EXPECT_GT(m.reward[i], 0) << i;
            EXPECT_GT(m.Xp[i], 0) << i;
            // A later level may pay the same as the one before but not less. Level 0 has no
            // predecessor, and i - 1 would wrap round for an unsigned 0.
            if (i > 0) {
                EXPECT_GE(m.reward[i], m.reward[i - 1]) << i;
            }
        }
    }
    // Names and order are both fixed, because the checks below pick the missions by index 0, 1 and
    // 2.
    ASSERT_EQ(names, (std::vector<std::string>{"Mission_1", "Mission_2", "Bonus Mission"}));

    const auto& campaign = missions->TotalMissions[0];
    ASSERT_EQ(campaign.MSG.size(), 12u);
    // List positions start at 0 and scene names at 1: index 0 is Level_1 and index 11 is Level_12.
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(campaign.SceneName[i], "Level_" + std::to_string(i + 1));
    EXPECT_EQ(campaign.reward.front(), 500);
    // The last reward may lie between 2800 and 3200, both ends included.
    EXPECT_NEAR(campaign.reward.back(), 3000, 200);
    const auto& deathmatch = missions->TotalMissions[1];
    // Three levels share one scene, so a scene name does not identify a level here.
    EXPECT_EQ(deathmatch.SceneName, (std::vector<std::string>{"TDM", "TDM", "TDM"}));
    EXPECT_EQ(missions->TotalMissions[2].MSG.size(), 3u);

    ASSERT_GE(weapons->AllWeapons.size(), 8u);
    EXPECT_EQ(weapons->AllWeapons[0].WeaponName, "Monster Axe");
    // Index 4 is the free starter weapon; the next test finds it owned and equipped after the
    // first start.
    EXPECT_EQ(weapons->AllWeapons[4].Price, 0);
    std::set<std::string> weaponNames;
    for (const auto& w : weapons->AllWeapons) {
        SCOPED_TRACE(w.WeaponName);
        // insert reports false in second when the name is already in the set. Two weapons of one
        // name would share one saved status.
        EXPECT_TRUE(weaponNames.insert(w.WeaponName).second) << "duplicate name";
        EXPECT_EQ(FixedKeys().count(w.WeaponName), 0u);
        // Missions and weapons must not share names either, since both serve as preference keys.
        EXPECT_EQ(std::count(names.begin(), names.end(), w.WeaponName), 0);
        // Compares addresses, so exactly the entry at index 4 may be free. This works because w is
        // a reference; a copy in the loop would never match.
        if (&w != &weapons->AllWeapons[4]) {
            EXPECT_GT(w.Price, 0);
        }
        for (float bar : {w.damageBar, w.handlingBar, w.powerBar, w.rangeBar}) {
            EXPECT_GE(bar, 0.0f);
            EXPECT_LE(bar, 1.0f);
        }
    }
    EXPECT_GT(weapons->GrenadePrice, 0);
    EXPECT_GT(weapons->GrenadeCount, 0);
    EXPECT_GT(weapons->ArmorPrice, 0);
    EXPECT_GT(weapons->ArmorCount, 0);
    // Prices and counts pair up by index: pack 1 costs 1000 coins and gives 3 medikits.
    EXPECT_EQ(wallet->mediKitItemPrice, (std::vector<int>{500, 1000, 1500}));
    EXPECT_EQ(wallet->mediKitItemCount, (std::vector<int>{1, 3, 5}));
}

TEST_F(ShippedEconomyContentTest, FirstStartWritesTheSavedStateAndReloadsKeepOneOfEachService) {
    // The saved state is written during this call: the checks that follow run without a frame in
    // between.
    engine::Instantiate(engine::Resources::Load("pluginMangers"));
    const std::string starter = WeaponsStoreController::Instance()->AllWeapons[4].WeaponName;
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::MediKitPack), 2);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TotalGrenades), 2);
    // Ownership is a string under the weapon's name: "Purchase" for an owned weapon, "NON" for one
    // still to be bought.
    EXPECT_EQ(PlayerPrefs::GetString(starter), "Purchase");
    EXPECT_EQ(PlayerPrefs::GetString("Monster Axe"), "NON");
    EXPECT_EQ(PlayerPrefs::GetString(Keys::Equiped), starter);
    EXPECT_EQ(PlayerPrefs::GetString(Keys::CurrentUnLockedMission), "Mission_1");
    EXPECT_TRUE(PlayerPrefs::HasKey("Bonus Mission"));
    EXPECT_EQ(MissionManager::Instance()->GetSceneName(), "Level_1");

    engine::Instantiate(engine::Resources::Load("pluginMangers"));  // a second copy
    engine.services().scenes.LoadNow("MedikitStore");
    // Surplus copies are still being removed at this point; the frame completes that before the
    // live components are counted.
    engine.Frame(1.0 / 60);
    std::vector<MissionManager*> m;
    std::vector<StoreManager*> s;
    std::vector<WeaponsStoreController*> w;
    engine.FindObjectsOfType(m);
    engine.FindObjectsOfType(s);
    engine.FindObjectsOfType(w);
    EXPECT_EQ(m.size(), 1u);
    EXPECT_EQ(s.size(), 1u);  // the store scene's own wallet went too
    EXPECT_EQ(w.size(), 1u);
}

TEST_F(ShippedEconomyContentTest, MedikitStoreSceneSellsPacksThroughItsButtons) {
    // Set before the scene loads, so the cash label has the amount to show when the screen opens.
    PlayerPrefs::SetInt(Keys::TotalCoins, 1000);
    engine.services().scenes.LoadNow("MedikitStore");
    // ASSERT_NE needs a function returning void and leaves just this lambda, not the test. A
    // missing button is reported and the test carries on.
    auto press = [](const char* path) {
        GameObject* go = GameObject::Find(path);
        ASSERT_NE(go, nullptr) << path;
        go->GetComponent<engine::Button>()->Press();
    };
    // Returns a string, so it cannot use a fatal assertion; a missing label yields a marker that
    // shows up in the failed comparison.
    auto text = [](const char* path) {
        GameObject* go = GameObject::Find(path);
        return go ? go->GetComponent<engine::Text>()->text() : std::string("(missing)");
    };
    EXPECT_EQ(text("Canvas/MedikitStore/CashValue"), "1000");
    // The two medikits come from the first-run grant, as the test sets none itself.
    EXPECT_EQ(text("Canvas/MedikitStore/MedikitValue"), "2");
    EXPECT_EQ(text("Canvas/MedikitStore/Pack2/Price"), "1500");
    EXPECT_EQ(text("Canvas/MedikitStore/Pack2/Count"), "5");

    // Pack1 takes 1000 and gives 3: the coins go from 1000 to 0 and the medikits from 2 to 5.
    press("Canvas/MedikitStore/Pack1");
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TotalCoins), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::MediKitPack), 5);
    EXPECT_EQ(text("Canvas/MedikitStore/CashValue"), "0");
    EXPECT_EQ(text("Canvas/MedikitStore/MedikitValue"), "5");

    // With 0 coins the 500 for Pack0 cannot be paid. Find serves as the visibility check: it
    // yields the panel while it is open and null once it is closed.
    press("Canvas/MedikitStore/Pack0");
    EXPECT_NE(GameObject::Find("Canvas/MedikitStore/NotEnoughCoins"), nullptr);
    press("Canvas/MedikitStore/NotEnoughCoins/OkButton");
    EXPECT_EQ(GameObject::Find("Canvas/MedikitStore/NotEnoughCoins"), nullptr);
    // Still 5, so neither the refused purchase nor closing the panel changed the stock.
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::MediKitPack), 5);

    press("Canvas/MedikitStore/BackButton");
    EXPECT_EQ(GameObject::Find("Canvas/MedikitStore"), nullptr);
}

} // namespace
