// The touch controls bridge: dead zone, sprint, buttons, the restarting player,
// grenade gating and the automatic walk over a navigation mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputState.h"
#include "engine/navigation/components/NavMeshAgent.h"
#include "engine/navigation/components/NavMeshSurface.h"
#include "engine/physics/components/BoxCollider.h"
#include "engine/physics/components/CharacterController.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/time/Time.h"
#include "game/GameTypes.h"
#include "game/economy/WeaponsStoreController.h"
#include "game/hud/InGameUIController.h"
#include "game/player/InputControl.h"
#include "game/shell/PrefKeys.h"
#include "kits/KitTypes.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/fps/FPSRigidBodyWalker.h"
#include "kits/fps/FpsInput.h"
#include "kits/fps/SmoothMouseLook.h"
#include "kits/touch/CrossPlatformInput.h"

using engine::GameObject;
using engine::PlayerPrefs;
using game::InputControl;
using kits::CrossPlatformInput;
namespace Keys = game::PrefKeys;

namespace {

// Sets axes and buttons on CrossPlatformInput, runs a frame, then compares two places that must
// agree: the fields of the InputControl bridge and those of the kit's FpsInput. MakePlayer()
// builds the player these tests need, from a bare body up to one with walker and navigation agent.
// The grenade and walking tests call the bridge's methods directly and take stock, unlock flag and
// look sensitivity from PlayerPrefs. The walking test also lays a floor and lets its mesh bake
// before it asks for a walk.
constexpr double kStep = 1.0 / 60.0;

struct InputControlTest : ::testing::Test {
    InputControlTest() {
        engine::RegisterEngineTypes();
        kits::RegisterKitTypes();
        game::RegisterGameTypes();
    }

    // A player body with the kit's input, player and (optionally) walker, camera look
    // and navigation agent, and the bridge added last, as the play scene has it.
    InputControl* MakePlayer(bool walker = false, bool nav = false) {
        player = GameObject::Create("Player");
        player->SetTag("Player");
        // Inactive while it is put together, so the components start once the camera and the
        // bridge are there too.
        player->SetActive(false);
        if (walker) {
            auto* cc = player->AddComponent<engine::CharacterController>();
            cc->SetHeight(1.8f);
        }
        kitInput = player->AddComponent<kits::FpsInput>();
        fpsPlayer = player->AddComponent<kits::FPSPlayer>();
        if (walker) player->AddComponent<kits::FPSRigidBodyWalker>();
        if (nav) {
            agent = player->AddComponent<engine::NavMeshAgent>();
            // The agent plans the path but does not move the body; that is left to the walker,
            // steered through the bridge's movement values.
            agent->SetUpdatePosition(false);
            agent->SetSpeed(7.0f);  // the walker's sprint, as the play scene sets it
            // Off until a walk is asked for: the bridge switches it on at the start and off again
            // on arrival.
            agent->SetEnabled(false);
        }
        GameObject* cam = GameObject::Create("Camera");
        cam->transform().SetParent(&player->transform(), false);
        look = cam->AddComponent<kits::SmoothMouseLook>();
        bridge = player->AddComponent<InputControl>();
        player->SetActive(true);
        engine.Frame(kStep);
        return bridge;
    }

    // Sets the raw stick. The bridge picks it up in the next frame, so a call to engine.Frame()
    // has to follow before anything is checked.
    void Stick(float x, float y) {
        CrossPlatformInput::SetAxis("Horizontal", x);
        CrossPlatformInput::SetAxis("Vertical", y);
    }

