// One headless frame of the weapon system under load: twenty launchers on a yard,
// sixteen machine guns firing the shipped bullets into the open and four rocket pods
// firing the shipped rockets at a wall, so about two hundred projectiles are in
// flight and rockets explode (with their blast push and debris) every few frames.
// Everything comes from the weapon pool; after the warm-up no shot, flight, hit or
// explosion may allocate. The guns are inactive launchers fired by their unit (as an
// armed vehicle's are); the pods are active and aim by ray and seek every frame. The headline is BM_WeaponsFrame's mean time per frame
// (target: under 0.5 ms) and its allocs_per_shot counter (target: 0).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/GameEngine.h"
#include "bench/MallocCounter.h"
#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/physics/components/BoxCollider.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/weapons/WS_WeaponLauncher.h"
#include "kits/KitTypes.h"
#include "kits/pool/PoolManager.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

GameObject* Block(const std::string& name, const glm::vec3& centre, const glm::vec3& size) {
    GameObject* o = GameObject::Create(name);
    o->SetActive(false);
    o->transform().SetPosition(centre);
    o->transform().SetLocalScale(size);
    o->AddComponent<BoxCollider>();
    o->SetActive(true);
    return o;
}

struct Range {
    std::unique_ptr<Engine> engine;
    std::vector<game::WS_WeaponLauncher*> launchers;

    Range() {
        engine = bench_support::GameEngine();

        Block("Floor", {0, -0.5f, 0}, {200, 1, 200});
        Block("Wall", {0, 5, 30}, {60, 10, 1});
        const TemplateRef bullet{Resources::Load("Weapons/Bullet"), "Weapons/Bullet"};
        const TemplateRef rocket{Resources::Load("Weapons/Rocket"), "Weapons/Rocket"};
        for (int i = 0; i < 20; ++i) {
            const bool pod = i % 5 == 0;
            GameObject* mount = GameObject::Create(pod ? "Pod" : "Gun");
            mount->SetActive(false);
            const float x = -19.0f + 2.0f * static_cast<float>(i);
            mount->transform().SetPosition({x, 1.5f, 0});
            // Guns aim up and away from the wall so their rounds fly out their lifetime.
            mount->transform().SetEulerAngles(pod ? glm::vec3(0, 0, 0) : glm::vec3(-20, 180, 0));
            auto* l = mount->AddComponent<game::WS_WeaponLauncher>();
            l->Missile = pod ? rocket : bullet;
            l->InfinityAmmo = true;
            l->FireRate = pod ? 0.15f : 0.1f;
            // Guns fire on their unit's command, as vehicle guns do; the pods are active
            // launchers that aim by ray (over an authored range) and look for locks.
            l->OnActive = pod;
            l->Seeker = pod;
            l->MaxAimRange = 300;
            mount->SetActive(true);
            launchers.push_back(l);
        }
        // Fill the sky and the pool before anything is measured.
        for (int i = 0; i < 900; ++i) Step();
    }

    void Step() {
        for (game::WS_WeaponLauncher* l : launchers) l->Shoot();
        engine->Frame(kFrame);
    }
    int Shots() const {
        int n = 0;
        for (const auto* l : launchers) n += l->ShotsFired();
        return n;
    }
    static int InFlight(const char* path) {
        kits::PoolManager* pool = kits::PoolManager::Instance();
        return pool ? pool->SpawnedCount(path) : 0;
    }
};

void BM_WeaponsFrame(benchmark::State& state) {
    Range range;
    const int shotsBefore = range.Shots();
    const long mallocsBefore = bench_support::Mallocs();
    long bullets = 0, rockets = 0;
    for (auto _ : state) {
        range.Step();
        bullets += Range::InFlight("Weapons/Bullet");
        rockets += Range::InFlight("Weapons/Rocket");
    }
    const long mallocs = bench_support::Mallocs() - mallocsBefore;
    const int shots = range.Shots() - shotsBefore;
    state.counters["launchers"] = static_cast<double>(range.launchers.size());
    const double frames = static_cast<double>(state.iterations());
    state.counters["in_flight"] = static_cast<double>(bullets + rockets) / frames;
    state.counters["rockets_in_flight"] = static_cast<double>(rockets) / frames;
    state.counters["shots_per_frame"] = static_cast<double>(shots) / static_cast<double>(state.iterations());
    state.counters["allocs_per_shot"] = shots > 0 ? static_cast<double>(mallocs) / shots : 0.0;
}
BENCHMARK(BM_WeaponsFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
