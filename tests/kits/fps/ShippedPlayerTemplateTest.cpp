// The shipped player, grenade and rocket templates build, stand, shoot and throw.
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/content/Resources.h"
#include "engine/core/EngineConfig.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/runtime/Services.h"
#include "kits/fps/FpsPlayerSpawner.h"
#include "kits/fps/GrenadeObject.h"
#include "tests/kits/fps/FpsTestScene.h"

using namespace fps_test;

namespace {

// The content folder is found relative to the fixtures path given at build time, so the working
// directory does not matter.
EngineConfig ShippedContent() {
    EngineConfig c;
    c.contentDir = std::string(FPS_TEST_FIXTURES) + "/../../content";
    return c;
}

// Builds the player from its template, not from MakePlayer. The engine gets the content folder in
// its constructor, so it is in place before SetUp loads anything.
class ShippedPlayerTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTypes();
        Floor();
        const Template* t = Resources::Load("Kits/Player");
        ASSERT_TRUE(t);
        body = Instantiate(t, {0, 0, 0}, glm::quat(1, 0, 0, 0));
        ASSERT_TRUE(body);
        player = body->GetComponent<kits::FPSPlayer>();
        input = body->GetComponent<kits::FpsInput>();
        weapons = body->GetComponentInChildren<kits::PlayerWeapons>();
        // A fatal failure in SetUp keeps the test body from running, so the tests use these
        // pointers without checking them again.
        ASSERT_TRUE(player && input && weapons);
        Step(engine, 10);
    }
    // Takes the button as a pointer to a member of FpsInput, so one helper can hold any of its
    // bool fields for a single frame.
    void Press(bool kits::FpsInput::*field) {
        input->*field = true;
        Step(engine, 1);
        input->*field = false;
    }
    Engine engine{ShippedContent()};
    GameObject* body = nullptr;
    kits::FPSPlayer* player = nullptr;
    kits::FpsInput* input = nullptr;
    kits::PlayerWeapons* weapons = nullptr;
};

TEST_F(ShippedPlayerTemplateTest, StandsOnTheFloorWithTheCatalogueWeaponsAndTheMp5InHand) {
    EXPECT_EQ(body->tag(), "Player");
    EXPECT_TRUE(body->GetComponent<kits::FPSRigidBodyWalker>()->isGrounded());
    // The template's origin is at the feet, unlike the body from MakePlayer, whose origin rests
    // 1.08 m up.
    EXPECT_NEAR(body->transform().position().y, 0.0f, 0.1f);
    ASSERT_TRUE(Camera::main());
    EXPECT_EQ(Camera::main(), player->AimCamera());
    EXPECT_NEAR(Camera::main()->transform().position().y, 1.6f, 0.1f);

    // The order matters: each name is compared with the weapon in the same slot, and slot 0 is the
    // one expected to have no model.
    const std::vector<std::string> names = {"!Unarmed", "Monster Axe", "Desert Eagle", "MP5", "Shotgun",
                                            "AK47",     "M4A1",        "Sniper",       "Minigun", "RPG"};
    ASSERT_EQ(weapons->weaponCount(), static_cast<int>(names.size()));
    for (int i = 0; i < weapons->weaponCount(); ++i) {
        SCOPED_TRACE(names[static_cast<size_t>(i)]);
        kits::WeaponBehavior* w = weapons->WeaponAt(i);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->gameObject().name(), names[static_cast<size_t>(i)]);
        EXPECT_EQ(w->gameObject().activeSelf(), names[static_cast<size_t>(i)] == "MP5");
        if (w->usesAmmo()) {
            EXPECT_GT(w->bulletsPerClip, 0);
            EXPECT_LE(w->bulletsLeft, w->bulletsPerClip);
            EXPECT_LE(w->ammo, w->maxAmmo);
        }
        // Every weapon but bare hands has a model of its own to show.
        EXPECT_EQ(w->gameObject().GetComponentInChildren<MeshRenderer>(true) != nullptr, i != 0);
    }
    EXPECT_EQ(weapons->CurrentWeapon()->gameObject().name(), "MP5");
}

TEST_F(ShippedPlayerTemplateTest, TheMp5HitsWhatTheViewIsOn) {
    GameObject* dummy = Box("Dummy", {0, 1.6f, 6}, {1.5f, 1.5f, 1.5f});
    auto* target = dummy->AddComponent<Target>();
    Step(engine, 1);
    // Both fields stay set for the full half second, so the several hits expected below come from
    // holding the trigger, not from repeated presses.
    input->fire = input->firePressed = true;
    StepSeconds(engine, 0.5);
    input->fire = input->firePressed = false;
    ASSERT_GE(target->hits.size(), 4u);
    EXPECT_FLOAT_EQ(target->hits[0].amount, weapons->CurrentWeapon()->damage);
    EXPECT_FALSE(player->aimingAtTarget());  // an untagged dummy is no target for the crosshair
}

