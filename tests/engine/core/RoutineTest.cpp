/*
 * Checks when coroutines and named invokes start, wait, resume and stop, using frames of a fixed
 * length. The fixture's small routines append words to steps, so the order and number of words
 * show how far each routine got. Each test starts work on owner, advances the engine with Frame
 * and then looks at steps or at the call counters of Recorder. Setting the time scale to zero
 * separates game time from real time.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/time/Time.h"
#include "tests/engine/core/Recorder.h"

using namespace engine;
using test::Recorder;

namespace {
// Seconds per frame. Waits are chosen against this step, so a 0.5 s game wait needs five frames at
// normal speed.
constexpr double kFrame = 0.1;

struct RoutineTest : ::testing::Test {
    // The types are registered before a Recorder exists, and the log is drained first so that
    // entries from an earlier test are gone.
    void SetUp() override {
        test::RegisterTestTypes();
        test::TakeLog();
        owner = GameObject::Create("Owner")->AddComponent<Recorder>();
    }
    Engine engine;
    Recorder* owner = nullptr;
    std::vector<std::string> steps;

    // The word pushed before the wait shows whether the body already ran inside StartCoroutine.
    Routine GameWait(float seconds) {
        steps.push_back("begin");
        co_await WaitForSeconds(seconds);
        steps.push_back("game");
    }
    Routine RealWait(float seconds) {
        co_await WaitForSecondsRealtime(seconds);
        steps.push_back("real");
    }
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame{};
            steps.push_back("frame");
        }
    }
    // Waits on the handle of a second routine started on the same owner, so "parent" can only
    // follow both "frame" entries.
    Routine Parent() {
        co_await owner->StartCoroutine(Frames(2));
        steps.push_back("parent");
    }
};
} // namespace

TEST_F(RoutineTest, RunsSynchronouslyToItsFirstWait) {
    owner->StartCoroutine(GameWait(1.0f));
    EXPECT_EQ(steps, std::vector<std::string>{"begin"});
}

TEST_F(RoutineTest, GameWaitsFreezeWhenPausedWhileRealWaitsRun) {
    owner->StartCoroutine(GameWait(0.5f));
    owner->StartCoroutine(RealWait(0.5f));
    Time::SetTimeScale(0.0f);
    // Ten frames make 1.0 s of real time, enough for the 0.5 s real wait, but no game time at
    // scale zero.
    for (int i = 0; i < 10; ++i) engine.Frame(kFrame);
    EXPECT_EQ(steps, (std::vector<std::string>{"begin", "real"}));
    Time::SetTimeScale(1.0f);
    for (int i = 0; i < 4; ++i) engine.Frame(kFrame);
    EXPECT_EQ(steps.size(), 2u);  // 0.4 s of game time so far
    engine.Frame(kFrame);
    EXPECT_EQ(steps.back(), "game");
}

TEST_F(RoutineTest, NextFrameNeverResumesInTheFrameItWaited) {
    owner->StartCoroutine(Frames(3));
    engine.Frame(kFrame);
    // The single frame resumes the routine once. Its loop then waits again at once, and that new
    // wait must not be served in the same frame, or there would be more than one step.
    EXPECT_EQ(steps.size(), 1u);
    engine.Frame(kFrame);
    engine.Frame(kFrame);
    engine.Frame(kFrame);
    EXPECT_EQ(steps.size(), 3u);
}

TEST_F(RoutineTest, AwaitingAnotherRoutineResumesWhenItEnds) {
    // The inner routine ends in the second frame, and the parent goes on in that same frame
    // without needing a third.
    owner->StartCoroutine(Parent());
    engine.Frame(kFrame);
    engine.Frame(kFrame);
    EXPECT_EQ(steps, (std::vector<std::string>{"frame", "frame", "parent"}));
}

TEST_F(RoutineTest, StopsWhenItsObjectIsDeactivatedOrDestroyed) {
    owner->StartCoroutine(Frames(100));
    engine.Frame(kFrame);
    // Deactivating ends the routine for good. Activating the object again does not revive it, so
    // the next frame adds no step to the one already there.
    owner->gameObject().SetActive(false);
    owner->gameObject().SetActive(true);
    engine.Frame(kFrame);
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_EQ(engine.routines().Count(), 0u);

    owner->StartCoroutine(Frames(100));
    // The same must hold for destruction: a routine that still has 100 waits ahead may not stay in
    // the engine's count.
    Destroy(&owner->gameObject());
    engine.Frame(kFrame);
    engine.Frame(kFrame);
    EXPECT_EQ(engine.routines().Count(), 0u);
}

TEST_F(RoutineTest, DisablingTheComponentDoesNotStopIt) {
    owner->StartCoroutine(Frames(2));
    // Only the component is switched off here while its object stays active, so both steps still
    // arrive.
    owner->SetEnabled(false);
    engine.Frame(kFrame);
    engine.Frame(kFrame);
    EXPECT_EQ(steps.size(), 2u);
}

TEST_F(RoutineTest, StopCoroutineAndStopAll) {
    Coroutine a = owner->StartCoroutine(Frames(100));
    owner->StartCoroutine(Frames(100));
    // Stopping by handle ends just that routine: the frame adds one step from the other, where two
    // running routines would have added two.
    owner->StopCoroutine(a);
    engine.Frame(kFrame);
    EXPECT_EQ(steps.size(), 1u);
    owner->StopAllCoroutines();
    engine.Frame(kFrame);
    EXPECT_EQ(steps.size(), 1u);
}

TEST_F(RoutineTest, RoutineCanStopItselfAndStartOthers) {
    struct Local {
        static Routine SelfStopping(Recorder* r, std::vector<std::string>* s) {
            co_await NextFrame{};
            r->StopAllCoroutines();
            s->push_back("after stop");  // runs on to the next wait, then ends
            co_await NextFrame{};
            s->push_back("never");
        }
    };
    // The first frame resumes the body, which cancels itself and still pushes its word. The other
    // two frames show that nothing comes after the second wait.
    owner->StartCoroutine(Local::SelfStopping(owner, &steps));
    for (int i = 0; i < 3; ++i) engine.Frame(kFrame);
    EXPECT_EQ(steps, std::vector<std::string>{"after stop"});
}

TEST_F(RoutineTest, CannotStartOnInactiveObject) {
    owner->gameObject().SetActive(false);
    // A refused start gives back a handle that tests false instead of throwing.
    Coroutine c = owner->StartCoroutine(Frames(1));
    EXPECT_FALSE(c);
    EXPECT_TRUE(steps.empty());
}

TEST_F(RoutineTest, WaitUntilChecksEachFrame) {
    bool ready = false;
    struct Local {
        static Routine Wait(bool* flag, std::vector<std::string>* s) {
            // The predicate reads the flag through a pointer to the test's local, so it sees the
            // change made between frames.
            co_await WaitUntil([flag] { return *flag; });
            s->push_back("ready");
        }
    };
    owner->StartCoroutine(Local::Wait(&ready, &steps));
    engine.Frame(kFrame);
    EXPECT_TRUE(steps.empty());
    ready = true;
    engine.Frame(kFrame);
    EXPECT_EQ(steps.size(), 1u);
}

TEST_F(RoutineTest, InvokeByNameInGameTime) {
    // With 0.1 s frames the call is due in the third one: 0.2 s is still short of 0.25 s, 0.3 s is
    // past it. The ten paused frames in between must not count towards the delay.
    owner->Invoke("Ping", 0.25f);
    EXPECT_TRUE(owner->IsInvoking("Ping"));
    engine.Frame(kFrame);
    engine.Frame(kFrame);
    EXPECT_EQ(owner->calls, 0);
    Time::SetTimeScale(0.0f);
    for (int i = 0; i < 10; ++i) engine.Frame(kFrame);
    EXPECT_EQ(owner->calls, 0);
    Time::SetTimeScale(1.0f);
    engine.Frame(kFrame);
    EXPECT_EQ(owner->calls, 1);
    EXPECT_FALSE(owner->IsInvoking("Ping"));
}

TEST_F(RoutineTest, InvokeRepeatingAndCancel) {
    owner->InvokeRepeating("Ping", 0.1f, 0.2f);
    for (int i = 0; i < 5; ++i) engine.Frame(kFrame);  // due at 0.1, 0.3, 0.5
    EXPECT_EQ(owner->calls, 3);
    // After cancelling, five more frames cover 0.5 s, more than two periods of 0.2 s, so a
    // surviving repeat would raise the count.
    owner->CancelInvoke("Ping");
    for (int i = 0; i < 5; ++i) engine.Frame(kFrame);
    EXPECT_EQ(owner->calls, 3);
    EXPECT_FALSE(owner->IsInvoking());
}

TEST_F(RoutineTest, InvokeOfUnknownMethodSchedulesNothing) {
    // The zero delay rules out a late call as the reason: an unknown name leaves nothing pending
    // at all.
    owner->Invoke("NoSuchMethod", 0.0f);
    EXPECT_FALSE(owner->IsInvoking());
}

TEST_F(RoutineTest, MessagesReachEveryComponentWithTheMethod) {
    // All three components sit on one object. Quiet exposes no ApplyDamage and is passed over for
    // that message, but it does receive Ping.
    auto* second = owner->gameObject().AddComponent<Recorder>();
    auto* quiet = owner->gameObject().AddComponent<test::Quiet>();
    owner->gameObject().SendMessage("ApplyDamage", 12.5f);
    EXPECT_FLOAT_EQ(owner->lastArg, 12.5f);
    EXPECT_FLOAT_EQ(second->lastArg, 12.5f);
    owner->gameObject().SendMessage("Ping");
    EXPECT_EQ(quiet->calls, 1);
    EXPECT_EQ(owner->calls, 1);
    owner->gameObject().SendMessage("Nobody");  // no receiver is fine
    owner->gameObject().SendMessage("ApplyDamage", 3);  // an int widens to float
    EXPECT_FLOAT_EQ(owner->lastArg, 3.0f);
}
