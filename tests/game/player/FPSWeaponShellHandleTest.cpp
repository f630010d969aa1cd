// The ammunition shown on weapon models follows the kit weapon's shots and reloads:
// the belt empties over the last 8 rounds of the magazine and refills 1.5 s after a
// reload starts; a single shell hides for 1.5 s during a reload; the rocket hides for
// 1 s after each shot and for good after the last one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/EngineTypes.h"
#include "game/GameTypes.h"
#include "game/player/FPSWeaponShellHandle.h"
#include "kits/KitTypes.h"
#include "kits/fps/PlayerWeapons.h"
#include "kits/fps/WeaponBehavior.h"

using engine::GameObject;
using game::FPSWeaponShellHandle;

namespace {

// Fires and reloads kit weapons and reads the outcome from the active flags of the ammunition
// objects. MakeWeapon() creates the weapon object, Child() hangs ammunition under it, and the
// FPSWeaponShellHandle goes on that same object, followed by one frame before any shot. From there
// the shots and reloads reach the handle through the weapon, except in two tests that call the
// handle directly. The last test needs no fixture: it repeats the check on the shipped player
// prefab, wiring included.
constexpr double kFrame = 0.02;

struct ShellHandleTest : ::testing::Test {
    ShellHandleTest() {
        engine::RegisterEngineTypes();
        kits::RegisterKitTypes();
        game::RegisterGameTypes();
    }

    // A weapon firing straight away, as often as it is told.
    kits::WeaponBehavior* MakeWeapon(const std::string& name, kits::WeaponKind kind, int clip, int reserve) {
        weaponObject = GameObject::Create(name);
        auto* w = weaponObject->AddComponent<kits::WeaponBehavior>();
        w->kind = kind;
        w->fireRate = 0.0f;
        w->drawTime = 0.0f;
        w->spread = 0.0f;
        // An empty magazine has to stay empty until the test calls StartReload() itself.
        w->autoReload = false;
        w->bulletsPerClip = clip;
        w->bulletsLeft = clip;
        w->ammo = reserve;
        w->maxAmmo = reserve + clip;
        // Longer than the 1.5 s for which ammunition is hidden, so its return can be told apart
        // from the end of the reload.
        w->reloadTime = 2.0f;
        return w;
    }
    // Needs MakeWeapon() first, since the new object is parented to weaponObject.
    GameObject* Child(const std::string& name) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetParent(&weaponObject->transform(), false);
        return o;
    }
    // No frame runs between the shots, which works because MakeWeapon() sets the fire rate to
    // zero. A shot that does not come out as Fired ends the loop.
    void Fire(kits::WeaponBehavior* w, int shots) {
        for (int i = 0; i < shots; ++i)
            ASSERT_EQ(w->Fire({0, 1, 0}, {0, 0, 1}, false, nullptr), kits::WeaponBehavior::FireResult::Fired);
    }
    void Seconds(double s) {
        // Adding a half rounds to the nearest frame: 0.12 s is 6 frames even if the division comes
        // out just below 6, where a bare cast would give 5.
        for (int i = 0; i < static_cast<int>(s / kFrame + 0.5); ++i) engine.Frame(kFrame);
    }
    int Visible(const std::vector<GameObject*>& objects) const {
        int n = 0;
        for (const GameObject* o : objects) n += o->activeSelf();
        return n;
    }

    engine::Engine engine;
    GameObject* weaponObject = nullptr;
};

TEST_F(ShellHandleTest, BeltOfEightFollowsTheLastEightRoundsOfAThirtyRoundMagazine) {
    kits::WeaponBehavior* gun = MakeWeapon("Minigun", kits::WeaponKind::Gun, 30, 90);
    std::vector<GameObject*> belt;
    for (int i = 0; i < 8; ++i) belt.push_back(Child("Cartridge" + std::to_string(i)));
    auto* handle = weaponObject->AddComponent<FPSWeaponShellHandle>();
    handle->isBeltShell = true;
    // The order counts: the cartridge at index i stands for round i + 1 and shows while more than
    // i rounds are left.
    for (GameObject* c : belt) handle->BeltShells.emplace_back(c);
    // Gives the new components a first frame before the weapon is fired.
    engine.Frame(kFrame);

    // Rounds left in the magazine -> cartridges shown.
    for (int left = 29; left >= 0; --left) {
        Fire(gun, 1);
        SCOPED_TRACE("rounds left " + std::to_string(left));
        // The belt stays full from 29 rounds down to 8. The 23rd shot leaves 7 and takes the first
        // cartridge away.
        EXPECT_EQ(Visible(belt), std::min(left, 8));
        // With 5 rounds left, index 5 has just gone and index 4 is still there. At 0 there is no
        // lower neighbour to look at, hence the inner condition.
        if (left < 8) {
            EXPECT_FALSE(belt[static_cast<size_t>(left)]->activeSelf());  // the highest index goes first
            if (left > 0) EXPECT_TRUE(belt[static_cast<size_t>(left - 1)]->activeSelf());
        }
    }

    ASSERT_TRUE(gun->StartReload());
    // The two checks stand at 1.4 s and 1.52 s, on either side of the 1.5 s refill, while the 2 s
    // reload is still running.
    Seconds(1.4);
    EXPECT_EQ(Visible(belt), 0);
    Seconds(0.12);
    EXPECT_EQ(Visible(belt), 8);
}

