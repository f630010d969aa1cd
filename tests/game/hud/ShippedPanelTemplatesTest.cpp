// The pause and result panel templates as shipped in content/resources/PrefabUI.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/Scene.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/hud/BaseUI.h"
#include "kits/KitTypes.h"

using engine::GameObject;

namespace {

// One row of the parameter table: a prefab path and what the loaded panel must contain. The test
// body is the same for each row, so a new template needs only a new row.
struct Panel {
    const char* path;
    // It also decides the slider: SensitivityBar must be set exactly when this is false.
    bool result;                        // carries the three count-up figures
    std::set<std::string> buttons;      // BaseUI methods its buttons call
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Panel.
// With it a failing row is reported by its path instead of a dump of the struct's bytes.
void PrintTo(const Panel& p, std::ostream* os) { *os << p.path; }

struct ShippedPanelTemplatesTest : ::testing::TestWithParam<Panel> {
    ShippedPanelTemplatesTest() {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        kits::RegisterKitTypes();
        game::RegisterGameTypes();
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    // Depth first, parent before children. It appends to out without clearing it, and does not
    // look at active flags itself, so callers filter hidden objects where that matters.
    void Collect(GameObject& o, std::vector<GameObject*>& out) {
        out.push_back(&o);
        for (engine::Transform* c : o.transform().children()) Collect(c->gameObject(), out);
    }

    // The lambda is called on the spot because contentDir has to be set before the engine is
    // constructed. As a member, the engine exists before the constructor body registers types and
    // creates the canvas.
    engine::Engine engine{[] {
        engine::EngineConfig c;
        c.contentDir = std::string(FPS_TEST_FIXTURES) + "/../../content";
        return c;
    }()};
    GameObject* canvas = nullptr;
};

TEST_P(ShippedPanelTemplatesTest, CarriesABaseUIWithItsReferencesAndButtonsThatCallIt) {
    const Panel& p = GetParam();
    GameObject* root = engine::Instantiate(engine::Resources::Load(p.path), &canvas->transform());
    ASSERT_NE(root, nullptr);
    auto* ui = root->GetComponent<game::BaseUI>();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(static_cast<bool>(ui->TotalKillText), p.result);
    EXPECT_EQ(static_cast<bool>(ui->TotalRewardText), p.result);
    EXPECT_EQ(static_cast<bool>(ui->AccuracyText), p.result);
    EXPECT_EQ(static_cast<bool>(ui->SensitivityBar), !p.result);
    ASSERT_TRUE(ui->LoadingPanle);
    EXPECT_FALSE(ui->LoadingPanle->activeSelf());
    ASSERT_TRUE(ui->loadingBar);
    EXPECT_FLOAT_EQ(ui->loadingBar->fillAmount(), 0.0f);
    // Only the pause panel gets here. The size is asserted first because calls[0] is read right
    // after it.
    if (ui->SensitivityBar) {
        ASSERT_EQ(ui->SensitivityBar->onValueChanged.size(), 1u);
        EXPECT_EQ(ui->SensitivityBar->onValueChanged.calls[0].target.get(), ui);
        EXPECT_EQ(ui->SensitivityBar->onValueChanged.calls[0].method->name, "CHANGESensitivity");
    }

    // Sixty frames of 1/60 s make one second. Sizes and positions are read only after that, since
    // earlier ones would belong to a frame still growing.
    for (int i = 0; i < 60; ++i) engine.Frame(1.0 / 60);  // the frame has grown in
    std::vector<GameObject*> all;
    Collect(*root, all);
    std::set<std::string> called;
    std::vector<engine::Rect> buttonRects;
    const engine::Rect screen{0, 0, 1280, 720};
    for (GameObject* o : all) {
        // Text on hidden objects, such as the inactive loading panel, is not held to the minimum
        // size.
        if (auto* text = o->GetComponent<engine::Text>(); text && o->activeInHierarchy())
            EXPECT_GE(text->fontSize(), 24) << o->name() << ": legible at 1280 x 720";
        auto* button = o->GetComponent<engine::Button>();
        if (!button) continue;
        ASSERT_EQ(button->onClick.size(), 1u) << o->name();
        EXPECT_EQ(button->onClick.calls[0].target.get(), ui) << o->name();
        called.insert(button->onClick.calls[0].method->name);
        // The caption is looked up on the button's own object, not on a child.
        auto* caption = o->GetComponent<engine::Text>();
        ASSERT_NE(caption, nullptr) << o->name();
        EXPECT_FALSE(caption->text().empty()) << o->name();
        buttonRects.push_back(o->GetComponent<engine::RectTransform>()->ScreenRect());
    }
    // A set comparison, so a missing method and an extra one both fail, while two buttons calling
    // the same method would count once.
    EXPECT_EQ(called, p.buttons);
    // Buttons lie on the screen, of a size a finger can press, and apart.
    for (size_t i = 0; i < buttonRects.size(); ++i) {
        const engine::Rect& r = buttonRects[i];
        EXPECT_GE(r.x, screen.x);
        EXPECT_GE(r.y, screen.y);
        EXPECT_LE(r.x + r.width, screen.width);
        EXPECT_LE(r.y + r.height, screen.height);
        EXPECT_GE(r.height, 48.0f);
        for (size_t j = i + 1; j < buttonRects.size(); ++j) {
            const engine::Rect& s = buttonRects[j];
            // Two rectangles are apart when one ends before the other begins on either axis.
            // Touching edges pass: with x 100 and width 200, a neighbour starting at 300 gives 300
            // <= 300.
            const bool apart = r.x + r.width <= s.x || s.x + s.width <= r.x || r.y + r.height <= s.y ||
                               s.y + s.height <= r.y;
            EXPECT_TRUE(apart) << "buttons " << i << " and " << j << " overlap";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, ShippedPanelTemplatesTest,
                         ::testing::Values(Panel{"PrefabUI/PausePanel", false, {"Resume", "Replay", "Home"}},
                                           Panel{"PrefabUI/MissionCompleted", true, {"LoadNextLevel", "Replay", "Home"}},
                                           Panel{"PrefabUI/MissionFailed", true, {"Replay", "Home"}}));

} // namespace
