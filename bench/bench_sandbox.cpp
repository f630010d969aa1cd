// Scene-level costs of physics and navigation under the component layer.
//   BM_SandboxFrame          one headless 1/60 s frame of the shipped Sandbox scene
//                            (falling crates, static level colliders, a patrolling
//                            agent on the baked mesh, UI)
//   BM_ComponentStepPile     one fixed step of 1,000 awake rigidbodies piled on a floor,
//                            through PhysicsSystem: transform sync in, world step,
//                            poses out, contact callbacks; compare BM_PhysicsStepPile
//                            in bench_physics for the bare world
//   BM_ComponentStepSettled  the same pile left to sleep: the steady cost at rest
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/MallocCounter.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/physics/components/BoxCollider.h"
#include "engine/physics/components/Collision.h"
#include "engine/physics/components/Rigidbody.h"
#include "engine/physics/components/SphereCollider.h"
#include "engine/runtime/Services.h"

using namespace engine;

using bench_support::Mallocs;

namespace {

// The shipped content folder, found from this source file: bench/../content.
std::string ContentDir() {
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "content").lexically_normal().string();
}

void BM_SandboxFrame(benchmark::State& state) {
    EngineConfig config;
    config.contentDir = ContentDir();
    Engine engine(config);
    engine.services().scenes.LoadNow("Sandbox");
    constexpr double kFrame = 1.0 / 60.0;
    for (int i = 0; i < 120; ++i) engine.Frame(kFrame);  // the bake is done, crates are landing
    long allocations = 0;
    for (auto _ : state) {
        const long before = Mallocs();
        engine.Frame(kFrame);
        allocations += Mallocs() - before;
    }
    state.counters["objects"] = static_cast<double>(engine.ObjectCount());
    state.counters["bodies"] = static_cast<double>(engine.services().physics.bodyCount());
    state.counters["colliders"] = static_cast<double>(engine.services().physics.colliderCount());
#ifdef FPS_BENCH_COUNT_ALLOCATIONS
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
#endif
}
BENCHMARK(BM_SandboxFrame)->Unit(benchmark::kMicrosecond);

// Listens to the contacts of its object, as game objects that react to hits do.
class Listener : public Component {
public:
    long stays = 0;
    void OnCollisionStay(const Collision&) override { ++stays; }
};

struct ComponentPile {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::vector<Rigidbody*> bodies;
};

// The layout of BM_PhysicsStepPile: 10 x 10 columns of 10, every other layer
// shifted, one body in seven a ball; every tenth body has a listener.
ComponentPile MakePile(int count) {
    ComponentPile pile;
    GameObject* floor = GameObject::Create("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({200, 1, 200});
    for (int i = 0; i < count; ++i) {
        int layer = i / 100, x = i % 10, z = (i / 10) % 10;
        float shift = static_cast<float>(layer % 2) * 0.3f;
        GameObject* o = GameObject::Create("Body");
        o->transform().SetPosition({static_cast<float>(x) * 1.05f + shift - 5.0f,
                                    0.5f + static_cast<float>(layer) * 1.02f,
                                    static_cast<float>(z) * 1.05f + shift - 5.0f});
        if (i % 7 == 3) o->AddComponent<SphereCollider>();
        else o->AddComponent<BoxCollider>();
        pile.bodies.push_back(o->AddComponent<Rigidbody>());
        if (i % 10 == 0) o->AddComponent<Listener>();
    }
    PhysicsSystem& physics = pile.engine->services().physics;
    for (int i = 0; i < 100; ++i) physics.FixedStep();
    return pile;
}

void BM_ComponentStepPile(benchmark::State& state) {
    ComponentPile pile = MakePile(static_cast<int>(state.range(0)));
    PhysicsSystem& physics = pile.engine->services().physics;
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (Rigidbody* rb : pile.bodies) rb->WakeUp();  // a sleeping pile costs next to nothing
        state.ResumeTiming();
        const long before = Mallocs();
        physics.FixedStep();
        allocations += Mallocs() - before;
    }
    state.counters["bodies"] = static_cast<double>(physics.bodyCount());
    state.counters["events"] = static_cast<double>(physics.world().Events().size());
#ifdef FPS_BENCH_COUNT_ALLOCATIONS
    state.counters["allocs/step"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
#endif
}
BENCHMARK(BM_ComponentStepPile)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ComponentStepSettled(benchmark::State& state) {
    ComponentPile pile = MakePile(1000);
    PhysicsSystem& physics = pile.engine->services().physics;
    for (int i = 0; i < 200; ++i) physics.FixedStep();
    long allocations = 0;
    for (auto _ : state) {
        const long before = Mallocs();
        physics.FixedStep();
        allocations += Mallocs() - before;
    }
    state.counters["events"] = static_cast<double>(physics.world().Events().size());
#ifdef FPS_BENCH_COUNT_ALLOCATIONS
    state.counters["allocs/step"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
#endif
}
BENCHMARK(BM_ComponentStepSettled)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