TEST_F(ShellHandleTest, SingleShellHidesForOneAndAHalfSecondsOfAReload) {
    kits::WeaponBehavior* shotgun = MakeWeapon("Shotgun", kits::WeaponKind::Gun, 6, 30);
    GameObject* shell = Child("Shell");
    auto* handle = weaponObject->AddComponent<FPSWeaponShellHandle>();
    handle->isSingleShell = true;
    handle->Shell = shell;
    engine.Frame(kFrame);

    // Empties the whole magazine, so even the last shot must leave the shell shown.
    Fire(shotgun, 6);
    EXPECT_TRUE(shell->activeSelf());  // shots leave the shell where it is
    ASSERT_TRUE(shotgun->StartReload());
    // No frame has passed since StartReload(), so the shell is hidden within that call.
    EXPECT_FALSE(shell->activeSelf());
    Seconds(1.4);
    EXPECT_FALSE(shell->activeSelf());
    Seconds(0.12);
    EXPECT_TRUE(shell->activeSelf());
}

TEST_F(ShellHandleTest, RocketComesBackAfterEachShotUntilTheLastOneIsFired) {
    // Two rockets in all, one loaded and one in reserve. The reserve decides whether the model
    // comes back after a shot.
    kits::WeaponBehavior* launcher = MakeWeapon("RPG", kits::WeaponKind::Rocket, 1, 1);
    GameObject* rocket = Child("Rocket");
    auto* handle = weaponObject->AddComponent<FPSWeaponShellHandle>();
    handle->isRocket = true;
    handle->Shell = rocket;
    engine.Frame(kFrame);

    // One in reserve: hidden for 1 s after the shot.
    Fire(launcher, 1);
    EXPECT_FALSE(rocket->activeSelf());
    // Checks at 0.9 s and 1.02 s enclose the 1 s delay.
    Seconds(0.9);
    EXPECT_FALSE(rocket->activeSelf());
    Seconds(0.12);
    EXPECT_TRUE(rocket->activeSelf());

    // The reload takes the last rocket from the reserve; firing it leaves none.
    ASSERT_TRUE(launcher->StartReload());
    // Past the 2 s reload, which moves the one rocket from reserve to magazine, and also past the
    // 1.5 s for which a reload hides the model.
    Seconds(2.1);
    ASSERT_EQ(launcher->bulletsLeft, 1);
    ASSERT_EQ(launcher->ammo, 0);
    EXPECT_TRUE(rocket->activeSelf());
    Fire(launcher, 1);
    EXPECT_FALSE(rocket->activeSelf());
    // Far longer than both the 1 s and the 1.5 s delay, so a show still waiting would have run by
    // now.
    Seconds(5.0);
    EXPECT_FALSE(rocket->activeSelf());
    EXPECT_FALSE(launcher->StartReload());  // nothing left to load
}

TEST_F(ShellHandleTest, LastRocketStopsAShowStillPending) {
    // The reload's 1.5 s show must not bring back a rocket that was fired for good.
    MakeWeapon("RPG", kits::WeaponKind::Rocket, 1, 0);
    GameObject* rocket = Child("Rocket");
    auto* handle = weaponObject->AddComponent<FPSWeaponShellHandle>();
    handle->isRocket = true;
    handle->Shell = rocket;
    engine.Frame(kFrame);

    // The events are called by hand to make them overlap. The reload's show falls due at 1.5 s,
    // the launch comes at 0.5 s with no reserve left, and the check at 2.5 s is a full second
    // after the show would have run.
    handle->CallEventShellReload();
    Seconds(0.5);
    handle->CallEventRGPLauncher();
    Seconds(2.0);
    EXPECT_FALSE(rocket->activeSelf());
}

