/*
 * Checks a panel's opening animation by running engine frames and reading the transform back. The
 * fixture builds the panel inactive, and each test then activates it, which is the moment the
 * start pose must be in place. After that the tests step frames of 1/60 s and compare the scale or
 * the anchored position with the end value.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/hud/AnimationHandler.h"
#include "kits/KitTypes.h"

using game::AnimationHandler;

namespace {

struct AnimationHandlerTest : ::testing::Test {
    AnimationHandlerTest() {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        kits::RegisterKitTypes();
        game::RegisterGameTypes();
    }
    // An inactive panel with its animation; the test enables it.
    AnimationHandler* Panel(AnimationHandler::AnimStates state, glm::vec3 start, glm::vec3 end, float delay) {
        engine::GameObject* go = engine::GameObject::Create("Panel");
        // Switched off before the animation is added, so that enabling it later finds the state,
        // start, end and delay already filled in.
        go->SetActive(false);
        rect = go->AddComponent<engine::RectTransform>();
        auto* anim = go->AddComponent<AnimationHandler>();
        anim->_animStat = state;
        anim->start = start;
        anim->end = end;
        anim->delay = delay;
        anim->timeAnim = 0.5f;
        return anim;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60);
    }
    engine::Engine engine{engine::EngineConfig{}};
    engine::RectTransform* rect = nullptr;
};

TEST_F(AnimationHandlerTest, ScaleStartsAtZeroAndGrowsAfterItsDelayInRealTimeWhilePaused) {
    AnimationHandler* anim = Panel(AnimationHandler::AnimStates::Scale, {}, {1, 1, 1}, 0.5f);
    // At scale 0 no game time passes, so growth seen below can come from real time alone.
    engine::Time::SetTimeScale(0.0f);
    anim->gameObject().SetActive(true);
    EXPECT_EQ(anim->transform().localScale(), glm::vec3(0.0f));
    Frames(27);  // 0.45 s: still waiting
    EXPECT_EQ(anim->transform().localScale(), glm::vec3(0.0f));
    Frames(9);   // 0.6 s: growing (ease-out-back overshoots on its way)
    EXPECT_GT(anim->transform().localScale().x, 0.0f);
    // Brings the total to 96 frames, 1.6 s, well past the 0.5 s delay plus 0.5 s of animation.
    Frames(60);
    EXPECT_EQ(anim->transform().localScale(), glm::vec3(1.0f));
}

TEST_F(AnimationHandlerTest, MoveSlidesFromStartToEndEveryTimeThePanelIsEnabled) {
    AnimationHandler* anim = Panel(AnimationHandler::AnimStates::Move, {0, -800, 0}, {0, 40, 0}, 0.0f);
    // The second round begins with the panel at its end position, so finding -800 again proves
    // that enabling resets it.
    for (int round = 0; round < 2; ++round) {
        anim->gameObject().SetActive(true);
        EXPECT_EQ(rect->anchoredPosition(), glm::vec2(0, -800));
        Frames(60);
        EXPECT_EQ(rect->anchoredPosition(), glm::vec2(0, 40));
        anim->gameObject().SetActive(false);
    }
}

} // namespace
