#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SingleCopy.h"

using namespace engine;

namespace {

// Counts its Awake calls and whether the copy was the one kept, as a game service does.
class Keeper : public Component {
public:
    static inline Static<Handle<Keeper>> _Instance{{}};
    static inline Static<bool> isCreated{false};
    bool kept = false;
    int awakeStepsRun = 0;
    void Awake() override {
        kept = SingleCopy<Keeper>::Keep(*this, _Instance, isCreated);
        ++awakeStepsRun;  // steps after the check still run on a copy
    }
};

Keeper* MakeKeeper(const char* name) { return GameObject::Create(name)->AddComponent<Keeper>(); }

} // namespace

TEST(SingleCopyTest, FirstCopyIsKeptAcrossLoadsAndLaterCopiesRemoveTheirObject) {
    Engine engine;
    Keeper* first = MakeKeeper("First");
    EXPECT_TRUE(first->kept);
    EXPECT_TRUE(Keeper::isCreated.get());
    EXPECT_EQ(SingleCopy<Keeper>::Find(Keeper::_Instance), first);

    Handle<GameObject> second(&MakeKeeper("Second")->gameObject());
    Keeper* copy = second->GetComponent<Keeper>();
    EXPECT_FALSE(copy->kept);
    EXPECT_EQ(copy->awakeStepsRun, 1);
    EXPECT_TRUE(second);  // removed at the end of the frame, not during Awake
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(second);

    Handle<Keeper> kept(first);
    engine.DestroySceneObjects();  // what a single-mode scene load does
    ASSERT_TRUE(kept);
    EXPECT_EQ(SingleCopy<Keeper>::Find(Keeper::_Instance), kept.get());
}

TEST(SingleCopyTest, FindSearchesTheLoadedScenesWhenNoneIsRegistered) {
    Engine engine;
    EXPECT_EQ(SingleCopy<Keeper>::Find(Keeper::_Instance), nullptr);
    Keeper* k = MakeKeeper("Keeper");
    Keeper::_Instance = Handle<Keeper>();  // as after a reset with the object still present
    EXPECT_EQ(SingleCopy<Keeper>::Find(Keeper::_Instance), k);
    EXPECT_EQ(Keeper::_Instance.get().get(), k);  // and it is registered from now on
}

TEST(SingleCopyTest, ANewEngineStartsWithoutAnInstance) {
    {
        Engine engine;
        MakeKeeper("Keeper");
    }
    Engine engine;
    EXPECT_FALSE(Keeper::isCreated.get());
    EXPECT_EQ(SingleCopy<Keeper>::Find(Keeper::_Instance), nullptr);
    EXPECT_TRUE(MakeKeeper("Again")->kept);
}
