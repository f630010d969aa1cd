// A soldier's floating health bar: made under the HUD when the soldier first runs,
// with the soldier's full health as its total; each hit (through the soldier kit's
// hook) shows it for 1.5 s at its share of that total, drawn where the soldier is
// seen; the lethal hit empties it and the bar goes.
#include <gtest/gtest.h>

#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/graphics/Camera.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/enemies/EnemyHealthBar.h"
#include "game/enemies/EnemyHooks.h"
#include "game/hud/InGameUIController.h"
#include "kits/KitTypes.h"
#include "kits/soldiers/SoldierHealth.h"
#include "kits/soldiers/SoldierHooks.h"

using engine::GameObject;
using game::EnemyHealthBar;

namespace {

// Fixed step for all frames here, 50 to the second, so the bar's 1.5 s lasts about 75 frames.
constexpr double kFrame = 0.02;

// Points the engine at the game's own content directory, relative to the test fixtures, because
// the bar template is loaded from there.
engine::EngineConfig ShippedContent() {
    engine::EngineConfig c;
    c.contentDir = std::string(FPS_TEST_FIXTURES) + "/../../content";
    return c;
}

// Installs the hooks that carry a soldier's hits to its bar and sets up a tagged main camera for
// placing the bar on the screen. No HUD is made here: a test that wants a bar must call Hud()
// before Soldier(), as the bar is created when the soldier first runs.
struct EnemyHealthBarTest : ::testing::Test {
    EnemyHealthBarTest() {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        kits::RegisterKitTypes();
        game::RegisterGameTypes();
        game::EnemyHooks::Install();
        GameObject* view = GameObject::Create("View");
        view->SetTag("MainCamera");
        camera = view->AddComponent<engine::Camera>();
    }

    GameObject* Hud() {
        GameObject* hud = GameObject::Create("HUD");
        hud->AddComponent<engine::Canvas>();
        hud->AddComponent<game::InGameUIController>();
        return hud;
    }
    // A 100-point soldier at `at` with the shipped bar.
    EnemyHealthBar* Soldier(glm::vec3 at) {
        soldier = GameObject::Create("Soldier");
        // Kept inactive until the template and the offset are set, so the bar component never
        // starts without them.
        soldier->SetActive(false);
        soldier->transform().SetPosition(at);
        health = soldier->AddComponent<kits::SoldierHealth>();
        auto* bar = soldier->AddComponent<EnemyHealthBar>();
        bar->EnemyHealthObj = engine::TemplateRef{engine::Resources::Load(kBar)};
        bar->localOffset = {0, 2, 0};
        soldier->SetActive(true);
        // Runs the soldier once, so its bar already exists when the test gets it back.
        engine.Frame(kFrame);
        return bar;
    }
    void Seconds(double s) {
        // Adding 0.5 rounds to the nearest whole frame. A quotient such as 1.4 / 0.02 may come out
        // just under 70, and plain truncation would then drop a frame.
        for (int i = 0; i < static_cast<int>(s / kFrame + 0.5); ++i) engine.Frame(kFrame);
    }
    // Asks whether the panel is really visible, parents included. A missing panel counts as not
    // shown, so no caller has to check for null.
    bool Shown(const EnemyHealthBar* bar) const { return bar->panel() && bar->panel()->activeInHierarchy(); }

    static constexpr const char* kBar = "PrefabUI/EnemyHealthBar";
    engine::Engine engine{ShippedContent()};
    engine::Camera* camera = nullptr;
    GameObject* soldier = nullptr;
    kits::SoldierHealth* health = nullptr;
};

TEST_F(EnemyHealthBarTest, BarIsMadeUnderTheHudWithTheSoldiersFullHealthAsTotal) {
    GameObject* hud = Hud();
    EnemyHealthBar* bar = Soldier({0, 0, 10});
    ASSERT_NE(bar->panel(), nullptr);
    EXPECT_EQ(bar->panel()->transform().parent(), &hud->transform());
    EXPECT_FLOAT_EQ(bar->totalHealth(), 100.0f);
    ASSERT_TRUE(bar->HealthBar);
    EXPECT_FLOAT_EQ(bar->HealthBar->fillAmount(), 1.0f);
    EXPECT_FALSE(Shown(bar));  // hidden until the first hit

    health->ApplyDamage(40.0f);
    engine.Frame(kFrame);
    EXPECT_TRUE(Shown(bar));
    // 100 - 40 leaves 60 of the total of 100.
    EXPECT_FLOAT_EQ(bar->HealthBar->fillAmount(), 0.6f);
}

TEST_F(EnemyHealthBarTest, EachHitKeepsTheBarOnScreenForOneAndAHalfSeconds) {
    Hud();
    EnemyHealthBar* bar = Soldier({0, 0, 10});
    health->ApplyDamage(10.0f);
    Seconds(1.0);
    health->ApplyDamage(10.0f);  // second hit within 1.5 s
    // This is 2.4 s after the first hit but only 1.4 s after the second, so the bar can still be
    // visible only if the second hit restarted the time.
    Seconds(1.4);
    EXPECT_TRUE(Shown(bar));
    // Brings the time since the last hit to 1.54 s, just past the limit.
    Seconds(0.14);
    EXPECT_FALSE(Shown(bar));
    EXPECT_FALSE(bar->isDisplayed());
    EXPECT_FLOAT_EQ(bar->HealthBar->fillAmount(), 0.8f);

    health->ApplyDamage(30.0f);  // a later hit brings the same bar back
    engine.Frame(kFrame);
    EXPECT_TRUE(Shown(bar));
    // The three hits add up to 50 of 100; hiding the bar in between did not reset the health it
    // shows.
    EXPECT_FLOAT_EQ(bar->HealthBar->fillAmount(), 0.5f);
}

TEST_F(EnemyHealthBarTest, LethalHitEmptiesTheBarAndRemovesIt) {
    Hud();
    EnemyHealthBar* bar = Soldier({0, 0, 10});
    health->ApplyDamage(30.0f);
    engine.Frame(kFrame);
    // Both handles are taken before the lethal hit, because the bar lets go of its panel while the
    // test still has to look at it.
    engine::Handle<engine::GameObject> panel(bar->panel());
    engine::Handle<engine::Image> fill = bar->HealthBar;
    health->ApplyDamage(500.0f);
    // Checked before the next frame, while the panel still exists; after that frame it is gone.
    ASSERT_TRUE(fill);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.0f);  // emptied before it goes at the end of the frame
    EXPECT_FALSE(bar->isDisplayed());
    EXPECT_FALSE(bar->enabled());
    engine.Frame(kFrame);
    EXPECT_FALSE(panel);
    EXPECT_TRUE(health->IsDead());
}

