#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/hud/Tips.h"

namespace {

struct TipsTest : ::testing::Test {
    TipsTest() {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        game::RegisterGameTypes();
    }
    // What the label shows: its text while the label is on, "" while hidden.
    std::string Shown() const { return label->enabled() ? label->text() : ""; }

    engine::Engine engine{engine::EngineConfig{}};
    engine::Text* label = nullptr;
};

TEST_F(TipsTest, ThreeHintsShowInOrderForFiveSecondsWithAOneSecondGapAndStartAgain) {
    engine::GameObject* go = engine::GameObject::Create("Tips");
    go->SetActive(false);
    label = go->AddComponent<engine::Text>();  // the label on the component's own object
    auto* tips = go->AddComponent<game::Tips>();
    tips->_tipsText = label;
    tips->_tips = {"one", "two", "three"};
    go->SetActive(true);

    // Frames of 0.1 s; sampled every half second from 0.3 s on, clear of the edges.
    std::vector<std::string> timeline;
    std::vector<std::string> expected;
    const char* hints[] = {"one", "two", "three"};
    for (int i = 1; i <= 200; ++i) {
        engine.Frame(0.1);
        if (i % 5 != 3) continue;
        timeline.push_back(Shown());
        // Each hint takes 6 s: 5 s shown, then 1 s hidden.
        const double t = i * 0.1;
        const int cycle = static_cast<int>(t / 6.0);
        expected.push_back(t - 6.0 * cycle < 5.0 ? hints[cycle % 3] : "");
    }
    EXPECT_EQ(timeline, expected);
}

TEST_F(TipsTest, StartsHiddenAndAnEmptyListShowsNothing) {
    engine::GameObject* go = engine::GameObject::Create("Tips");
    go->SetActive(false);
    label = go->AddComponent<engine::Text>();
    label->SetText("authored");
    go->AddComponent<game::Tips>()->_tipsText = label;
    go->SetActive(true);
    for (int i = 0; i < 30; ++i) engine.Frame(0.5);
    EXPECT_FALSE(label->enabled());
    EXPECT_EQ(label->text(), "authored");
}

} // namespace