    engine::Engine engine;
    GameObject* player = nullptr;
    kits::FpsInput* kitInput = nullptr;
    kits::FPSPlayer* fpsPlayer = nullptr;
    kits::SmoothMouseLook* look = nullptr;
    engine::NavMeshAgent* agent = nullptr;
    InputControl* bridge = nullptr;
};

TEST_F(InputControlTest, DeadZoneRescalesTheStickAndMovingSprints) {
    MakePlayer();
    struct Case {
        glm::vec2 stick;
        float length;  // of moveInput after the dead zone of 0.2
    };
    // Makes the diagonal case as long as the straight one: (-0.6d, 0.6d) has length 0.6, which
    // gives (0.6 - 0.2) / 0.8 = 0.5. A dead zone applied to x and y separately would give another
    // length.
    const float d = std::sqrt(0.5f);
    const Case cases[] = {
        {{0.1f, 0.0f}, 0.0f},          // inside the dead zone: nothing
        {{0.0f, 0.2f}, 0.0f},          // at its edge: still nothing
        {{0.6f, 0.0f}, 0.5f},          // (0.6 - 0.2) / 0.8
        {{0.0f, 1.0f}, 1.0f},          // full travel
        {{-0.6f * d, 0.6f * d}, 0.5f}, // any direction, same rule
        {{-1.0f, 0.0f}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stick.x) + ", " + std::to_string(c.stick.y));
        Stick(c.stick.x, c.stick.y);
        engine.Frame(kStep);
        const glm::vec2 m = bridge->moveInput();
        EXPECT_NEAR(glm::length(m), c.length, 1e-5f);
        if (c.length > 0.0f) {
            // The direction is the stick's.
            EXPECT_NEAR(m.x * c.stick.y - m.y * c.stick.x, 0.0f, 1e-5f);
            EXPECT_GT(glm::dot(m, c.stick), 0.0f);
        }
        EXPECT_FLOAT_EQ(bridge->moveX, m.x);
        EXPECT_FLOAT_EQ(bridge->moveY, m.y);
        // Sprint has no button of its own here: it is on whenever the stick is past the dead zone,
        // so exactly 0.2 does not sprint.
        EXPECT_EQ(bridge->sprintHold, c.length > 0.0f);
        // The kit reads the same values.
        EXPECT_FLOAT_EQ(kitInput->moveX, bridge->moveX);
        EXPECT_FLOAT_EQ(kitInput->moveY, bridge->moveY);
        EXPECT_EQ(kitInput->sprint, bridge->sprintHold);
    }
}

TEST_F(InputControlTest, ExtraMovementIsAddedAndClamped) {
    MakePlayer();
    // These fields are a second source of movement beside the stick; the automatic walk uses the
    // same two.
    bridge->moveXButton = 0.8f;
    bridge->moveYButton = -0.5f;
    Stick(1.0f, 0.0f);
    engine.Frame(kStep);
    EXPECT_FLOAT_EQ(bridge->moveX, 1.0f);   // 0.8 + 1 clamped
    // The stick's y is 0, so this is the extra value alone. It skips the dead zone: rescaled like
    // the stick it would arrive as -(0.5 - 0.2) / 0.8 = -0.375.
    EXPECT_FLOAT_EQ(bridge->moveY, -0.5f);
}

TEST_F(InputControlTest, ButtonsAndLookReachTheKit) {
    MakePlayer();
    CrossPlatformInput::SetAxis("Mouse X", 0.7f);
    CrossPlatformInput::SetAxis("Mouse Y", -0.3f);
    // The buttons go down once and are not released in this test, so the second frame sees them as
    // held.
    CrossPlatformInput::SetButtonDown("Fire");
    CrossPlatformInput::SetButtonDown("Jump");
    CrossPlatformInput::SetButtonDown("Crouch");
    CrossPlatformInput::SetButtonDown("Reload");
    CrossPlatformInput::SetButtonDown("Select Next Weapon");
    engine.Frame(kStep);
    // The look axes pass through unchanged, without the dead zone and rescaling of the movement
    // stick.
    EXPECT_FLOAT_EQ(bridge->lookX, 0.7f);
    EXPECT_FLOAT_EQ(bridge->lookY, -0.3f);
    EXPECT_TRUE(bridge->firePress);
    EXPECT_TRUE(bridge->jumpPress);
    EXPECT_TRUE(bridge->jumpHold);
    EXPECT_TRUE(bridge->crouchHold);
    EXPECT_TRUE(bridge->reloadPress);
    EXPECT_TRUE(bridge->selectNextPress);
    EXPECT_TRUE(kitInput->firePressed);
    EXPECT_TRUE(kitInput->fire);
    EXPECT_TRUE(kitInput->jump);
    EXPECT_TRUE(kitInput->crouch);
    EXPECT_TRUE(kitInput->reload);
    EXPECT_TRUE(kitInput->nextWeapon);
    EXPECT_FLOAT_EQ(kitInput->lookX, 0.7f);

    // Still held a frame later: presses are over, holds stay.
    engine.Frame(kStep);
    EXPECT_FALSE(bridge->firePress);
    EXPECT_FALSE(bridge->jumpPress);
    EXPECT_FALSE(bridge->reloadPress);
    EXPECT_FALSE(bridge->selectNextPress);
    EXPECT_TRUE(bridge->jumpHold);
    EXPECT_TRUE(bridge->crouchHold);
    // The kit's fire lasts as long as the button is down, while firePressed is true for the first
    // frame alone.
    EXPECT_TRUE(kitInput->fire);
    EXPECT_FALSE(kitInput->firePressed);
}

