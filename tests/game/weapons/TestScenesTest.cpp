// The weapon test scenes' components driven by the input state as the window drives
// it: the tower shop, the weapon read-out and its wheel, the scene menu, the tank
// controls, pointer aiming, the camera follower and the muzzle light.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/SceneManager.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/gui/GuiRecorder.h"
#include "engine/physics/components/BoxCollider.h"
#include "game/weapons/WS_DamageManager.h"
#include "game/weapons/WS_EnemyDead.h"
#include "game/weapons/WS_WeaponController.h"
#include "game/weapons/WS_WeaponLauncher.h"
#include "game/weapons/demo/WS_BuyMenu.h"
#include "game/weapons/demo/WS_CameraFollower.h"
#include "game/weapons/demo/WS_FlashLight.h"
#include "game/weapons/demo/WS_GunHanddle.h"
#include "game/weapons/demo/WS_MenuGUI.h"
#include "game/weapons/demo/WS_MouseLock.h"
#include "game/weapons/demo/WS_MouseLook2D.h"
#include "game/weapons/demo/WS_TankHUD.h"
#include "game/weapons/demo/WS_TankMover.h"
#include "tests/game/weapons/WeaponSceneFixture.h"

using game::WS_BuyMenu;
using game::WS_TankHUD;
using game::WS_WeaponController;
using game::WS_WeaponLauncher;

namespace {

// Screen size behind every expected rectangle and click. GUI rectangles measure y from the top
// while the pointer measures it from the bottom, hence the many "kH - y" conversions.
constexpr float kH = 720, kW = 1280;

struct TestScenesTest : ::testing::Test, wsscene::WeaponScene {
    const std::vector<engine::GuiCommand>& Gui() { return engine->services().gui.Commands(); }
    // Matches the whole text and returns the first hit, or null if it was not drawn. The pointer
    // leads into the recorder's list, so use it before the next frame records a new one.
    const engine::GuiCommand* GuiText(const std::string& text) {
        for (const engine::GuiCommand& c : Gui())
            if (c.text == text) return &c;
        return nullptr;
    }

