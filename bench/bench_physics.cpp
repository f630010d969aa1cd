// Physics step and query costs. The headline number is BM_PhysicsStepPile:
// one 0.02 s step of 1,000 boxes piled on a floor, all awake and in contact.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "bench/MallocCounter.h"

using namespace engine;

using bench_support::Mallocs;

namespace {

constexpr float kDt = 0.02f;

struct Pile {
    std::unique_ptr<PhysicsWorld> world = std::make_unique<PhysicsWorld>();
    std::vector<BodyId> bodies;
};

// 10 x 10 columns of 10 unit boxes, every other layer shifted so boxes rest on
// several neighbours, settled for a while so the contacts are resting ones.
Pile MakePile(int count) {
    Pile pile;
    PhysicsWorld& w = *pile.world;
    BodyDesc floorDesc;
    floorDesc.type = BodyType::Static;
    BodyId floor = w.CreateBody(floorDesc);
    ColliderDesc floorCollider;
    floorCollider.size = {200, 1, 200};
    floorCollider.center = {0, -0.5f, 0};
    w.AddCollider(floor, floorCollider);

    ColliderDesc box;
    box.size = {1, 1, 1};
    ColliderDesc ball;
    ball.shape = ColliderShape::Sphere;
    ball.radius = 0.5f;
    for (int i = 0; i < count; ++i) {
        int layer = i / 100, x = i % 10, z = (i / 10) % 10;
        float shift = (layer % 2) * 0.3f;
        BodyDesc d;
        d.position = {static_cast<float>(x) * 1.05f + shift - 5.0f, 0.5f + static_cast<float>(layer) * 1.02f,
                      static_cast<float>(z) * 1.05f + shift - 5.0f};
        BodyId b = w.CreateBody(d);
        w.AddCollider(b, (i % 7 == 3) ? ball : box);
        pile.bodies.push_back(b);
    }
    for (int i = 0; i < 100; ++i) w.Step(kDt);
    return pile;
}

void BM_PhysicsStepPile(benchmark::State& state) {
    Pile pile = MakePile(static_cast<int>(state.range(0)));
    size_t events = 0;
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Keep the pile awake: a sleeping pile costs next to nothing.
        for (BodyId b : pile.bodies) pile.world->WakeUp(b);
        state.ResumeTiming();
        const long before = Mallocs();
        pile.world->Step(kDt);
        allocations += Mallocs() - before;
        events = pile.world->Events().size();
        benchmark::DoNotOptimize(events);
    }
    state.counters["bodies"] = static_cast<double>(pile.bodies.size());
    state.counters["events"] = static_cast<double>(events);
#ifdef FPS_BENCH_COUNT_ALLOCATIONS
    state.counters["allocs/step"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
#endif
}
BENCHMARK(BM_PhysicsStepPile)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same pile left alone, so most of it sleeps: the steady cost of a resting scene.
void BM_PhysicsStepPileSettled(benchmark::State& state) {
    Pile pile = MakePile(1000);
    for (int i = 0; i < 200; ++i) pile.world->Step(kDt);
    for (auto _ : state) {
        pile.world->Step(kDt);
        benchmark::DoNotOptimize(pile.world->Events().data());
    }
}
BENCHMARK(BM_PhysicsStepPileSettled)->Unit(benchmark::kMillisecond);

void BM_PhysicsRaycastIntoPile(benchmark::State& state) {
    Pile pile = MakePile(1000);
    int i = 0;
    for (auto _ : state) {
        float t = static_cast<float>(i++ % 64) / 64.0f;
        auto hit = pile.world->Raycast({-30, 3 + t * 5, -4 + t * 8}, {1, 0, 0}, 100);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_PhysicsRaycastIntoPile);

void BM_PhysicsCharacterMove(benchmark::State& state) {
    Pile pile = MakePile(1000);
    CharacterDesc d;
    d.position = {-20, 1.1f, 0};
    CharacterId ch = pile.world->CreateCharacter(d);
    pile.world->Move(ch, {0, -0.1f, 0});
    int i = 0;
    for (auto _ : state) {
        // Walk back and forth along the side of the pile.
        float dir = (i++ / 200) % 2 == 0 ? 1.0f : -1.0f;
        benchmark::DoNotOptimize(pile.world->Move(ch, {0.05f * dir, -0.02f, 0.01f}, kDt));
    }
}
BENCHMARK(BM_PhysicsCharacterMove);

} // namespace

BENCHMARK_MAIN();
