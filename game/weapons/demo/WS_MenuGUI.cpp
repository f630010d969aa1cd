/*
 * Draws a logo and a column of buttons from a table that pairs each caption with a scene name, and
 * loads the scene of a pressed button. The x positions are worked out from the screen width on
 * every OnGUI call, so they follow a change of window size.
 */
#include "game/weapons/demo/WS_MenuGUI.h"

#include "engine/app/Application.h"
#include "engine/assets/SpriteCodec.h"
#include "engine/content/SceneManager.h"
#include "engine/core/ComponentReflect.h"
#include "engine/gui/GUI.h"
#include "game/weapons/demo/WS_MouseLock.h"

namespace game {

namespace {
const engine::SceneManager::Name kDemo1{"Demo1"};
const engine::SceneManager::Name kDemo2{"Demo2"};
const engine::SceneManager::Name kDemo3{"Demo3"};
const engine::SceneManager::Name kDemo2D{"Demo2D"};
const engine::SceneManager::Name kTowerDefence{"TD"};

struct MenuEntry {
    float top;
    const char* caption;
    const engine::SceneManager::Name* scene;
};
// Rows are 40 apart and buttons 30 high, which leaves a gap of 10 between them.
const MenuEntry kEntries[] = {
    {300, "Demo 1", &kDemo1},           {340, "Demo 2", &kDemo2},          {380, "3D First Person", &kDemo3},
    {420, "2D Side Scrolling", &kDemo2D}, {460, "Tower Defend", &kTowerDefence},
};
constexpr float kButtonWidth = 200, kButtonHeight = 30;
constexpr int kButtonFontSize = 18;
} // namespace

void WS_MenuGUI::Reflect(engine::TypeBuilder<WS_MenuGUI>& t) {
    t.Field("logo", &WS_MenuGUI::logo).Field("logoSize", &WS_MenuGUI::logoSize);
}

void WS_MenuGUI::Update() { WS_MouseLock::SetMouseLocked(false); }

void WS_MenuGUI::OnGUI() {
    const int w = engine::Screen::width();
    engine::GUI::skin().fontSize = kButtonFontSize;
    if (logo) {
        // Halved in whole pixels: on a screen 1280 wide, a logo 256 wide starts at 640 - 128 =
        // 512.
        const int half = static_cast<int>(logoSize.x) / 2;
        engine::GUI::DrawTexture({static_cast<float>(w / 2 - half), 10, logoSize.x, logoSize.y}, logo);
    }
    // On the same screen the column starts at x = 240.
    const float left = static_cast<float>(w / 2 - 400);
    for (const MenuEntry& e : kEntries)
        if (engine::GUI::Button({left, e.top, kButtonWidth, kButtonHeight}, e.caption))
            engine::SceneManager::LoadScene(*e.scene);
}

} // namespace game
