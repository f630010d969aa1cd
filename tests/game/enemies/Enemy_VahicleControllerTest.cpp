// The armed truck: the alert delay and the rocket button, the firing point and the
// firing interval, the health bar and its timer, one death with its wreck, explosion
// and kill.
#include <gtest/gtest.h>

#include "engine/graphics/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/game/enemies/VehicleTestSupport.h"

using engine::GameObject;
using vehicletest::VehicleScene;

// Brackets the 2 s alert delay: nothing has happened at 1.9 s, and at 2.1 s the truck is moving
// and the rocket button is offered.
TEST(Enemy_VahicleController, SetsOffAfterItsAlertDelayAndOffersTheRocketLauncher) {
    VehicleScene s;
    auto* truck = s.Truck("Truck", {0, 0, 20});
    auto* mover = truck->gameObject().GetComponent<kits::SplineMove>();
    s.Seconds(1.9f);
    EXPECT_FALSE(mover->IsMoving());
    EXPECT_FALSE(s.rpgButton->activeSelf());
    s.Seconds(0.2f);
    EXPECT_TRUE(mover->IsMoving());
    EXPECT_TRUE(s.rpgButton->activeSelf());
    EXPECT_EQ(campaigntest::TraceEvents(s.trace, "vehicle_set_off").size(), 1u);
    EXPECT_FLOAT_EQ(truck->TotalHealth, 100.0f);
    EXPECT_EQ(truck->Target.get(), s.player);
    EXPECT_EQ(truck->ref_LevelManager.get(), s.Level());
}

// The truck dies at 1 s, half-way through its delay, and the wait then runs well past the 2 s
// mark. A delayed start that outlived the truck would show the button or leave a trace event, yet
// the kill still counts.
TEST(Enemy_VahicleController, DestroyedDuringItsAlertDelayItNeverOffersTheRocketLauncher) {
    VehicleScene s;
    auto* truck = s.Truck("Truck", {0, 0, 20});
    s.Seconds(1.0f);
    truck->ApplyDamage(500.0f);
    s.Seconds(3.0f);
    EXPECT_FALSE(s.rpgButton->activeSelf());
    EXPECT_TRUE(campaigntest::TraceEvents(s.trace, "vehicle_set_off").empty());
    EXPECT_EQ(s.Kills(), 1);
}

TEST(Enemy_VahicleController, AHitFillsTheBarAndTheKillingHitCountsOnceWithWreckAndExplosion) {
    VehicleScene s;
    auto* truck = s.Truck("Truck", {3, 0, 20});
    // The bar is made when the truck first runs, so a frame has to pass before it can be looked
    // at.
    s.Frame();
    ASSERT_NE(truck->HealthBarPanel.get(), nullptr);
    ASSERT_NE(truck->HealthBar.get(), nullptr);
    GameObject* bar = truck->HealthBarPanel.get();
    EXPECT_FALSE(bar->activeSelf());  // the template's own visibility until the first hit
    EXPECT_FLOAT_EQ(truck->HealthBar->fillAmount(), 1.0f);

    truck->ApplyDamage(40.0f);
    // The fill changes at once with the hit (60 of 100), while the panel is only made visible by
    // the next frame.
    EXPECT_FLOAT_EQ(truck->HealthBar->fillAmount(), 0.6f);
    EXPECT_TRUE(truck->displayHealth);
    s.Frame();
    EXPECT_TRUE(bar->activeSelf());
    EXPECT_EQ(s.Kills(), 0);

    truck->ApplyDamage(70.0f);
    EXPECT_TRUE(truck->isDead);
    EXPECT_FALSE(truck->displayHealth);
    EXPECT_FALSE(truck->StartShooting);
    EXPECT_EQ(s.Kills(), 1);
    EXPECT_EQ(s.enemyText->text(), "1/7");  // the kill read-out counts the vehicle
    truck->ApplyDamage(70.0f);  // hits after death change nothing
    EXPECT_EQ(s.Kills(), 1);
    EXPECT_EQ(s.enemyText->text(), "1/7");
    // The health is not clamped: 100 - 40 - 70 = -10. A third hit that counted would have made it
    // -80.
    EXPECT_FLOAT_EQ(truck->enemyHealth, -10.0f);
    // From the next frame on the truck and its bar are gone, so handles are taken now and the
    // plain pointers must not be used afterwards.
    const engine::Handle<GameObject> gone = &truck->gameObject();
    const engine::Handle<GameObject> barGone = bar;
    s.Frame();
    EXPECT_FALSE(gone);
    EXPECT_FALSE(barGone);
    GameObject* wreck = GameObject::Find("Wreck");
    ASSERT_NE(wreck, nullptr);
    // The truck stands away from the origin, so a wreck left at the default position would fail
    // here.
    EXPECT_EQ(wreck->transform().position(), glm::vec3(3, 0, 20));
    EXPECT_NE(GameObject::Find("Blast"), nullptr);
    EXPECT_EQ(campaigntest::TraceEvents(s.trace, "vehicle_destroyed").size(), 1u);
}