TEST_F(InputControlTest, ZoomFromTheButtonOrTheLeftTriggerPastATenth) {
    MakePlayer();
    struct Case {
        float trigger;
        bool button;
        bool zoom;
    };
    // The limit itself does not count: 0.1 leaves the zoom off and 0.11 turns it on. The last row
    // shows that the button is enough with the trigger at rest.
    const Case cases[] = {{0.0f, false, false}, {0.1f, false, false}, {0.11f, false, true}, {0.0f, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.trigger) + (c.button ? " with the button" : ""));
        CrossPlatformInput::SetAxis("Xbox L Trigger", c.trigger);
        // Trigger and button are both set in each case, because the input state carries over from
        // the one before.
        if (c.button) CrossPlatformInput::SetButtonDown("Zoom");
        else CrossPlatformInput::SetButtonUp("Zoom");
        engine.Frame(kStep);
        EXPECT_EQ(bridge->zoomHold, c.zoom);
        EXPECT_EQ(kitInput->zoom, c.zoom);
    }
}

TEST_F(InputControlTest, RestartingPlayerChangesNothingButReleasesAutoFire) {
    MakePlayer();
    Stick(1.0f, 0.0f);
    CrossPlatformInput::SetAxis("Mouse X", 0.4f);
    engine.Frame(kStep);
    // Written straight into the bridge, as no button sets it in this test; the next frame hands it
    // on to the kit.
    bridge->fireHold = true;
    engine.Frame(kStep);
    EXPECT_TRUE(kitInput->fireHold);

    fpsPlayer->restarting = true;
    // The new input differs from the old on purpose. If it were read, movement would become (0,
    // -1), look -0.9 and crouch on, so the old values below prove that the bridge skipped it.
    Stick(0.0f, -1.0f);
    CrossPlatformInput::SetAxis("Mouse X", -0.9f);
    CrossPlatformInput::SetButtonDown("Crouch");
    engine.Frame(kStep);
    EXPECT_FALSE(bridge->fireHold);
    EXPECT_FALSE(kitInput->fireHold);
    EXPECT_FLOAT_EQ(bridge->moveX, 1.0f);
    EXPECT_FLOAT_EQ(bridge->moveY, 0.0f);
    EXPECT_FLOAT_EQ(bridge->lookX, 0.4f);
    EXPECT_FALSE(bridge->crouchHold);
    // Movement and sprint are frozen at their last values, not cleared; fireHold is the exception
    // and is released.
    EXPECT_TRUE(bridge->sprintHold);

    // Without a player at all the same holds.
    fpsPlayer->restarting = false;
    // restarting is false again, so the missing reference is the one remaining reason to ignore
    // the input. The stick is still at (0, -1), yet moveY stays 0.
    bridge->FPSPlayerComponent = nullptr;
    bridge->fireHold = true;
    engine.Frame(kStep);
    EXPECT_FALSE(bridge->fireHold);
    EXPECT_FLOAT_EQ(bridge->moveY, 0.0f);
}

TEST_F(InputControlTest, GrenadesAreGatedOnTheStockUnlessEverythingIsUnlocked) {
    GameObject* store = GameObject::Create("Store");
    store->AddComponent<game::WeaponsStoreController>();
    GameObject* hud = GameObject::Create("HUD");
    // The HUD is activated after both panels are assigned, so the controller does not start
    // without them.
    hud->SetActive(false);
    auto* ui = hud->AddComponent<game::InGameUIController>();
    GameObject* offer = GameObject::Create("GrenadeVideoPanel");
    offer->SetActive(false);
    GameObject* body = GameObject::Create("VideoPanelRoot");
    body->SetActive(false);
    ui->GrenadeVideoPanel = offer;
    ui->VideoPanelRoot = body;
    hud->SetActive(true);
    MakePlayer();

    struct Case {
        int grenades;
        std::string unlockedAll;
        bool thrown;
    };
    // The unlock flag is compared as text: "true" opens the throw, while "True" and the empty
    // string do not. In the last row "false" does not block it either, since 3 grenades are in
    // stock.
    const Case cases[] = {
        {0, "", false}, {0, "True", false}, {0, "true", true}, {1, "", true}, {3, "false", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.grenades) + " grenades, unlockedAll \"" + c.unlockedAll + "\"");
        PlayerPrefs::SetInt(Keys::TotalGrenades, c.grenades);
        PlayerPrefs::SetString(Keys::UnlockedAll, c.unlockedAll);
        // A refused throw leaves the offer open and the time scale at 0. Both would carry over
        // into the next case and spoil its checks.
        offer->SetActive(false);
        engine::Time::SetTimeScale(1.0f);
        bridge->GrenadeThrow(true);
        EXPECT_EQ(bridge->grenadeHold, c.thrown);
        EXPECT_EQ(offer->activeSelf(), !c.thrown);  // the video offer instead
        // A refused throw pauses the game behind the offer; an accepted one leaves time running.
        EXPECT_EQ(engine::Time::timeScale(), c.thrown ? 1.0f : 0.0f);
        engine.Frame(kStep);
        EXPECT_EQ(kitInput->grenade, c.thrown);
        bridge->GrenadeThrow(false);
        EXPECT_FALSE(bridge->grenadeHold);
    }
    // The stock is not spent here; the kit's throw does that.
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TotalGrenades), 3);
}