TEST_F(ShellHandleTest, BeltCallsAboveEightRoundsAndOnOtherWeaponsChangeNothing) {
    MakeWeapon("Minigun", kits::WeaponKind::Gun, 30, 90);
    std::vector<GameObject*> belt;
    for (int i = 0; i < 8; ++i) belt.push_back(Child("Cartridge" + std::to_string(i)));
    // isBeltShell is left at its default here, and the first call below relies on that being
    // false.
    auto* handle = weaponObject->AddComponent<FPSWeaponShellHandle>();
    for (GameObject* c : belt) handle->BeltShells.emplace_back(c);
    engine.Frame(kFrame);

    handle->isAmmoLeftEqualToBeltCount(3);  // not a belt weapon
    EXPECT_EQ(Visible(belt), 8);
    handle->isBeltShell = true;
    handle->isAmmoLeftEqualToBeltCount(9);
    EXPECT_EQ(Visible(belt), 8);
    // The same count that was ignored before now takes effect, which shows that the flag and the
    // limit stopped the earlier calls and not a belt that was never connected.
    handle->isAmmoLeftEqualToBeltCount(3);
    EXPECT_EQ(Visible(belt), 3);
}

TEST(ShippedPlayerAmmunition, GamesPlayerShowsItsWeaponsAmmunitionAsTheyFire) {
    engine::RegisterEngineTypes();
    kits::RegisterKitTypes();
    game::RegisterGameTypes();
    engine::EngineConfig config;
    config.contentDir = std::string(FPS_TEST_FIXTURES) + "/../../content";
    engine::Engine engine{config};
    GameObject* player = engine::Instantiate(engine::Resources::Load("Play/Player"));
    ASSERT_NE(player, nullptr);
    engine.Frame(kFrame);
    auto* weapons = player->GetComponentInChildren<kits::PlayerWeapons>();
    ASSERT_NE(weapons, nullptr);
    // One row for each weapon with ammunition to show; exactly one of the three flags is set in a
    // row.
    struct Case {
        const char* weapon;
        bool belt, single, rocket;
        int shown;  // objects the handle shows
    };
    const Case cases[] = {{"Minigun", true, false, false, 8}, {"Shotgun", false, true, false, 1},
                          {"RPG", false, false, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        kits::WeaponBehavior* weapon = weapons->WeaponAt(weapons->IndexOf(c.weapon));
        ASSERT_NE(weapon, nullptr);
        auto* handle = weapon->gameObject().GetComponent<FPSWeaponShellHandle>();
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->isBeltShell, c.belt);
        EXPECT_EQ(handle->isSingleShell, c.single);
        EXPECT_EQ(handle->isRocket, c.rocket);
        // A belt weapon starts from 0, the others from 1 if Shell is set and is a direct child of
        // the weapon. Cartridges are then added for all three, at any depth below the weapon, so a
        // stray cartridge on the shotgun would push its count above 1.
        int shown = c.belt ? 0 : handle->Shell && handle->Shell->transform().parent() == &weapon->transform();
        for (const auto& cartridge : handle->BeltShells)
            shown += cartridge && cartridge->transform().IsChildOf(weapon->transform());
        EXPECT_EQ(shown, c.shown);
    }
    // The minigun in hand, fired down to 5 rounds: 5 cartridges left on the belt.
    weapons->SelectWeaponByName("Minigun");
    kits::WeaponBehavior* minigun = weapons->CurrentWeapon();
    auto* belt = minigun->gameObject().GetComponent<FPSWeaponShellHandle>();
    // 200 frames of 0.02 s give the weapon change 4 s to finish before the first shot.
    for (int i = 0; i < 200; ++i) engine.Frame(kFrame);
    // The loop below runs no frames, so no time passes in it. With a fire rate above zero the
    // shots could be held back, bulletsLeft would stand still and the loop would not end.
    minigun->fireRate = 0.0f;
    while (minigun->bulletsLeft > 5) minigun->Fire({0, 1.6f, 0}, {0, 0, 1}, false, player);
    int visible = 0;
    for (const auto& cartridge : belt->BeltShells) visible += cartridge->activeSelf();
    EXPECT_EQ(visible, 5);
}

} // namespace
