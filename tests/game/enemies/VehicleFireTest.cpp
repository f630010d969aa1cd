// The shipped armed truck and helicopter firing their shipped launchers at the shipped
// player standing in the open: the rounds fly, hit the player's body and cost health.
#include <gtest/gtest.h>

#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/enemies/Enemy_VahicleController.h"
#include "game/enemies/HeliController.h"
#include "kits/KitTypes.h"
#include "kits/fps/FPSPlayer.h"

using engine::GameObject;

namespace {

// The content folder is located relative to the fixtures path set at build time, so the tests do
// not depend on the working directory.
engine::EngineConfig ShippedContent() {
    engine::EngineConfig c;
    c.contentDir = std::string(FPS_TEST_FIXTURES) + "/../../content";
    return c;
}

// The engine member is built before the constructor body runs, and the types are registered before
// the first prefab is loaded, since the prefabs are made of those components.
struct VehicleFireTest : ::testing::Test {
    VehicleFireTest() {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        kits::RegisterKitTypes();
        game::RegisterGameTypes();
        engine::Instantiate(engine::Resources::Load("Blocks/Ground"));
        player = engine::Instantiate(engine::Resources::Load("Kits/Player"));
        player->transform().SetPosition({0, 0, 0});
        body = player->GetComponent<kits::FPSPlayer>();
    }
    void Seconds(float s) {
        // The frame count is cut down to a whole number: 10 s is 600 frames, and a fraction of a
        // frame is dropped.
        for (int i = 0; i < static_cast<int>(s * 60); ++i) engine.Frame(1.0 / 60);
    }

    engine::Engine engine{ShippedContent()};
    GameObject* player = nullptr;
    kits::FPSPlayer* body = nullptr;
};

} // namespace

TEST_F(VehicleFireTest, ATruckAtItsFiringPointHitsThePlayerInFront) {
    ASSERT_NE(body, nullptr);
    GameObject* truck = engine::Instantiate(engine::Resources::Load("Enemies/ArmedTruck"));
    truck->transform().SetPosition({0, 0, 40});
    // The truck stands at z = 40, so half a turn about the vertical axis points it back at the
    // player at the origin.
    truck->transform().SetEulerAngles({0, 180, 0});
    auto* c = truck->GetComponent<game::Enemy_VahicleController>();
    ASSERT_NE(c, nullptr);
    engine.Frame(1.0 / 60);
    // Called by hand in place of the path event, so the test covers firing without the drive; the
    // frame before it lets the new truck run once first.
    c->VahicleReachedToPointOfFire();
    Seconds(10.0f);
    EXPECT_GE(c->ShotsFired(), 5);
    EXPECT_LT(body->hitPoints, 100.0f);
}

TEST_F(VehicleFireTest, TheHelicopterClosesInAndHitsThePlayer) {
    ASSERT_NE(body, nullptr);
    GameObject* heli = engine::Instantiate(engine::Resources::Load("Enemies/AttackHelicopter"));
    // About 124 from the player, beyond the 80 needed to start shooting, so any volley proves that
    // it approached first. The 25 s must cover the alert delay, the flight in and the rounds' own
    // flight.
    heli->transform().SetPosition({0, 30, 120});
    auto* c = heli->GetComponent<game::HeliController>();
    ASSERT_NE(c, nullptr);
    Seconds(25.0f);
    EXPECT_GE(c->VolleysFired(), 3);
    // Having fired, it must also end within the 85 limit, so it has not drifted off again.
    EXPECT_LT(c->magnitude, 85.0f);
    EXPECT_LT(body->hitPoints, 100.0f);
}
