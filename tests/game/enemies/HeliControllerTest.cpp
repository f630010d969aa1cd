// The attack helicopter: the alert delay, the approach within its height band, the
// firing distance with its 80 / 85 hysteresis, hovering within 50, and one death
// whose wreck is thrown away from the attacker.
#include <gtest/gtest.h>

#include "engine/physics/components/Rigidbody.h"
#include "engine/ui/Image.h"
#include "tests/game/enemies/VehicleTestSupport.h"

using engine::GameObject;
using vehicletest::VehicleScene;

TEST(HeliController, DuringItsAlertDelayItNeitherMovesNorFires) {
    VehicleScene s;
    s.player->transform().SetPosition({0, 0, 0});
    auto* heli = s.Heli({0, 30, 40});
    s.Seconds(1.95f);
    EXPECT_EQ(heli->transform().position(), glm::vec3(0, 30, 40));
    EXPECT_EQ(heli->VolleysFired(), 0);
    EXPECT_FALSE(heli->StartShooting);
    s.Seconds(1.2f);
    EXPECT_TRUE(heli->StartShooting);
    EXPECT_EQ(heli->VolleysFired(), 1);
}

TEST(HeliController, TheFirstApproachStepClampsItsHeightIntoTheBand) {
    VehicleScene s;
    s.player->transform().SetPosition({0, 0, 0});
    auto* heli = s.Heli({0, 60, 300});
    heli->AlertDelay = 0.0f;
    s.Frame();
    // d = 0 - 60: the band is -10 to 10.
    EXPECT_FLOAT_EQ(heli->transform().position().y, 10.0f);
    // Only the direction of travel is checked, so the test does not depend on the approach speed.
    EXPECT_LT(heli->transform().position().z, 300.0f);
    // The distance is the one measured before the step, from the starting height of 60: about
    // 305.9. Measured after the clamp to 10 it would be near 300.2 and fail.
    EXPECT_NEAR(heli->magnitude, std::sqrt(60.0f * 60.0f + 300.0f * 300.0f), 1e-3f);
    EXPECT_FALSE(heli->StartShooting);
    // It faces the player.
    const glm::vec3 toPlayer = glm::normalize(-heli->transform().position());
    // A dot product above 0.999 between unit vectors allows less than 3 degrees of error.
    EXPECT_GT(glm::dot(heli->transform().forward(), toPlayer), 0.999f);
}

// One helicopter goes through all the rows, so each result depends on the row before. 82 appears
// three times: false after 90, true after 79, false after 86. Both limits are strict: 85 keeps
// shooting on and 80 does not start it, while 79.9 does. Reordering the rows changes what they
// prove.
TEST(HeliController, ShootingStartsInside80StopsBeyond85AndHoldsBetween) {
    struct Step {
        float distance;
        bool shooting;
    };
    // Each row puts the player at that distance for one frame, with the helicopter put
    // back where it was (the approach step lifts it into its band).
    const Step steps[] = {{90, false}, {82, false}, {79, true}, {82, true}, {85, true}, {86, false}, {82, false},
                          {80, false}, {79.9f, true}};
    VehicleScene s;
    auto* heli = s.Heli({0, 0, 0});
    heli->AlertDelay = 0.0f;
    heli->speed = 0.0f;  // stays where it is
    for (const Step& step : steps) {
        SCOPED_TRACE(step.distance);
        s.player->transform().SetPosition({step.distance, 0, 0});
        heli->transform().SetPosition({0, 0, 0});
        s.Frame();
        EXPECT_EQ(heli->StartShooting, step.shooting);
    }
}

TEST(HeliController, Within50ItHoversAndFiresEveryFireDelay) {
    VehicleScene s;
    s.player->transform().SetPosition({0, 0, 0});
    // The square root of 20² + 34.64² is 40, inside the hover distance, so it need not approach
    // first.
    auto* heli = s.Heli({0, 20, 34.64f});  // 40 away
    heli->AlertDelay = 0.0f;
    s.Seconds(0.95f);
    // Checks at 0.95, 1.05 and 3.15 s bracket volleys about a second apart; the first comes after
    // a full delay, not at once.
    EXPECT_EQ(heli->VolleysFired(), 0);
    s.Seconds(0.1f);
    EXPECT_EQ(heli->VolleysFired(), 1);
    s.Seconds(2.1f);
    EXPECT_EQ(heli->VolleysFired(), 3);
    // Exact equality is meant: hovering must not move it at all, not even to adjust its height.
    EXPECT_EQ(heli->transform().position(), glm::vec3(0, 20, 34.64f));
    // One volley fires every launcher once, so each launcher's own count equals the volley count.
    for (const auto& launcher : heli->WeaponLauncher) EXPECT_EQ(launcher->ShotsFired(), 3);
}