TEST_F(InputControlTest, AutomaticWalkSprintsToThePointAndCrouchesThere) {
    GameObject* floor = GameObject::Create("Floor");
    // The floor is 1 high and centred at -0.5, so its top lies at y = 0, level with the target. It
    // reaches from -20 to 20, which keeps the point at z = 10 well on the mesh.
    floor->transform().SetPosition({0.0f, -0.5f, 0.0f});
    floor->transform().SetLocalScale({40.0f, 1.0f, 40.0f});
    floor->AddComponent<engine::BoxCollider>();
    floor->AddComponent<engine::NavMeshSurface>();
    GameObject* target = GameObject::Create("Target");
    target->transform().SetPosition({0.0f, 0.0f, 10.0f});
    // Chosen so that it can be recognised at the end: the walk puts its own look sensitivity in
    // place and must bring this stored value back.
    PlayerPrefs::SetFloat(Keys::Sensitivity, 2.5f);
    MakePlayer(true, true);
    for (int i = 0; i < 5; ++i) engine.Frame(kStep);  // the mesh bakes

    bridge->SetNavMeshAgnetPosByName("Target");
    EXPECT_TRUE(agent->enabled());
    EXPECT_FALSE(bridge->isAgentMove);  // a second of game time first
    // 61 frames of a sixtieth are just over the one second of delay; 60 could fall short of it
    // through rounding.
    for (int i = 0; i < 61; ++i) engine.Frame(kStep);
    EXPECT_TRUE(bridge->isAgentMove);
    EXPECT_TRUE(bridge->sprintHold);
    engine.Frame(kStep);
    // The agent's direction comes in through the extra movement fields, so the walk takes the same
    // route to the kit as a player's input.
    EXPECT_GT(bridge->moveYButton, 0.5f);  // the point is straight ahead
    EXPECT_FLOAT_EQ(look->sensitivity, InputControl::kWalkLookSensitivity);

    bool arrived = false;
    // 600 frames are 10 s. The 10 units to the target take about 1.5 s at speed 7, so the limit is
    // there to end a walk that does not arrive.
    for (int i = 0; i < 600 && !arrived; ++i) {
        engine.Frame(kStep);
        arrived = !bridge->isAgentMove;
    }
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(bridge->crouchHold);
    EXPECT_FALSE(agent->enabled());
    // Left at their walking values, these would keep pushing the player on after arrival.
    EXPECT_FLOAT_EQ(bridge->moveXButton, 0.0f);
    EXPECT_FLOAT_EQ(bridge->moveYButton, 0.0f);
    EXPECT_FLOAT_EQ(look->sensitivity, 2.5f);
    // The walk ends on the agent's remaining distance; the body following it is close.
    EXPECT_LT(glm::distance(player->transform().position(), target->transform().position()), 3.0f);
    // The reached point is remembered as an object; asking for the same one again below starts no
    // second walk.
    EXPECT_EQ(bridge->playerLastPos.get(), target);

    // The same point again: nothing starts.
    bridge->SetNavMeshAgnetPosByName("Target");
    EXPECT_FALSE(agent->enabled());
    // 70 frames go past the one second of delay, so a walk that was merely waiting to start would
    // show by now.
    for (int i = 0; i < 70; ++i) engine.Frame(kStep);
    EXPECT_FALSE(bridge->isAgentMove);
}

} // namespace