// The second hit comes after 1.0 s. At 2.4 s the bar is only 1.4 s past that hit and still
// visible; at 2.6 s the 1.5 s are over.
TEST(Enemy_VahicleController, TheBarHidesOneAndAHalfSecondsAfterTheLastHit) {
    VehicleScene s;
    auto* truck = s.Truck("Truck", {0, 0, 20});
    s.Frame();
    GameObject* bar = truck->HealthBarPanel.get();
    truck->ApplyDamage(10.0f);
    s.Seconds(1.0f);
    EXPECT_TRUE(bar->activeSelf());
    truck->ApplyDamage(10.0f);  // restarts the 1.5 s
    s.Seconds(1.4f);
    EXPECT_TRUE(bar->activeSelf());
    EXPECT_TRUE(truck->displayHealth);
    s.Seconds(0.2f);
    EXPECT_FALSE(bar->activeSelf());
    EXPECT_FALSE(truck->displayHealth);
    // The countdown is back at its full length once the bar hides, ready for the next hit.
    EXPECT_FLOAT_EQ(truck->disalbeHealth, 1.5f);
}

TEST(Enemy_VahicleController, AtItsFiringPointItFiresEveryFireDelay) {
    VehicleScene s;
    auto* truck = s.Truck("Truck", {0, 0, 20});
    auto* launcher = truck->WeaponLauncher.get();
    // Reports the arrival by hand, so the shooting starts at time 0 and no path has to be driven.
    truck->VahicleReachedToPointOfFire();
    // The frames bracket a fire delay of 2 s: no shot at 1.95 s, one at 2.05 s, still one at 3.85
    // s and two at 4.15 s. The first shot thus waits a full delay as well.
    s.Seconds(1.95f);
    EXPECT_EQ(truck->ShotsFired(), 0);
    s.Seconds(0.1f);
    EXPECT_EQ(truck->ShotsFired(), 1);
    // The truck and its launcher count separately; equal numbers show that the shot really reached
    // the launcher.
    EXPECT_EQ(launcher->ShotsFired(), 1);
    s.Seconds(1.8f);
    EXPECT_EQ(truck->ShotsFired(), 1);
    s.Seconds(0.3f);
    EXPECT_EQ(truck->ShotsFired(), 2);
}

TEST(Enemy_VahicleController, ShortOfItsFiringPointItNeverFiresHoweverClose) {
    VehicleScene s;
    // The player stands one unit away, so distance cannot be the reason for holding fire. In 10 s
    // several fire delays would pass if shooting had begun.
    s.player->transform().SetPosition({0, 0, 21});
    auto* truck = s.Truck("Truck", {0, 0, 20});
    s.Seconds(10.0f);
    EXPECT_FALSE(truck->StartShooting);
    EXPECT_EQ(truck->ShotsFired(), 0);
    EXPECT_EQ(truck->WeaponLauncher->ShotsFired(), 0);
}

TEST(Enemy_VahicleController, ThePathsFiringPointEventStartsTheShootingAndTheGunTurnsToThePlayer) {
    VehicleScene s;
    // Well off to the side of the truck, so the gun has to turn before it points at the player.
    s.player->transform().SetPosition({20, 0, 30});
    auto* truck = s.Truck("Truck", {0, 0, 20}, true);
    // 7.5 units in 1.5 s is 5 units a second, so the firing point at 10 units is reached 4.0 s
    // after the start. The checks at 3.5 s and 4.5 s lie on either side of it.
    s.Seconds(2.0f + 1.5f);  // the alert delay and 7.5 of the 10 units
    EXPECT_FALSE(truck->StartShooting);
    s.Seconds(1.0f);
    EXPECT_TRUE(truck->StartShooting);
    // Longer than one fire delay of 2 s, so at least one shot must have been fired.
    s.Seconds(2.5f);
    EXPECT_GE(truck->ShotsFired(), 1);
    const engine::Transform& gun = truck->GunTransform->transform();
    const glm::vec3 toPlayer = glm::normalize(s.player->transform().position() - gun.position());
    // A dot product of unit vectors above 0.99 means the gun is within about 8 degrees of the
    // player.
    EXPECT_GT(glm::dot(gun.forward(), toPlayer), 0.99f);
}

