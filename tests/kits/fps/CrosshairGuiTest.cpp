/*
 * Runs one frame with a player and its crosshair on the same object, checks the single GUI command
 * that comes out, then takes the player's life and checks that the next frame draws nothing.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/gui/GUI.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "kits/KitTypes.h"
#include "kits/fps/CrosshairGui.h"
#include "kits/fps/FPSPlayer.h"

using namespace engine;

TEST(CrosshairGuiTest, CentredInThePlayersColourAndGoneWhenDead) {
    Engine engine;  // 1280x720
    RegisterEngineTypes();
    kits::RegisterKitTypes();
    GameObject* body = GameObject::Create("Player");
    auto* player = body->AddComponent<kits::FPSPlayer>();
    body->AddComponent<kits::CrosshairGui>();
    engine.Frame(0.02);
    const auto& commands = engine.services().gui.Commands();
    ASSERT_EQ(commands.size(), 1u);
    const GuiCommand& c = commands[0];
    EXPECT_EQ(c.text, "+");
    // The midpoint is compared, 640 being half of 1280, so the label may have whatever size it
    // likes.
    EXPECT_NEAR(c.rect.x + c.rect.width / 2, 640.0f, 0.5f);
    EXPECT_NEAR(c.rect.y + c.rect.height / 2, 360.0f, 0.5f);
    EXPECT_EQ(c.style.textColor, player->crosshairColor());
    EXPECT_EQ(GUI::skin().fontSize, GuiStyle{}.fontSize);  // the skin is left as it was

    player->SetHitPoints(0.0f);
    engine.Frame(0.02);
    EXPECT_TRUE(engine.services().gui.Commands().empty());
}
