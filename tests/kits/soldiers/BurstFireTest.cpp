// Shot timing: the reaction delay, bursts and pauses, and what losing sight does.
#include <gtest/gtest.h>

#include <vector>

#include "kits/soldiers/BurstFire.h"

namespace {

kits::SoldierTuning Timing(float reaction, int burst, float interval, float pause) {
    kits::SoldierTuning t;
    t.reactionTime = reaction;
    t.burstLength = burst;
    t.shotInterval = interval;
    t.burstPause = pause;
    return t;
}

// Times of the shots over `seconds` at 100 frames a second; `inView` says when the
// target can be fired at.
template <class F>
std::vector<double> ShotTimes(kits::BurstFire& fire, const kits::SoldierTuning& t, double seconds, F&& inView) {
    std::vector<double> times;
    const float dt = 0.01f;
    for (int i = 0; i * 0.01 < seconds - 1e-9; ++i) {
        const double now = i * 0.01;
        const int n = fire.Tick(dt, inView(now), t);
        for (int k = 0; k < n; ++k) times.push_back(now);
    }
    return times;
}

void ExpectTimes(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 0.011) << "shot " << i;
}

} // namespace

TEST(BurstFire, ReactsThenFiresBurstsWithPausesBetween) {
    kits::BurstFire fire;
    const auto t = Timing(0.5f, 3, 0.1f, 1.0f);
    ExpectTimes(ShotTimes(fire, t, 2.85, [](double) { return true; }), {0.5, 0.6, 0.7, 1.7, 1.8, 1.9});
}

TEST(BurstFire, OutOfViewHoldsTheReactionAndTheBurstWhereTheyAre) {
    kits::BurstFire fire;
    const auto t = Timing(0.4f, 3, 0.1f, 1.0f);
    // Seen at once, hidden from 0.2 s to 1.2 s: the delay resumes with 0.2 s left;
    // then hidden again mid-burst, from 1.55 s to 2.0 s.
    const auto times = ShotTimes(fire, t, 2.5, [](double now) {
        return !(now >= 0.2 && now < 1.2) && !(now >= 1.55 && now < 2.0);
    });
    ExpectTimes(times, {1.4, 1.5, 2.0});
}

TEST(BurstFire, ResetMakesANewTargetWaitTheWholeReactionTime) {
    kits::BurstFire fire;
    const auto t = Timing(0.3f, 2, 0.1f, 0.5f);
    ExpectTimes(ShotTimes(fire, t, 0.45, [](double) { return true; }), {0.3, 0.4});
    fire.Reset();
    EXPECT_TRUE(fire.reacting());
    ExpectTimes(ShotTimes(fire, t, 0.45, [](double) { return true; }), {0.3, 0.4});
}

TEST(BurstFire, ALongFrameFiresAtMostOneBurstAndLeavesNoBacklog) {
    kits::BurstFire fire;
    const auto t = Timing(0.0f, 4, 0.05f, 0.5f);
    EXPECT_EQ(fire.Tick(0.0f, true, t), 1);
    EXPECT_EQ(fire.Tick(3.0f, true, t), 4);
    EXPECT_EQ(fire.Tick(0.01f, true, t), 0);
}