TEST_F(EnemyHealthBarTest, SoldierRemovedWhileItsBarIsShownTakesTheBarAlong) {
    Hud();
    EnemyHealthBar* bar = Soldier({0, 0, 10});
    health->ApplyDamage(10.0f);
    engine.Frame(kFrame);
    engine::Handle<engine::GameObject> panel(bar->panel());
    ASSERT_TRUE(panel && panel->activeInHierarchy());
    // The soldier goes without dying, so no lethal hit is there to clean up and the bar has to
    // follow its owner's removal. Two frames leave time for the one to follow the other.
    engine::Destroy(soldier);
    engine.Frame(kFrame);
    engine.Frame(kFrame);
    EXPECT_FALSE(panel);
}

TEST_F(EnemyHealthBarTest, BarIsDrawnOverTheSoldiersHead) {
    Hud();
    struct Case {
        const char* what;
        glm::vec3 soldierAt;
    };
    const Case cases[] = {{"straight ahead", {0, 0, 10}}, {"to the right and higher", {4, 1, 12}},
                          {"to the left, near", {-2, -1, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnemyHealthBar* bar = Soldier(c.soldierAt);
        health->ApplyDamage(1.0f);
        engine.Frame(kFrame);
        // The first frame moves the bar, and its rectangle on the screen is only up to date after
        // the next one.
        engine.Frame(kFrame);  // laid out with the placed position
        ASSERT_TRUE(Shown(bar));
        // The same 2 units upwards as the bar's localOffset, projected by the camera itself, so
        // the expected point does not depend on the bar's own calculation.
        const glm::vec3 head = camera->WorldToScreenPoint(c.soldierAt + glm::vec3(0, 2, 0));
        const engine::Rect drawn = bar->HealthBar->gameObject().GetComponent<engine::RectTransform>()->ScreenRect();
        // Compares centres, within one pixel, so the size of the bar does not matter.
        EXPECT_NEAR(drawn.x + drawn.width / 2, head.x, 1.0f);
        EXPECT_NEAR(drawn.y + drawn.height / 2, head.y, 1.0f);
        // The soldiers of earlier cases stay in the scene, so each bar is removed before the next
        // case makes its own.
        bar->DestroyHealthBar();
    }
}

TEST_F(EnemyHealthBarTest, BarOfASoldierBehindTheCameraIsHiddenUntilItIsInView) {
    Hud();
    EnemyHealthBar* bar = Soldier({0, 0, -10});  // the camera looks along +z
    health->ApplyDamage(10.0f);
    engine.Frame(kFrame);
    // isDisplayed() says that the time after a hit is still running, Shown() that the panel is
    // visible. Behind the camera the two differ, so the bar can come back without a new hit.
    EXPECT_TRUE(bar->isDisplayed());
    EXPECT_FALSE(Shown(bar));
    // Half a turn about the y axis makes the camera look along -z, towards the soldier at z = -10.
    camera->transform().SetRotation(glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0)));  // turn round
    engine.Frame(kFrame);
    EXPECT_TRUE(Shown(bar));
}

TEST_F(EnemyHealthBarTest, WithoutAHudHitsStillLandAndNoBarIsMade) {
    // Hud() is left out on purpose, so there is nothing to hang the bar under and the panel stays
    // null.
    EnemyHealthBar* bar = Soldier({0, 0, 10});
    EXPECT_EQ(bar->panel(), nullptr);
    health->ApplyDamage(40.0f);
    engine.Frame(kFrame);
    // The hit still takes 40 of the 100 points, and the lethal one below must get through the hook
    // without a bar as well.
    EXPECT_FLOAT_EQ(health->hitPoints(), 60.0f);
    health->ApplyDamage(100.0f);
    engine.Frame(kFrame);
    EXPECT_TRUE(health->IsDead());
}

} // namespace
