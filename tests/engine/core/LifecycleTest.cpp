/*
 * Checks the order of component callbacks and when activation, destruction, lookups and game time
 * take effect. Recorder components append a line per callback to a shared log, and each TakeLog
 * call returns the lines so far and empties it, so an expectation covers just what happened since
 * the previous call. Frames are driven by hand with a chosen time step, where a step of zero runs
 * updates without fixed steps. The last tests construct engines themselves to check process-wide
 * state.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Scene.h"
#include "engine/time/Time.h"
#include "tests/engine/core/Recorder.h"

using namespace engine;
using test::Recorder;
using test::TakeLog;
using Lines = std::vector<std::string>;

namespace {
constexpr double kFrame = 1.0 / 60.0;

// Each test gets a fresh engine, built before SetUp runs. SetUp empties the log so that lines from
// an earlier test cannot leak in.
struct LifecycleTest : ::testing::Test {
    void SetUp() override {
        test::RegisterTestTypes();
        TakeLog();
    }
    Engine engine;
    // Builds a labelled object and discards the lines this produced, since Awake and OnEnable may
    // already have run without the label. Activity and parent are settled before the component is
    // added, because they decide whether it awakes at once.
    Recorder* Make(const std::string& label, GameObject* parent = nullptr, bool active = true) {
        GameObject* o = GameObject::Create(label);
        if (!active) o->SetActive(false);
        if (parent) o->transform().SetParent(&parent->transform());
        auto* r = o->AddComponent<Recorder>();
        r->label = label;
        TakeLog();
        return r;
    }
};
} // namespace

TEST_F(LifecycleTest, FrameOrderOfOneComponent) {
    GameObject* o = GameObject::Create("A");
    o->AddComponent<Recorder>()->label = "A";
    // Awake and OnEnable run inside AddComponent, before the label is set.
    EXPECT_EQ(TakeLog(), (Lines{"Awake ?", "OnEnable ?"}));
    // 0.02 s is exactly one fixed step, so FixedUpdate appears once.
    engine.Frame(0.02);
    EXPECT_EQ(TakeLog(), (Lines{"Start A", "FixedUpdate A", "Update A", "LateUpdate A"}));
    engine.Frame(0.0);  // no game time passed: no fixed step
    EXPECT_EQ(TakeLog(), (Lines{"Update A", "LateUpdate A"}));
}

TEST_F(LifecycleTest, AwakeWaitsForFirstActivation) {
    GameObject* parent = GameObject::Create("P");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("C");
    child->transform().SetParent(&parent->transform());
    // The child is active itself, but its inactive parent holds back Awake. The label is therefore
    // set in time and the log later says "Awake C", not "Awake ?".
    child->AddComponent<Recorder>()->label = "C";
    EXPECT_TRUE(TakeLog().empty());
    engine.Frame(kFrame);
    EXPECT_TRUE(TakeLog().empty());
    parent->SetActive(true);
    EXPECT_EQ(TakeLog(), (Lines{"Awake C", "OnEnable C"}));
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(TakeLog(), (Lines{"OnDisable C", "OnEnable C"}));  // Awake only once
}

TEST_F(LifecycleTest, DisabledComponentAwakesButDoesNotStart) {
    GameObject* o = GameObject::Create("A");
    o->SetActive(false);
    auto* r = o->AddComponent<Recorder>();
    r->label = "A";
    // Disabled before the first activation, so Awake runs alone; OnEnable and Start wait for
    // SetEnabled(true).
    r->SetEnabled(false);
    o->SetActive(true);
    EXPECT_EQ(TakeLog(), (Lines{"Awake A"}));
    engine.Frame(kFrame);
    EXPECT_TRUE(TakeLog().empty());
    r->SetEnabled(true);
    engine.Frame(0.0);
    EXPECT_EQ(TakeLog(), (Lines{"OnEnable A", "Start A", "Update A", "LateUpdate A"}));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsBeforeItsFirstUpdateNextFrame) {
    Recorder* spawner = Make("S");
    // Uses up S's Start, which would otherwise show in the lines expected below.
    engine.Frame(0.0);
    TakeLog();
    spawner->onUpdate = [](Recorder& self) {
        // Clears the hook so that only one object is spawned.
        self.onUpdate = nullptr;
        GameObject::Create("N")->AddComponent<Recorder>()->label = "N";
        test::Log().push_back("spawned");
    };
    engine.Frame(0.0);
    // N misses this frame's Update pass but still gets Start and LateUpdate in it.
    EXPECT_EQ(TakeLog(), (Lines{"Update S", "Awake ?", "OnEnable ?", "spawned", "Start N", "LateUpdate S", "LateUpdate N"}));
    engine.Frame(0.0);
    EXPECT_EQ(TakeLog(), (Lines{"Update S", "Update N", "LateUpdate S", "LateUpdate N"}));
}

TEST_F(LifecycleTest, DestroyDuringUpdateTakesEffectAtEndOfFrame) {
    Recorder* a = Make("A");
    Recorder* b = Make("B");
    engine.Frame(0.0);
    TakeLog();
    Handle<GameObject> target = &b->gameObject();
    Handle<Recorder> targetComponent = b;
    a->onUpdate = [&](Recorder&) {
        Destroy(&b->gameObject());
        EXPECT_TRUE(target);  // still there until the frame ends
    };
    engine.Frame(0.0);
    // B still receives Update and LateUpdate after Destroy was called on its object; its closing
    // callbacks come last.
    EXPECT_EQ(TakeLog(), (Lines{"Update A", "Update B", "LateUpdate A", "LateUpdate B", "OnDisable B", "OnDestroy B"}));
    EXPECT_FALSE(target);
    EXPECT_TRUE(target == nullptr);
    EXPECT_FALSE(targetComponent);
    // The hook uses b, which now points to a destroyed component, so it must not run again.
    a->onUpdate = nullptr;
    engine.Frame(0.0);
    EXPECT_EQ(TakeLog(), (Lines{"Update A", "LateUpdate A"}));
}

TEST_F(LifecycleTest, DelayedDestroyUsesGameTimeAndDestroysChildren) {
    Recorder* parent = Make("P");
    Recorder* child = Make("C", &parent->gameObject());
    Handle<Recorder> childHandle = child;
    Destroy(&parent->gameObject(), 0.5f);
    // 29 frames make about 0.483 s, just short of the 0.5 s delay. The two frames after the pause
    // bring game time to about 0.517 s, clear of rounding at exactly 30 frames.
    for (int i = 0; i < 29; ++i) engine.Frame(kFrame);
    EXPECT_TRUE(childHandle);
    Time::SetTimeScale(0.0f);
    // About 1.67 s of frame time, far more than the delay, would destroy the object if the pause
    // were ignored.
    for (int i = 0; i < 100; ++i) engine.Frame(kFrame);
    EXPECT_TRUE(childHandle);  // paused: game time stands still
    Time::SetTimeScale(1.0f);
    engine.Frame(kFrame);
    engine.Frame(kFrame);
    EXPECT_FALSE(childHandle);
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsItsObject) {
    Recorder* r = Make("A");
    Handle<GameObject> o = &r->gameObject();
    Destroy(r);
    engine.Frame(0.0);
    EXPECT_TRUE(o);
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
}

TEST_F(LifecycleTest, HandleToRecycledSlotStaysEmpty) {
    Recorder* r = Make("A");
    Handle<Recorder> old = r;
    Destroy(&r->gameObject());
    engine.Frame(0.0);
    Recorder* fresh = Make("B");  // likely reuses the freed slot
    // Holds whether or not the slot is reused: the old handle must not come to refer to B.
    EXPECT_FALSE(old);
    EXPECT_TRUE(Handle<Recorder>(fresh));
}

TEST_F(LifecycleTest, DeactivationDuringAwakeStopsTheRest) {
    GameObject* o = GameObject::Create("A");
    o->SetActive(false);
    auto* first = o->AddComponent<Recorder>();
    first->label = "1";
    auto* second = o->AddComponent<Recorder>();
    second->label = "2";
    // The object is still inactive, so the hook is in place before Awake. Switching the object off
    // there suppresses the first component's OnEnable and the second one's Awake.
    first->onAwake = [](Recorder& self) { self.gameObject().SetActive(false); };
    o->SetActive(true);
    EXPECT_EQ(TakeLog(), (Lines{"Awake 1"}));
    EXPECT_FALSE(o->activeInHierarchy());
}

TEST_F(LifecycleTest, TagIndexFindsOnlyActiveLiveObjects) {
    Recorder* a = Make("A");
    Recorder* b = Make("B");
    a->gameObject().SetTag("Enemy");
    b->gameObject().SetTag("Enemy");
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Enemy").size(), 2u);
    b->gameObject().SetActive(false);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Enemy").size(), 1u);
    a->gameObject().SetTag("Player");
    EXPECT_EQ(GameObject::FindWithTag("Player"), &a->gameObject());
    // A is now tagged "Player" and B is inactive, so neither counts.
    EXPECT_EQ(GameObject::FindWithTag("Enemy"), nullptr);
    // Active again, so that destruction alone explains its absence below.
    b->gameObject().SetActive(true);
    Destroy(&b->gameObject());
    engine.Frame(0.0);
    EXPECT_TRUE(GameObject::FindGameObjectsWithTag("Enemy").empty());
}

TEST_F(LifecycleTest, FindByNameAndPath) {
    Recorder* root = Make("Canvas");
    Make("Panel", &root->gameObject());
    EXPECT_NE(GameObject::Find("Panel"), nullptr);
    EXPECT_NE(GameObject::Find("Canvas/Panel"), nullptr);
    EXPECT_EQ(GameObject::Find("Canvas/Missing"), nullptr);
    root->gameObject().SetActive(false);
    // Panel's own active flag is untouched; the inactive parent is enough to hide it.
    EXPECT_EQ(GameObject::Find("Panel"), nullptr);
}

TEST_F(LifecycleTest, FixedStepsFollowGameTime) {
    Make("A");
    engine.Frame(0.1);  // 5 steps of 0.02
    int fixed = 0;
    // Adds 1 for each line that begins with "FixedUpdate".
    for (const auto& line : TakeLog()) fixed += line.rfind("FixedUpdate", 0) == 0;
    EXPECT_EQ(fixed, 5);
    Time::SetTimeScale(0.0f);
    engine.Frame(0.1);
    for (const auto& line : TakeLog()) EXPECT_NE(line, "FixedUpdate A");
}

namespace {
struct Counter {
    static inline Static<int> value{7};
};
} // namespace

// A plain TEST, because the LifecycleTest fixture already holds an engine and a second one would
// throw.
TEST(ProcessStateTest, NewEngineResetsStatics) {
    {
        // The inner scope destroys this engine before the next is built.
        Engine first;
        Counter::value = 42;
        EXPECT_EQ(Counter::value.get(), 42);
    }
    Engine second;
    // Back to the initial 7 rather than the 42 assigned under the first engine.
    EXPECT_EQ(Counter::value.get(), 7);
}

TEST(ProcessStateTest, OnlyOneEngineAtATime) {
    Engine first;
    EXPECT_THROW(Engine second, std::logic_error);
}