    // A camera looking straight down on a ground plane, the screen's centre at the origin.
    void Ground() {
        engine::GameObject* cam = Object("Main Camera", {0, 30, 0});
        cam->SetTag("MainCamera");
        cam->transform().SetEulerAngles({90, 0, 0});
        cam->AddComponent<engine::Camera>();
        // One unit thick and centred at y = -0.5, which puts the top face at y = 0, where placed
        // towers must stand.
        engine::GameObject* ground = Object("Ground", {0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(200, 1, 200));
    }

    WS_BuyMenu* Shop(int money) {
        auto* shop = Object("Shop")->AddComponent<WS_BuyMenu>();
        shop->Towers = {Ref("Spawn/Tower"), Ref("Spawn/BigTower")};
        shop->TowersPrice = {50, 80};
        shop->Money = money;
        // The shop needs a frame to draw its buttons before a case can look them up or click them.
        Frame();
        return shop;
    }
    // Clicks the shop's button for tower `index` (pressed and released on it).
    void ClickTowerButton(int index) { Click(20 + 75, kH - (20 + 35 * index + 15)); }
    // Objects already marked for destruction are skipped. A placed tower is found by its own name,
    // such as "Cannon", not by the template's path.
    static std::vector<engine::GameObject*> Named(const char* name) {
        std::vector<engine::GameObject*> out;
        engine::Engine::Current().ForEachObject([&](engine::GameObject& o) {
            if (o.name() == name && !o.IsDestroying()) out.push_back(&o);
        });
        return out;
    }

    // A tank with three launchers: two counting ammunition, the last infinite.
    WS_WeaponController* Tank() {
        engine::GameObject* tank = Object("Tank");
        const char* names[] = {"Cannon", "Machine Gun", "Rockets"};
        for (int i = 0; i < 3; ++i) {
            engine::GameObject* gun = Object(names[i]);
            auto* l = gun->AddComponent<WS_WeaponLauncher>();
            // Gives 7, 8 and 9 rounds, so the read-out reveals which launcher it is showing.
            l->Ammo = 7 + i;
            l->AmmoMax = 10;
            l->InfinityAmmo = i == 2;
            gun->transform().SetParent(&tank->transform(), false);
        }
        // Added after the launchers have become children, so all three are in place when the
        // controller collects them.
        auto* controller = tank->AddComponent<WS_WeaponController>();
        tank->AddComponent<WS_TankHUD>();
        return controller;
    }
};

// --- Tower shop ------------------------------------------------------------------------

TEST_F(TestScenesTest, WithSixtyMoneyOnlyTheFiftyTowerSelectsAndPlacingItLeavesTen) {
    Ground();
    // 60 pays for the tower at 50 but not for the one at 80.
    WS_BuyMenu* shop = Shop(60);
    ASSERT_NE(GuiText("Cannon -50 $"), nullptr);
    ASSERT_NE(GuiText("Mortar -80 $"), nullptr);
    // Buttons are 30 high and 35 apart, starting at 20, so index 1 begins at 20 + 35 = 55.
    EXPECT_EQ(GuiText("Mortar -80 $")->rect, (engine::Rect{20, 55, 150, 30}));
    ClickTowerButton(1);
    // -1 means that nothing is selected; a tower that costs too much cannot even be picked.
    EXPECT_EQ(shop->indexSelected, -1);
    ClickTowerButton(0);
    EXPECT_EQ(shop->indexSelected, 0);
    EXPECT_TRUE(Named("Cannon").empty());  // the click on the button placed nothing
    Click(kW / 2 + 100, kH / 2);            // on the ground, right of the centre
    // The price is taken on placement, 60 - 50 = 10, and the selection is cleared, so another
    // tower needs another click in the shop.
    EXPECT_EQ(shop->Money, 10);
    EXPECT_EQ(shop->indexSelected, -1);
    const std::vector<engine::GameObject*> towers = Named("Cannon");
    ASSERT_EQ(towers.size(), 1u);
    // The camera looks straight down with world +x to its right, so a click right of the centre
    // lands at a positive x.
    EXPECT_GT(towers[0]->transform().position().x, 1.0f);
    EXPECT_NEAR(towers[0]->transform().position().y, 0.0f, 1e-3f);
    EXPECT_NEAR(towers[0]->transform().eulerAngles().y, 90.0f, 0.1f);  // the template's own rotation
    ASSERT_NE(GuiText("10 $"), nullptr);
    // The box starts at 1280 - 300 = 980 and its text is aligned to the right.
    EXPECT_EQ(GuiText("10 $")->rect, (engine::Rect{kW - 300, 20, 250, 50}));
    EXPECT_EQ(GuiText("10 $")->style.fontSize, 25);
    EXPECT_EQ(GuiText("10 $")->style.alignment, engine::TextAnchor::UpperRight);
    ASSERT_NE(GuiText("0 Kills"), nullptr);
}

TEST_F(TestScenesTest, RightClickCancelsThePlacement) {
    Ground();
    WS_BuyMenu* shop = Shop(100);
    ClickTowerButton(0);
    ASSERT_EQ(shop->indexSelected, 0);
    // Given from the bottom of the screen: y = 300 becomes 720 - 300 = 420 in the rectangle
    // checked below.
    input().SetPointer({400, 300});
    Frame();
    ASSERT_NE(GuiText("Cannon"), nullptr);  // the name follows the pointer
    EXPECT_EQ(GuiText("Cannon")->rect, (engine::Rect{400, kH - 300, 200, 50}));
    // The last argument picks the right button. The left click that follows on the same spot shows
    // that nothing is left to place.
    Click(kW / 2, kH / 2, 1);
    EXPECT_EQ(shop->indexSelected, -1);
    Click(kW / 2, kH / 2);
    EXPECT_TRUE(Named("Cannon").empty());
    // Selecting costs nothing, so cancelling has nothing to pay back.
    EXPECT_EQ(shop->Money, 100);
}

TEST_F(TestScenesTest, PlacingWithoutEnoughMoneyKeepsTheSelectionAndAMissedClickPlacesNothing) {
    Ground();
    WS_BuyMenu* shop = Shop(60);
    ClickTowerButton(0);
    // The money was enough when the tower was selected, so this shows that the price is checked
    // again at the moment of placing.
    shop->Money = 40;  // spent meanwhile
    Click(kW / 2, kH / 2);
    EXPECT_EQ(shop->indexSelected, 0);
    EXPECT_EQ(shop->Money, 40);
    EXPECT_TRUE(Named("Cannon").empty());
    shop->Money = 60;
    // An inactive ground offers the pointer ray nothing to hit. Money is back at 60, so the
    // missing hit is the only reason left for not placing.
    engine::GameObject::Find("Ground")->SetActive(false);  // nothing under the pointer
    Click(kW / 2, kH / 2);
    EXPECT_EQ(shop->indexSelected, 0);
    EXPECT_EQ(shop->Money, 60);
}

TEST_F(TestScenesTest, AKilledTargetPaysItsMoneyAndScoreIntoTheShop) {
    WS_BuyMenu* shop = Shop(10);
    engine::GameObject* target = engine::Instantiate(Ref("Spawn/Target"));
    // Exactly the target's 100 HP, which is enough to kill. Its 20 money lifts the shop from 10 to
    // 30.
    target->GetComponent<game::WS_DamageManager>()->ApplyDamage(100);
    Frame();
    EXPECT_EQ(shop->Money, 30);
    EXPECT_EQ(shop->Score, 1);
    EXPECT_NE(GuiText("1 Kills"), nullptr);
}

// --- Weapon read-out -----------------------------------------------------------------

TEST_F(TestScenesTest, TheWheelSelectsThePreviousOrNextLauncherWrappingAround) {
    WS_WeaponController* tank = Tank();
    auto* hud = tank->gameObject().GetComponent<WS_TankHUD>();
    Frame();
    ASSERT_EQ(tank->CurrentWeapon, 0);
    Scroll(-0.1f);  // down on the first: the last
    EXPECT_EQ(tank->CurrentWeapon, 2);
    // The read-out keeps an index of its own, which has to agree with the controller's after a
    // wheel step.
    EXPECT_EQ(hud->currentWeapon, 2);
    Scroll(0.1f);  // up on the last: the first
    EXPECT_EQ(tank->CurrentWeapon, 0);
    Scroll(0.1f);
    EXPECT_EQ(hud->currentWeapon, 1);
    Frame();
    EXPECT_EQ(hud->currentWeapon, 1);  // no wheel, no change
}

TEST_F(TestScenesTest, TheReadOutShowsIndexNameAndAmmunitionOfTheCurrentLauncher) {
    WS_WeaponController* tank = Tank();
    Frame();
    // The second frame makes sure the read-out draws from a controller that has already started.
    Frame();
    ASSERT_NE(GuiText("Weapon Index 0"), nullptr);
    EXPECT_EQ(GuiText("Weapon Index 0")->rect, (engine::Rect{20, 20, 300, 30}));
    EXPECT_EQ(GuiText("Weapon Index 0")->style.fontSize, 15);
    ASSERT_NE(GuiText("Ammo 7 / 10"), nullptr);
    EXPECT_EQ(GuiText("Ammo 7 / 10")->rect, (engine::Rect{20, 70, 300, 50}));
    ASSERT_NE(GuiText("Cannon"), nullptr);
    EXPECT_EQ(GuiText("Cannon")->style.fontSize, 25);
    // The help lines hang from the bottom edge: 720 - 95 = 625 from the top.
    EXPECT_EQ(GuiText("Esc back to mainmenu")->rect, (engine::Rect{20, kH - 95, 300, 30}));
    EXPECT_EQ(GuiText("Scroll Mouse to Change weapons")->rect, (engine::Rect{20, kH - 50, 300, 30}));
    EXPECT_EQ(GuiText("W A S D to Move")->rect, (engine::Rect{20, kH - 70, 300, 30}));
    // The index is written directly, without the wheel, and the read-out has to follow. The third
    // launcher is infinite, so its 9 / 10 rounds give way to a fixed text.
    tank->CurrentWeapon = 2;
    Frame();
    EXPECT_NE(GuiText("Infinity ammo"), nullptr);
    EXPECT_NE(GuiText("Rockets"), nullptr);
    tank->CurrentWeapon = 5;  // no such launcher: nothing is drawn
    Frame();
    EXPECT_EQ(GuiText("W A S D to Move"), nullptr);
}

TEST_F(TestScenesTest, EscapeGoesBackToTheMenu) {
    Tank();
    Frame();
    input().SetKey(engine::InternName("escape"), true);
    // One frame for the menu key to be seen and a second for the requested scene to become the
    // active one.
    Frame();
    Frame();
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Menu");
}

// --- Scene menu ----------------------------------------------------------------------

TEST_F(TestScenesTest, TheMenuFreesThePointerAndItsButtonsLoadTheTestScenes) {
    struct Case {
        const char* caption;
        float top;
        const char* scene;
    };
    // The buttons share one column and sit 40 apart, from 300 down to 460.
    for (const Case c : {Case{"Demo 1", 300, "Demo1"}, Case{"Demo 2", 340, "Demo2"}, Case{"3D First Person", 380, "Demo3"},
                         Case{"2D Side Scrolling", 420, "Demo2D"}, Case{"Tower Defend", 460, "TD"}}) {
        // Locked on purpose beforehand, otherwise the check that the menu frees the pointer would
        // pass without the menu doing anything.
        game::WS_MouseLock::SetMouseLocked(true);
        // Made anew in each round, because the click of the previous round has loaded another
        // scene.
        Object("Menu")->AddComponent<game::WS_MenuGUI>();
        Frame();
        EXPECT_FALSE(game::WS_MouseLock::MouseLocked());
        const engine::GuiCommand* button = GuiText(c.caption);
        ASSERT_NE(button, nullptr) << c.caption;
        EXPECT_EQ(button->rect, (engine::Rect{kW / 2 - 400, c.top, 200, 30})) << c.caption;
        EXPECT_EQ(button->style.fontSize, 18);
        // Aims at the middle of the button: x = 340 within 240 to 440, and for "Demo 1" y = 720 -
        // 315 = 405 from the bottom.
        Click(kW / 2 - 300, kH - (c.top + 15));
        Frame();
        EXPECT_EQ(engine::SceneManager::ActiveSceneName(), c.scene) << c.caption;
    }
}

// --- Controls, aiming, follower, light -------------------------------------------------

TEST_F(TestScenesTest, TheTankDrivesTurnsAndFiresWhileFireIsHeld) {
    WS_WeaponController* guns = Tank();
    engine::GameObject* body = Object("Body");
    // The controller sits on a child of the body. The mover is never given it and has to find it
    // below itself, which the assertion after the first frame confirms.
    guns->transform().SetParent(&body->transform(), false);
    auto* mover = body->AddComponent<game::WS_TankMover>();
    Frame();
    ASSERT_EQ(mover->weapon.get(), guns);
    input().SetAxis(engine::InternName("Vertical"), 1.0f);
    Advance(0.5);
    // 0.5 s x 20 = 10 units. The tolerance of 0.4 covers one frame's travel, 20 / 60 = 0.33.
    EXPECT_NEAR(body->transform().position().z, 10.0f, 0.4f);  // 20 units a second
    // Driving stops before the turn starts, so each axis is measured alone.
    input().SetAxis(engine::InternName("Vertical"), 0.0f);
    input().SetAxis(engine::InternName("Horizontal"), 1.0f);
    Advance(0.9);
    // 0.9 s x 100 = 90 degrees; one frame turns 1.67 degrees, which the tolerance of 2 covers.
    EXPECT_NEAR(body->transform().eulerAngles().y, 90.0f, 2.0f);  // 100 degrees a second
    input().SetAxis(engine::InternName("Horizontal"), 0.0f);
    WS_WeaponLauncher* cannon = guns->GetCurrentWeapon();
    ASSERT_NE(cannon, nullptr);
    input().SetButton(engine::InternName("Fire1"), true);
    Advance(0.5);
    input().SetButton(engine::InternName("Fire1"), false);
    EXPECT_GE(cannon->ShotsFired(), 2);  // paced by the launcher's own fire rate
    EXPECT_LE(cannon->ShotsFired(), 3);
}

TEST_F(TestScenesTest, HoldingFire2OnTheHandGunCyclesALauncherEachFrame) {
    WS_WeaponController* guns = Tank();
    engine::GameObject* hand = Object("Hand");
    guns->transform().SetParent(&hand->transform(), false);
    hand->AddComponent<game::WS_GunHanddle>();
    Frame();
    // Set once and never released: the hand gun reads the button as held, not as newly pressed, so
    // each frame moves on by one launcher, 0, 1, 2 and back to 0.
    input().SetButton(engine::InternName("Fire2"), true);
    Frame();
    EXPECT_EQ(guns->CurrentWeapon, 1);
    Frame();
    EXPECT_EQ(guns->CurrentWeapon, 2);
    Frame();
    EXPECT_EQ(guns->CurrentWeapon, 0);
}

TEST_F(TestScenesTest, PointerAimLooksAtTheHitAndKeepsLockedAxes) {
    Ground();
    engine::GameObject* gun = Object("Gun", {0, 5, 3});
    auto* aim = gun->AddComponent<game::WS_MouseLook2D>();
    // The centre of the screen looks straight down at the origin, so the ray meets the ground at y
    // = 0.
    input().SetPointer({kW / 2, kH / 2});
    Frame();
    EXPECT_NEAR(aim->AimPoint.y, 0.0f, 1e-3f);
    EXPECT_EQ(aim->AimObject.get(), engine::GameObject::Find("Ground"));
    // The dot product of two unit vectors is 1 when they point the same way; above 0.999 they are
    // less than 3 degrees apart.
    EXPECT_GT(glm::dot(gun->transform().forward(), glm::normalize(aim->AimPoint - glm::vec3(0, 5, 3))), 0.999f);
    aim->LockZ = true;
    Frame();
    // The locked axis takes the gun's own z of 3 in place of the 0 that the ray hit.
    EXPECT_FLOAT_EQ(aim->AimPoint.z, 3.0f);
    // With no ground the ray hits nothing, so the aim falls back to a point 10000 units along it:
    // 30 - 10000 = -9970.
    engine::GameObject::Find("Ground")->SetActive(false);
    aim->LockZ = false;
    Frame();
    EXPECT_FALSE(aim->AimObject);
    EXPECT_NEAR(aim->AimPoint.y, 30.0f - 10000.0f, 1.0f);  // the end of the ray, straight down
}

TEST_F(TestScenesTest, TheFollowerClosesOnTheTargetAndTheMuzzleLightFadesInHalfASecond) {
    engine::GameObject* target = Object("Target", {10, 0, 0});
    auto* follower = Object("Camera")->AddComponent<game::WS_CameraFollower>();
    follower->Target = target;
    follower->Offset = {0, 2, 0};
    Frame();
    // The follower starts at x = 0 and covers a sixth of the remaining way in one frame: 10 / 6 =
    // 1.67.
    EXPECT_NEAR(follower->transform().position().x, 10.0f / 6.0f, 1e-3f);  // factor 10 / 60
    // Each frame leaves 5/6 of the gap, so after 120 frames next to nothing of it remains. The
    // goal is the target plus the offset, (10, 2, 0).
    Advance(2);
    EXPECT_NEAR(glm::distance(follower->transform().position(), glm::vec3(10, 2, 0)), 0.0f, 1e-3f);

    auto* light = Object("Flash")->AddComponent<engine::Light>();
    // Intensity falls by 2 a second from here: 0.5 after a quarter of a second, 0 after half a
    // second.
    light->intensity = 1.0f;
    light->gameObject().AddComponent<game::WS_FlashLight>();
    Advance(0.25);
    EXPECT_NEAR(light->intensity, 0.5f, 0.02f);
    Advance(0.25);
    EXPECT_NEAR(light->intensity, 0.0f, 0.02f);
    // Runs on well past the fade to show that the intensity stops at zero instead of going
    // negative.
    Advance(0.5);
    EXPECT_EQ(light->intensity, 0.0f);  // dark, not below
}

} // namespace