TEST_F(ShippedPlayerTemplateTest, TheRocketAndTheGrenadeComeFromTheirTemplates) {
    // Something for the rocket to run into: the near face is at z = 14.5, and the rocket must be
    // gone within a second of the shot.
    Box("Wall", {0, 1.5f, 15}, {10, 3, 1});
    weapons->SelectWeaponByName("RPG");
    StepSeconds(engine, 1.0);  // drawn
    Press(&kits::FpsInput::firePressed);
    GameObject* rocket = GameObject::Find("Rocket");
    ASSERT_TRUE(rocket);
    ASSERT_TRUE(rocket->GetComponent<kits::GrenadeObject>());
    // The rocket shares its component with the grenade; this flag makes it go off on contact.
    EXPECT_TRUE(rocket->GetComponent<kits::GrenadeObject>()->explodeOnImpact);
    StepSeconds(engine, 1.0);
    EXPECT_FALSE(GameObject::Find("Rocket"));

    Press(&kits::FpsInput::grenade);
    StepSeconds(engine, 0.6);
    GameObject* grenade = GameObject::Find("Grenade");
    ASSERT_TRUE(grenade);
    EXPECT_FLOAT_EQ(grenade->GetComponent<Rigidbody>()->mass(), 0.4f);
    // Long enough for the template's own fuse to run out, as the test sets none.
    StepSeconds(engine, 3.0);
    EXPECT_FALSE(GameObject::Find("Grenade"));
}

TEST_F(ShippedPlayerTemplateTest, CrouchingBringsTheViewDownByTheChangeOfHeight) {
    const float eye = Camera::main()->transform().position().y;
    input->crouch = true;
    Step(engine, 3);
    // The eye drops by the full change in body height, 1.8 - 1.1 = 0.7 m, within three frames.
    EXPECT_NEAR(Camera::main()->transform().position().y, eye - (1.8f - 1.1f), 0.05f);
    input->crouch = false;
    Step(engine, 3);
    EXPECT_NEAR(Camera::main()->transform().position().y, eye, 0.05f);
}

TEST(ShippedPlayerSounds, ShotsReloadsAndDryClicksPlayTheContentSounds) {
    const std::string tracePath = ::testing::TempDir() + "fps_kit_sounds.jsonl";
    EngineConfig config = ShippedContent();
    config.tracePath = tracePath;
    std::vector<std::string> clips;
    {
        Engine engine{config};
        RegisterTypes();
        Floor();
        GameObject* body = Instantiate(Resources::Load("Kits/Player"), {0, 0, 0}, glm::quat(1, 0, 0, 0));
        ASSERT_TRUE(body);
        auto* input = body->GetComponent<kits::FpsInput>();
        auto* weapons = body->GetComponentInChildren<kits::PlayerWeapons>();
        weapons->SelectWeaponByName("Desert Eagle");
        kits::WeaponBehavior* pistol = weapons->CurrentWeapon();
        // One round and no spare ammo: the first pull fires, the second can only click, and no
        // reload can slip in between and add a sound.
        pistol->bulletsLeft = 1;
        pistol->ammo = 0;
        StepSeconds(engine, 0.5);
        for (int pull = 0; pull < 2; ++pull) {  // one shot, then a dry click
            input->firePressed = true;
            Step(engine, 1);
            input->firePressed = false;
            StepSeconds(engine, 0.5);
        }
        // The clip is empty by now, and the spare rounds give the reload something to load.
        pistol->ammo = 7;
        input->reload = true;
        Step(engine, 1);
        input->reload = false;
        // Closed before the file is read back, so the last sounds are in it.
        engine.services().trace.Close();
    }
    std::ifstream in(tracePath);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line);
        // Reads with defaults, so trace lines that lack these fields are passed over and do not
        // throw.
        if (j.value("event", "") == "sound") clips.push_back(j.value("clip", ""));
    }
    EXPECT_EQ(clips, (std::vector<std::string>{"shot", "empty_click", "reload"}));
}

TEST(FpsPlayerSpawnerTest, PlacesThePlayerAtItsPoseDrivenByTheNamedInput) {
    Engine engine{ShippedContent()};
    RegisterTypes();
    Floor();
    GameObject* spot = GameObject::Create("PlayerSpot");
    spot->transform().SetPosition({3, 0, 4});
    // A quarter turn about the vertical takes +Z to +X, which is why walking forward shows up in x
    // below.
    spot->transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    auto* spawner = spot->AddComponent<kits::FpsPlayerSpawner>();
    // Read with no frame in between, so the player has to exist as soon as the spawner is added.
    GameObject* body = spawner->spawned();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->name(), "Player");
    EXPECT_NEAR(glm::length(body->transform().position() - glm::vec3(3, 0, 4)), 0.0f, 1e-3f);
    Step(engine, 5);

    // Drives the engine's input service and not the FpsInput fields, so the walk also covers the
    // link between the two.
    engine.services().input.SetAxis(InternName("Vertical"), 1.0f);
    const glm::vec3 start = body->transform().position();
    StepSeconds(engine, 1.0);
    const glm::vec3 moved = body->transform().position() - start;
    EXPECT_NEAR(moved.x, 4.0f, 0.2f);  // walking speed, along the spot's facing
    EXPECT_NEAR(moved.z, 0.0f, 0.05f);
}

} // namespace
