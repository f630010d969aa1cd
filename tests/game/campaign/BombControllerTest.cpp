/*
 * Plays the bomb objective end to end in an ObjectiveScene and checks the countdown, the defuse
 * hold and how the two decide the mission. A test starts a level, adds bombs with their seconds,
 * then steps time with Run or Frame. The hold goes through the controller: selectedBombController
 * names the bomb and CallEventBombDifuse presses or releases the button, so the selection has to
 * come first. Results are read from the bomb, the controller's mission flags, the HUD objects and
 * the traced events. Two tests put both endings into one frame, where update order decides.
 */
#include <gtest/gtest.h>

#include "engine/graphics/ParticleSystem.h"
#include "engine/time/Time.h"
#include "game/campaign/ObjectiveHooks.h"
#include "tests/game/campaign/ObjectiveTestSupport.h"

using campaigntest::ObjectiveScene;
using game::BombController;

TEST(BombController, ReadOutRoundsMinutesAndSecondsHalfToEven) {
    struct Case {
        float t;
        const char* text;
    };
    // Minutes are split off before the seconds are rounded, so 59.6 reads "00:60" and does not
    // carry into "01:00". Halves go to the even second: 10.5 gives 10, while 9.5 gives 10 as well.
    // A time slightly below zero, -0.4, shows no minus sign.
    const Case cases[] = {{61.0f, "01:01"}, {59.6f, "00:60"}, {10.5f, "00:10"}, {9.5f, "00:10"}, {125.2f, "02:05"},
                          {9.4f, "00:09"},  {600.0f, "10:00"}, {0.0f, "00:00"},  {-0.4f, "00:00"}};
    for (const Case& c : cases) EXPECT_EQ(BombController::TimeText(c.t), c.text) << c.t;
}

TEST(BombController, CountsDownInGameTimeOnTheTimerReadOut) {
    ObjectiveScene s;
    s.StartLevel(1, true);
    BombController* bomb = s.AddBomb("Bomb", 90.0f, 2);
    EXPECT_FALSE(s.timeObject->activeSelf());
    s.Run(1.0f);
    EXPECT_TRUE(s.timeObject->activeSelf());
    EXPECT_NEAR(bomb->totalTimeToDefuse, 89.0f, 1e-3f);
    // 90 s less the one second run leaves 89 s, which is 1 min 29 s.
    EXPECT_EQ(s.timerText->text(), "01:29");
    // Paused: the countdown stands still.
    engine::Time::SetTimeScale(0.0f);
    s.Run(2.0f);
    EXPECT_NEAR(bomb->totalTimeToDefuse, 89.0f, 1e-3f);
    // The time scale is set by a static call and not on the scene, so it is put back before the
    // test ends. The check above is an EXPECT, which does not stop the test, so this line runs
    // even when that check fails.
    engine::Time::SetTimeScale(1.0f);
}

TEST(BombController, ReleasingAt2point9SecondsStartsTheHoldAgainFromZero) {
    ObjectiveScene s;
    game::InGameController* c = s.StartLevel(1, true);
    BombController* bomb = s.AddBomb("Bomb", 90.0f, 2);
    c->selectedBombController = bomb;
    c->CallEventBombDifuse(true);
    s.Run(2.9f);
    EXPECT_NEAR(bomb->tempStay, 2.9f, 1e-3f);
    EXPECT_TRUE(s.progress->activeSelf());
    EXPECT_NEAR(s.slider->value(), 2.9f, 1e-3f);
    c->CallEventBombDifuse(false);
    // No frame is stepped after the release: the hold, the bar and the slider have to be cleared
    // by the call itself.
    EXPECT_EQ(bomb->tempStay, 0.0f);
    EXPECT_FALSE(s.progress->activeSelf());
    EXPECT_EQ(s.slider->value(), 0.0f);
    c->CallEventBombDifuse(true);
    // The two holds add up to 5.8 s, so a bomb that kept the first 2.9 s would be defused by now.
    // The further 0.2 s brings the second hold alone to 3.1 s, which is enough.
    s.Run(2.9f);
    EXPECT_FALSE(bomb->IsDefused());
    s.Run(0.2f);
    EXPECT_TRUE(bomb->IsDefused());
    EXPECT_TRUE(c->isMissionComplete);
    EXPECT_FALSE(bomb->gameObject().activeSelf());
    EXPECT_FALSE(s.progress->activeSelf());
    EXPECT_EQ(s.Events("bomb_defused"), 1);
}

