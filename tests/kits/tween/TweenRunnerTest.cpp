/*
 * Checks the easing curves as plain functions, then runs tweens on transforms and panels and
 * compares where they are after a known number of frames. A tween is started through the runner's
 * static calls and moves on when the fixture's engine runs a frame, so frames serve as the clock:
 * 20 of them make one second. The tests cover the two clocks a tween can run on, delays,
 * replacement, cancelling, destroyed targets and chaining. On-complete callbacks are counted or
 * timed, which shows that a tween ended properly and did not merely stop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "kits/KitTypes.h"
#include "kits/tween/Easing.h"
#include "kits/tween/TweenRunner.h"

using kits::Ease;
using kits::Easing;
using kits::TweenRunner;

namespace {

// The durations and delays used below are whole multiples of this step, for example 0.2 s is 4
// frames and 0.25 s is 5, so tweens end on a frame that can be named.
constexpr double kStep = 0.05;

// The engine is a member and therefore exists before the constructor body registers the kit's
// types. Each test gets its own fixture, and with it a new engine.
struct TweenTest : ::testing::Test {
    TweenTest() { kits::RegisterTweenKitTypes(); }
    engine::Engine engine;

    engine::RectTransform* Panel(glm::vec2 at) {
        auto* rt = engine::GameObject::Create("Panel")->AddComponent<engine::RectTransform>();
        rt->SetAnchoredPosition(at);
        return rt;
    }
};

TEST(Easing, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
    // Walks the enum by number, so a curve within the count is covered without being listed here;
    // this relies on the values running from 0 without gaps.
    for (int i = 0; i < Easing::kCount; ++i) {
        const auto ease = static_cast<Ease>(i);
        SCOPED_TRACE(Easing::Name(ease));
        // Compared exactly, not nearly, because a tween can land precisely on its target only if
        // its curve ends at exactly 1.
        EXPECT_EQ(Easing::Evaluate(ease, 0.0f), 0.0f);
        EXPECT_EQ(Easing::Evaluate(ease, 1.0f), 1.0f);
        EXPECT_EQ(Easing::Evaluate(ease, -0.5f), 0.0f);  // clamped outside 0..1
        EXPECT_EQ(Easing::Evaluate(ease, 1.5f), 1.0f);
        Ease back;
        // Name and parser must agree in both directions. The assert keeps an unset value from
        // being compared when parsing fails.
        ASSERT_TRUE(Easing::FromName(Easing::Name(ease), back));
        EXPECT_EQ(back, ease);
    }
    Ease parsed;
    EXPECT_TRUE(Easing::FromName("easeOutBack", parsed));
    EXPECT_EQ(parsed, Ease::EaseOutBack);
    EXPECT_FALSE(Easing::FromName("EaseOutBounce", parsed));
}

TEST(Easing, ShapesOfTheCurves) {
    // Quadratic out is ahead of linear, in is behind, in-out is symmetric at half way.
    EXPECT_FLOAT_EQ(Easing::Evaluate(Ease::EaseOutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(Easing::Evaluate(Ease::EaseInQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(Easing::Evaluate(Ease::EaseInOutQuad, 0.5f), 0.5f);
    // The first half follows 2t², so a quarter of the time gives 2 * 0.0625 = 0.125.
    EXPECT_FLOAT_EQ(Easing::Evaluate(Ease::EaseInOutQuad, 0.25f), 0.125f);
    // Ease-out-back with the 1.70158 overshoot peaks about 10% past the target.
    float peak = 0.0f;
    for (int i = 0; i <= 1000; ++i) peak = std::max(peak, Easing::Evaluate(Ease::EaseOutBack, i / 1000.0f));
    EXPECT_NEAR(peak, 1.1f, 0.005f);
    // Ease-in-back is the mirror image: it first pulls back about 10% below the start, so the
    // lowest value is sought.
    float dip = 0.0f;
    for (int i = 0; i <= 1000; ++i) dip = std::min(dip, Easing::Evaluate(Ease::EaseInBack, i / 1000.0f));
    EXPECT_NEAR(dip, -0.1f, 0.005f);
}

TEST_F(TweenTest, EaseOutBackOvershootsThenEndsExactlyOnTheTargetAfterItsDuration) {
    engine::RectTransform* panel = Panel({-300.0f, 40.0f});
    int completions = 0;
    kits::TweenId id = TweenRunner::MoveAnchored(*panel, {100.0f, 40.0f}, 1.0f,
                                                 {.ease = Ease::EaseOutBack, .onComplete = [&] { ++completions; }});
    EXPECT_TRUE(TweenRunner::IsTweening(id));
    float furthest = -1000.0f;
    // Stops after 19 frames, at 0.95 s, so the checks after the loop still see a running tween.
    for (int frame = 1; frame < 20; ++frame) {
        engine.Frame(kStep);
        furthest = std::max(furthest, panel->anchoredPosition().x);
        // Start and target share this y, so the overshoot must not leak into it.
        EXPECT_EQ(panel->anchoredPosition().y, 40.0f);
    }
    // The full overshoot would reach about 140; the lower limit leaves room for a peak that falls
    // between two frames.
    EXPECT_GT(furthest, 130.0f);  // about 10% of the 400 travelled past the target
    EXPECT_TRUE(TweenRunner::IsTweening(panel->gameObject()));
    EXPECT_EQ(completions, 0);
    engine.Frame(kStep);  // the 20th frame: 1 s has passed
    EXPECT_EQ(panel->anchoredPosition(), glm::vec2(100.0f, 40.0f));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(TweenRunner::IsTweening(id));
    // One frame more shows that a finished tween neither moves the panel again nor reports
    // completion twice.
    engine.Frame(kStep);
    EXPECT_EQ(panel->anchoredPosition(), glm::vec2(100.0f, 40.0f));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, RealTimeRunsWhileThePauseFreezesGameTime) {
    engine::GameObject* grows = engine::GameObject::Create("Grows");
    engine::GameObject* slides = engine::GameObject::Create("Slides");
    grows->transform().SetLocalScale(glm::vec3(0.0f));
    TweenRunner::Scale(grows->transform(), glm::vec3(1.0f), 0.5f, {.ease = Ease::EaseOutBack, .realTime = true});
    TweenRunner::Move(slides->transform(), {10.0f, 0.0f, 0.0f}, 0.5f);
    engine::Time::SetTimeScale(0.0f);
    // Ten frames are the whole 0.5 s of both tweens, but only the real-time one sees that time
    // pass.
    for (int i = 0; i < 10; ++i) engine.Frame(kStep);
    EXPECT_EQ(grows->transform().localScale(), glm::vec3(1.0f));
    EXPECT_EQ(slides->transform().position(), glm::vec3(0.0f));
    EXPECT_TRUE(TweenRunner::IsTweening(*slides));
    engine::Time::SetTimeScale(1.0f);
    // The slide needs its full duration again, since nothing was counted while time stood still.
    for (int i = 0; i < 10; ++i) engine.Frame(kStep);
    EXPECT_EQ(slides->transform().position(), glm::vec3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(TweenRunner::ActiveCount(), 0);
}

TEST_F(TweenTest, DelayWaitsOnTheTweensClockAndTheStartValueIsTakenWhenItEnds) {
    engine::RectTransform* panel = Panel({0.0f, 0.0f});
    // With game time stopped, the delay can only run out if it is counted in real time like the
    // tween itself.
    engine::Time::SetTimeScale(0.0f);
    TweenRunner::MoveAnchored(*panel, {0.0f, 100.0f}, 0.2f, {.delay = 0.5f, .realTime = true});
    for (int i = 0; i < 9; ++i) engine.Frame(kStep);  // 0.45 s of the delay
    EXPECT_EQ(panel->anchoredPosition(), glm::vec2(0.0f, 0.0f));
    panel->SetAnchoredPosition({0.0f, 50.0f});  // moved by someone else during the wait
    engine.Frame(kStep);                          // the delay ends on this frame
    engine.Frame(kStep);
    // One frame is 0.05 / 0.2 = 0.25 of the duration, which gives 62.5. Had the start value been
    // taken when the tween was created, the panel would be at 25.
    EXPECT_FLOAT_EQ(panel->anchoredPosition().y, 50.0f + 50.0f * 0.25f);  // from 50, a quarter of the way
    for (int i = 0; i < 3; ++i) engine.Frame(kStep);
    EXPECT_EQ(panel->anchoredPosition(), glm::vec2(0.0f, 100.0f));
}

TEST_F(TweenTest, CancelReplaceAndDestroyedTargets) {
    engine::GameObject* a = engine::GameObject::Create("A");
    engine::GameObject* b = engine::GameObject::Create("B");
    int completions = 0;
    // Shared by the tweens of this test, so the totals below tell which of them were allowed to
    // complete.
    auto count = [&] { ++completions; };

    // Cancelling by target stops it where it is, without its on-complete.
    TweenRunner::Move(a->transform(), {10.0f, 0.0f, 0.0f}, 1.0f, {.onComplete = count});
    for (int i = 0; i < 10; ++i) engine.Frame(kStep);
    TweenRunner::Cancel(*a);
    EXPECT_FALSE(TweenRunner::IsTweening(*a));
    // Runs well past the original end: a tween that survived the cancel would have carried the
    // object on to 10.
    for (int i = 0; i < 20; ++i) engine.Frame(kStep);
    EXPECT_NEAR(a->transform().position().x, 5.0f, 1e-4f);

    // A second tween of the same property replaces the first; another property runs alongside.
    kits::TweenId first = TweenRunner::Move(b->transform(), {10.0f, 0.0f, 0.0f}, 1.0f, {.onComplete = count});
    kits::TweenId grow = TweenRunner::Scale(b->transform(), glm::vec3(2.0f), 0.5f, {.onComplete = count});
    TweenRunner::Move(b->transform(), {0.0f, 0.0f, -4.0f}, 0.5f, {.onComplete = count});
    // Checked before any frame runs, so the replacement must happen in the call that starts the
    // new tween.
    EXPECT_FALSE(TweenRunner::IsTweening(first));
    EXPECT_TRUE(TweenRunner::IsTweening(grow));
    for (int i = 0; i < 10; ++i) engine.Frame(kStep);
    // x is still 0 because the replaced tween never got a frame in which to move the object.
    EXPECT_EQ(b->transform().position(), glm::vec3(0.0f, 0.0f, -4.0f));
    EXPECT_EQ(b->transform().localScale(), glm::vec3(2.0f));
    // The two are the scale and the second move; the cancelled and the replaced tween add nothing.
    EXPECT_EQ(completions, 2);

    // A destroyed target drops its tween quietly.
    TweenRunner::Move(b->transform(), {1.0f, 1.0f, 1.0f}, 0.5f, {.onComplete = count});
    // From here on the object must not be touched, so only the counters are checked.
    engine::Destroy(b);
    for (int i = 0; i < 20; ++i) engine.Frame(kStep);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(TweenRunner::ActiveCount(), 0);
}

TEST_F(TweenTest, WorldMoveUnderAMovedParentAndChainedTweens) {
    engine::GameObject* parent = engine::GameObject::Create("Parent");
    parent->transform().SetPosition({5.0f, 0.0f, 0.0f});
    // Offset and scale make world and local values differ: writing the first target as a local
    // position would put the child at 5 + 2 * 9 = 23 instead of 9.
    parent->transform().SetLocalScale(glm::vec3(2.0f));
    engine::GameObject* child = engine::GameObject::Create("Child");
    child->transform().SetParent(&parent->transform());
    std::vector<float> marks;
    // Out and back: the second tween starts from the first's on-complete.
    TweenRunner::Move(child->transform(), {9.0f, 2.0f, 0.0f}, 0.25f, {.onComplete = [&] {
        marks.push_back(static_cast<float>(engine::Time::time()));
        // Starts a tween of the same property on the same object from inside the callback, so the
        // runner has to cope with its tweens changing while it reports one as complete.
        TweenRunner::Move(child->transform(), {5.0f, 0.0f, 0.0f}, 0.25f,
                          {.onComplete = [&] { marks.push_back(static_cast<float>(engine::Time::time())); }});
    }});
    for (int i = 0; i < 5; ++i) engine.Frame(kStep);
    // The return leg has already been started in this frame but must not have moved the child yet.
    EXPECT_EQ(child->transform().position(), glm::vec3(9.0f, 2.0f, 0.0f));
    for (int i = 0; i < 5; ++i) engine.Frame(kStep);
    EXPECT_EQ(child->transform().position(), glm::vec3(5.0f, 0.0f, 0.0f));
    // Asserted before indexing, as a callback that never ran would leave the list too short.
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_NEAR(marks[0], 0.25f, 1e-5f);
    // Exactly two durations after the start: chaining loses no frame between the tweens.
    EXPECT_NEAR(marks[1], 0.5f, 1e-5f);
}

} // namespace
