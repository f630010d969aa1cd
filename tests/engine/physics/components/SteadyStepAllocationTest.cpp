// Once a scene has settled, fixed steps, contact delivery and agent steps make no
// heap allocation. Counted through the sanitizer's allocation hooks, so only in
// sanitizer builds (the suite's usual build); elsewhere the test is skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/navigation/components/NavMeshAgent.h"
#include "engine/navigation/components/NavMeshSurface.h"
#include "engine/physics/components/CharacterController.h"
#include "engine/time/Time.h"
#include "tests/engine/physics/components/PhysicsSceneSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#define FPS_STEP_ALLOC_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FPS_STEP_ALLOC_HOOKS 1
#endif
#endif

using namespace physics_scene;

namespace {

thread_local bool t_counting = false;
thread_local size_t t_allocations = 0;
void* volatile g_sink = nullptr;  // keeps the probe allocation from being optimised away

#ifdef FPS_STEP_ALLOC_HOOKS
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
void OnMalloc(const volatile void*, size_t) {
    if (t_counting) ++t_allocations;
}
void OnFree(const volatile void*) {}
bool InstallHooks() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    return installed;
}
#endif

// Counts the callbacks without storing anything.
class Tally : public Component {
public:
    int collisions = 0, triggers = 0;
    void OnCollisionStay(const Collision&) override { ++collisions; }
    void OnTriggerStay(Collider&) override { ++triggers; }
};

// Sways its object along x, so a kinematic body keeps moving inside a trigger.
class Sway : public Component {
public:
    void Update() override {
        const float t = static_cast<float>(Time::time());
        transform().SetPosition({0.5f * std::sin(t * 3.0f), 1.0f, 8.0f});
    }
};

// Walks a character in a circle.
class Circler : public Component {
public:
    void Update() override {
        const float t = static_cast<float>(Time::time());
        GetComponent<CharacterController>()->Move(glm::vec3(std::cos(t), -0.2f, std::sin(t)) * 0.05f);
    }
};

TEST(SteadyStepAllocationTest, SettledSceneStepsWithoutAllocating) {
#ifndef FPS_STEP_ALLOC_HOOKS
    GTEST_SKIP() << "allocation hooks need the sanitizer build";
#else
    ASSERT_TRUE(InstallHooks());
    {  // the counter sees what it should
        t_allocations = 0;
        t_counting = true;
        auto probe = std::make_unique<int>(1);
        t_counting = false;
        g_sink = probe.get();
        ASSERT_EQ(t_allocations, 1u);
    }
    Engine engine;
    GameObject* floor = Floor();
    floor->AddComponent<NavMeshSurface>();
    auto* floorTally = floor->AddComponent<Tally>();
    for (int i = 0; i < 20; ++i) Box("Crate", {static_cast<float>(i % 5) * 2.0f - 4.0f, 0.5f, -6.0f - (i / 5) * 2.0f}, {1, 1, 1}, true);
    GameObject* zone = Box("Zone", {0, 1, 8}, {3, 2, 3});
    zone->GetComponent<Collider>()->SetTrigger(true);
    auto* zoneTally = zone->AddComponent<Tally>();
    GameObject* swinger = Sphere("Swinger", {0, 1, 8}, 0.3f, true);
    swinger->GetComponent<Rigidbody>()->SetKinematic(true);
    swinger->AddComponent<Sway>();
    GameObject* player = GameObject::Create("Player");
    player->transform().SetPosition({8, 1, 0});
    player->AddComponent<CharacterController>();
    player->AddComponent<Circler>();
    GameObject* walker = GameObject::Create("Walker");
    walker->transform().SetPosition({-15, 1, 15});
    auto* agent = walker->AddComponent<NavMeshAgent>();
    agent->SetSpeed(0.5f);

    Steps(engine, 5);
    ASSERT_TRUE(agent->SetDestination({15, 0, -15}));  // far enough to walk all through the count
    Steps(engine, 200);  // crates settle and sleep; every buffer reaches its size

    const int collisions = floorTally->collisions, triggers = zoneTally->triggers;
    const glm::vec3 walkerFrom = walker->transform().position();
    t_allocations = 0;
    t_counting = true;
    Steps(engine, 100);
    t_counting = false;
    EXPECT_EQ(t_allocations, 0u) << "heap allocations in 100 settled steps";
    // Everything was really running while counting.
    EXPECT_GT(floorTally->collisions - collisions, 100 * 20 - 1);
    EXPECT_EQ(zoneTally->triggers - triggers, 100);
    EXPECT_GT(glm::distance(walker->transform().position(), walkerFrom), 0.8f);
#endif
}

} // namespace