TEST(BombController, TwoBombsWinOnlyWhenTheSecondIsDefusedAndTheOtherThenStopsCounting) {
    ObjectiveScene s;
    game::InGameController* c = s.StartLevel(2, true);
    BombController* first = s.AddBomb("Bomb_A", 90.0f, 1);
    BombController* second = s.AddBomb("Bomb_B", 90.0f, 1);
    BombController* spare = s.AddBomb("Bomb_C", 90.0f, 1);  // not counted: shows the frozen read-out
    c->selectedBombController = first;
    c->CallEventBombDifuse(true);
    s.Run(3.1f);
    EXPECT_TRUE(first->IsDefused());
    // One of the two tasks is left, so the mission is neither won nor lost yet.
    EXPECT_EQ(s.Level()->currentLevel.totalSpecialTask, 1);
    EXPECT_FALSE(c->isMissionComplete);
    EXPECT_FALSE(c->isGameOver);

    c->selectedBombController = second;
    c->CallEventBombDifuse(true);
    s.Run(3.1f);
    EXPECT_TRUE(second->IsDefused());
    EXPECT_TRUE(c->isMissionComplete);
    // Taken after the win, so the second run shows that not even part of a frame is still counted.
    // The frozen read-out "00+00" differs from "00:00", the text of a countdown at zero.
    const float left = spare->totalTimeToDefuse;
    s.Run(1.0f);
    EXPECT_EQ(spare->totalTimeToDefuse, left);
    EXPECT_EQ(spare->LastTimeText(), "00+00");
    EXPECT_EQ(s.timerText->text(), "00+00");
}

TEST(BombController, TimeRunningOutDetonatesEveryChargeBurstsTheBlastAndFailsTheMission) {
    ObjectiveScene s;
    game::InGameController* c = s.StartLevel(1, true);
    BombController* bomb = s.AddBomb("Bomb", 1.0f, 3);
    engine::GameObject* blast = engine::GameObject::Create("Blast");
    blast->SetActive(false);
    engine::GameObject* fire = engine::GameObject::Create("Fire");
    fire->transform().SetParent(&blast->transform(), false);
    auto* particles = fire->AddComponent<engine::ParticleSystem>();
    // The fraction is there for the rounding: a rate of 40.4 has to burst as 40 whole particles.
    // With playOnAwake off, switching the blast on should not start the system, so the particles
    // counted come from the burst.
    particles->rateOverTime = 40.4f;
    particles->playOnAwake = false;
    bomb->MainBombObject = blast;
    // A copy of the handles, taken before the bomb goes off, so the check does not depend on what
    // the bomb does with its own list. A handle tests false once its object is gone.
    std::vector<engine::Handle<engine::GameObject>> charges = bomb->allBombSpots;

    s.Run(1.0f);
    EXPECT_TRUE(bomb->IsFinished());
    EXPECT_FALSE(bomb->IsDefused());
    EXPECT_TRUE(blast->activeSelf());
    EXPECT_EQ(particles->particleCount(), 40);
    for (const auto& charge : charges) EXPECT_FALSE(charge) << "every charge went off and is gone";
    EXPECT_TRUE(c->isGameOver);
    EXPECT_FALSE(c->isMissionComplete);
    EXPECT_EQ(s.Events("mission_failed"), 1);
    EXPECT_EQ(s.Events("bomb_detonated"), 1);
    // Finished: no further countdown, read-out or end.
    const float after = bomb->totalTimeToDefuse;
    s.Run(1.0f);
    EXPECT_EQ(bomb->totalTimeToDefuse, after);
    EXPECT_EQ(s.Events("mission_failed"), 1);
}