TEST(HeliController, AKillingHitCountsOnceAndThrowsTheWreckAwayFromTheAttacker) {
    VehicleScene s;
    auto* heli = s.Heli({0, 20, 0});
    s.Frame();
    heli->ApplyDamage(100.0f, glm::vec3(0.0f), glm::vec3(0, 0, -10));
    EXPECT_TRUE(heli->isDead);
    EXPECT_EQ(s.Kills(), 1);
    EXPECT_EQ(heli->attackPos, glm::vec3(0, 0, -10));
    // The second hit comes from the opposite side, so a repeated death would show both in the kill
    // count and in an overwritten attackPos.
    heli->ApplyDamage(100.0f, glm::vec3(0.0f), glm::vec3(0, 0, 10));
    EXPECT_EQ(s.Kills(), 1);
    EXPECT_EQ(heli->attackPos, glm::vec3(0, 0, -10));
    // The explosion is created last, so it is the last object kept.
    ASSERT_TRUE(heli->tempDeadBody);
    EXPECT_EQ(heli->tempDeadBody->name(), "Blast");
    GameObject* wreck = GameObject::Find("Wreck");
    ASSERT_NE(wreck, nullptr);
    // The wreck's velocity is read and the helicopter's removal checked only after this frame;
    // heli must not be used past it.
    s.Frame();
    // An impulse of 2 x (up - attack position) on bodies of mass 1.
    for (int i = 0; i < 2; ++i) {
        // With the attacker at (0, 0, -10), up minus that position is (0, 1, 10), and twice that
        // gives (0, 2, 20).
        const glm::vec3 v = wreck->transform().GetChild(i)->gameObject().GetComponent<engine::Rigidbody>()->velocity();
        EXPECT_NEAR(v.x, 0.0f, 1e-3f);
        EXPECT_NEAR(v.y, 2.0f, 1e-3f);
        EXPECT_NEAR(v.z, 20.0f, 1e-3f);
    }
    EXPECT_EQ(GameObject::Find("Heli"), nullptr);
}

TEST(HeliController, AHealthImageShowsTheShareLeft) {
    VehicleScene s;
    auto* heli = s.Heli({0, 20, 0});
    auto* image = GameObject::Create("HeliHealth")->AddComponent<engine::Image>();
    heli->HealthBar = image;
    s.Frame();
    heli->ApplyDamageByMessage(25.0f);
    // 25 points off leave 0.75 of the bar, so full health here is 100.
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.75f);
    EXPECT_FALSE(heli->isDead);
}

TEST(HeliController, AHelicopterWithoutLaunchersGunOrTargetStaysHarmlessAndCanStillBeDestroyed) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because none of the lambdas below captures anything.
        void (*strip)(game::HeliController&);
    };
    const Case cases[] = {
        {"no launchers", [](game::HeliController& c) { c.WeaponLauncher.clear(); }},
        {"an empty launcher entry", [](game::HeliController& c) { c.WeaponLauncher.assign(2, nullptr); }},
        {"no gun", [](game::HeliController& c) { c.GunTransform = nullptr; }},
        {"no wreck or explosion",
         [](game::HeliController& c) {
             c.DeadVahicle = {};
             c.Explosion = {};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case starts the kill count from zero.
        VehicleScene s;
        auto* heli = s.Heli({0, 20, 30});
        // The parts are taken away before the first frame, so the helicopter never runs a frame
        // with them.
        c.strip(*heli);
        s.Seconds(5.0f);
        // At about 36 away it still enters the shooting state; a missing part must not stop that
        // or crash the five seconds of firing.
        EXPECT_TRUE(heli->StartShooting);
        heli->ApplyDamageByMessage(1000.0f);
        EXPECT_TRUE(heli->isDead);
        EXPECT_EQ(s.Kills(), 1);
    }
    // Without a target it neither moves nor fires.
    VehicleScene s;
    s.controller->Player = nullptr;
    // Clearing the controller's player is not enough on its own; the tag goes too, before the
    // helicopter is created, so the player cannot be found by it.
    s.player->SetTag("Untagged");
    auto* heli = s.Heli({0, 20, 300});
    s.Seconds(4.0f);
    EXPECT_EQ(heli->transform().position(), glm::vec3(0, 20, 300));
    EXPECT_EQ(heli->VolleysFired(), 0);
    heli->ApplyDamageByMessage(1000.0f);
    EXPECT_EQ(s.Kills(), 1);
}