// Takes one part away at a time and sends the truck through arrival, a hit and death; a missing
// part may cost its own effect but not the kill.
TEST(Enemy_VahicleController, AVehicleMissingItsPartsStaysHarmlessAndCanStillBeDestroyed) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, because none of the lambdas below captures anything.
        void (*strip)(game::Enemy_VahicleController&);
    };
    const Case cases[] = {
        {"no launcher", [](game::Enemy_VahicleController& c) { c.WeaponLauncher = nullptr; }},
        {"no gun", [](game::Enemy_VahicleController& c) { c.GunTransform = nullptr; }},
        {"no bar template", [](game::Enemy_VahicleController& c) { c.EnemyHealthObj = {}; }},
        {"no wreck or explosion",
         [](game::Enemy_VahicleController& c) {
             c.DeadVahicle = {};
             c.Explosion = {};
         }},
        {"no path mover",
         [](game::Enemy_VahicleController& c) { engine::Destroy(c.gameObject().GetComponent<kits::SplineMove>()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case, so the kill count starts from zero and Find("Truck") cannot
        // meet an earlier truck.
        VehicleScene s;
        auto* truck = s.Truck("Truck", {0, 0, 20});
        // The part is taken off while the truck is inactive, so the truck only runs again once it
        // is incomplete.
        truck->gameObject().SetActive(false);
        c.strip(*truck);
        truck->gameObject().SetActive(true);
        // Called by hand because the truck without a path mover would never reach its firing
        // point.
        truck->VahicleReachedToPointOfFire();
        s.Seconds(5.0f);
        // There must be a panel exactly when there is a template; only the case that clears the
        // template expects none.
        EXPECT_EQ(truck->HealthBarPanel.get() != nullptr, static_cast<bool>(truck->EnemyHealthObj));
        truck->ApplyDamage(40.0f);
        s.Seconds(0.5f);
        // 40 + 100 exceeds the full health of 100, so this hit kills in each case.
        truck->ApplyDamage(100.0f);
        EXPECT_TRUE(truck->isDead);
        EXPECT_EQ(s.Kills(), 1);
        s.Frame();
        EXPECT_EQ(GameObject::Find("Truck"), nullptr);
    }
}

TEST(Enemy_VahicleController, TheBarFloatsOverItsPointOnTheScreenPlusTheOffset) {
    VehicleScene s;
    GameObject* eye = GameObject::Create("Eye");
    // The bar is placed through the camera that carries this tag.
    eye->SetTag("MainCamera");
    auto* camera = eye->AddComponent<engine::Camera>();
    auto* truck = s.Truck("Truck", {0, 0, 20});
    truck->localOffset = {4, 3, 0};  // right of and above the screen's centre
    truck->screenOffset = {10, 20, 0};
    s.Frame();
    truck->ApplyDamage(10.0f);
    s.Frame();
    auto* rect = truck->HealthBarPanel->GetComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    // The expected place comes from the camera's own projection of the offset point, with 0.5 as
    // the middle of the screen.
    const glm::vec3 viewport = camera->WorldToViewportPoint(truck->transform().TransformPoint(truck->localOffset));
    // Off-centre in both directions; at exactly 0.5 the projected part would vanish and only the
    // fixed offset would be tested.
    ASSERT_GT(viewport.x, 0.5f);
    ASSERT_GT(viewport.y, 0.5f);
    const engine::Rect own = rect->rect();
    // A width of 0 would make the projected part 0 as well, and the comparison below would pass
    // whatever the viewport position.
    ASSERT_GT(own.width, 0.0f);
    // The distance from the centre is scaled by the rectangle's own size and the screen offset is
    // added: at a viewport x of 0.6 and a width of 200 this gives 0.1 * 200 + 10 = 30.
    EXPECT_NEAR(rect->anchoredPosition().x, (viewport.x - 0.5f) * own.width + 10.0f, 1e-3f);
    EXPECT_NEAR(rect->anchoredPosition().y, (viewport.y - 0.5f) * own.height + 20.0f, 1e-3f);
    EXPECT_GT(rect->anchoredPosition().x, 10.0f);
}