TEST(BombController, CountdownEndingInTheFrameTheHoldCompletesIsDecidedOnce) {
    // The countdown runs before the hold in the bomb's frame: the bomb goes off, and
    // the hold that would have completed in the same frame no longer defuses it.
    ObjectiveScene s;
    game::InGameController* c = s.StartLevel(1, true);
    BombController* bomb = s.AddBomb("Bomb", 2.95f, 1);
    // Hold and countdown have the same length. After 2.9 s each has 0.05 s to go, so the single
    // frame of 0.1 s takes both past their end.
    bomb->StayTime = 2.95f;
    c->selectedBombController = bomb;
    c->CallEventBombDifuse(true);
    s.Run(2.9f);
    // The two ASSERTs make sure that neither ending came early; otherwise the frame below would
    // decide nothing.
    ASSERT_FALSE(bomb->IsFinished());
    ASSERT_LT(bomb->tempStay, bomb->StayTime);
    s.Frame(0.1f);
    EXPECT_TRUE(bomb->IsFinished());
    EXPECT_FALSE(bomb->IsDefused());
    EXPECT_TRUE(c->isGameOver);
    EXPECT_FALSE(c->isMissionComplete);
    EXPECT_EQ(s.Level()->currentLevel.totalSpecialTask, 1);
    EXPECT_EQ(s.Events("mission_failed"), 1);
    EXPECT_EQ(s.Events("mission_complete"), 0);
}

TEST(BombController, TheLastBombDefusedAsAnotherRunsOutStaysWonWhenTheDefuseCameFirst) {
    ObjectiveScene s;
    game::InGameController* c = s.StartLevel(1, true);
    BombController* defused = s.AddBomb("Bomb_A", 90.0f, 1);  // updates first: created first
    // Here the hold and the countdown belong to different bombs. Bomb_A has 90 s of its own, so
    // Bomb_B is the one that can run out in the deciding frame.
    BombController* ticking = s.AddBomb("Bomb_B", 2.95f, 1);
    defused->StayTime = 2.95f;
    c->selectedBombController = defused;
    c->CallEventBombDifuse(true);
    s.Run(2.9f);
    ASSERT_FALSE(defused->IsDefused());
    s.Frame(0.1f);
    EXPECT_TRUE(defused->IsDefused());
    EXPECT_TRUE(c->isMissionComplete);
    EXPECT_FALSE(c->isGameOver);
    // The other bomb saw the won mission and stopped at "00+00" instead of going off.
    EXPECT_FALSE(ticking->IsFinished());
    EXPECT_EQ(ticking->LastTimeText(), "00+00");
    EXPECT_EQ(s.Events("mission_failed"), 0);
}

TEST(BombController, TouchingShowsTheDefuseButtonAndAnyEndOfContactHidesIt) {
    ObjectiveScene s;
    game::InGameController* c = s.StartLevel(1, true);
    BombController* bomb = s.AddBomb("Bomb", 90.0f, 1);
    engine::GameObject* ground = engine::GameObject::Create("Ground");
    game::ObjectiveHooks::OnContact(*s.body, bomb->gameObject());
    EXPECT_EQ(c->selectedBombController.get(), bomb);
    EXPECT_TRUE(s.defuseButton->activeSelf());
    // The contact that ends is the one with the ground, not with the bomb, and the button still
    // has to go.
    game::ObjectiveHooks::OnContactEnd(*s.body, *ground);
    EXPECT_FALSE(s.defuseButton->activeSelf());
}

TEST(BombController, TheDefuseButtonWithNoBombTouchedDoesNothing) {
    ObjectiveScene s;
    game::InGameController* c = s.StartLevel(1, true);
    BombController* bomb = s.AddBomb("Bomb", 90.0f, 1);
    c->CallEventBombDifuse(true);
    // 3.5 s is longer than the 3.1 s that defuses a selected bomb, so the missing selection is
    // what keeps this one untouched.
    s.Run(3.5f);
    EXPECT_EQ(bomb->tempStay, 0.0f);
    EXPECT_FALSE(c->isMissionComplete);
}
