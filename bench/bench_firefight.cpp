// One headless frame of a firefight: ten soldiers a side from the shipped
// templates on a 50 x 50 m yard with crates and pillars, all seeing, moving,
// taking cover and shooting. Soldiers are made too tough to die, so every measured
// frame has the full twenty fighting. The headline is BM_FirefightFrame's mean
// time per frame (target: under 2 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/navigation/components/NavMeshSurface.h"
#include "engine/physics/components/BoxCollider.h"
#include "kits/KitTypes.h"
#include "kits/soldiers/AISoldier.h"
#include "kits/soldiers/SoldierHealth.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

GameObject* Block(const std::string& name, const glm::vec3& centre, const glm::vec3& size) {
    GameObject* o = GameObject::Create(name);
    o->SetActive(false);
    o->transform().SetPosition(centre);
    o->transform().SetLocalScale(size);
    o->AddComponent<BoxCollider>();
    o->AddComponent<MeshRenderer>();
    o->SetActive(true);
    return o;
}

struct Firefight {
    std::unique_ptr<Engine> engine;
    std::vector<kits::AISoldier*> soldiers;

    explicit Firefight(int perSide) {
        kits::RegisterKitTypes();
        EngineConfig cfg;
        cfg.contentDir = FPS_DEFAULT_CONTENT_DIR;
        cfg.seed = 1;
        engine = std::make_unique<Engine>(cfg);

        GameObject* floor = Block("Floor", {0, -0.5f, 0}, {50, 1, 50});
        floor->AddComponent<NavMeshSurface>();
        for (int i = 0; i < 4; ++i) {
            const float s = i < 2 ? 1.0f : -1.0f;
            const bool ns = i % 2 == 0;
            Block("Wall", ns ? glm::vec3(0, 1.5f, 25.25f * s) : glm::vec3(25.25f * s, 1.5f, 0),
                  ns ? glm::vec3(51, 3, 0.5f) : glm::vec3(0.5f, 3, 51));
        }
        for (int i = 0; i < 8; ++i) {
            const float x = -17.5f + 5.0f * static_cast<float>(i);
            Block("Crate", {x, 0.55f, 7.0f + static_cast<float>(i % 3)}, {2.2f, 1.1f, 0.7f});
            Block("Crate", {-x, 0.55f, -7.0f - static_cast<float>(i % 3)}, {2.2f, 1.1f, 0.7f});
        }
        for (float x : {-12.0f, -4.0f, 4.0f, 12.0f}) Block("Pillar", {x, 1.5f, 0}, {1.6f, 3, 1.6f});

        const Template* sides[2] = {Resources::Load("Kits/Soldier_Player"), Resources::Load("Kits/Soldier_Enemy")};
        for (int team = 0; team < 2; ++team) {
            const float z = team == 0 ? -20.0f : 20.0f;
            const glm::quat facing = glm::angleAxis(glm::radians(team == 0 ? 0.0f : 180.0f), glm::vec3(0, 1, 0));
            for (int i = 0; i < perSide; ++i) {
                const float x = -18.0f + 36.0f * static_cast<float>(i) / static_cast<float>(perSide - 1);
                GameObject* s = Instantiate(sides[team], {x, 0, z}, facing);
                s->GetComponent<kits::SoldierHealth>()->maxHitPoints = 1e9f;
                s->GetComponent<kits::SoldierHealth>()->Revive();
                soldiers.push_back(s->GetComponent<kits::AISoldier>());
            }
        }
        // Bake, close in and start shooting before anything is measured.
        for (int i = 0; i < 240; ++i) engine->Frame(kFrame);
    }
};

void BM_FirefightFrame(benchmark::State& state) {
    Firefight fight(10);
    int shotsBefore = 0;
    for (const auto* s : fight.soldiers) shotsBefore += s->shotsFired();
    for (auto _ : state) fight.engine->Frame(kFrame);
    int shots = 0, engaged = 0;
    for (const auto* s : fight.soldiers) {
        shots += s->shotsFired();
        engaged += s->target() != nullptr;
    }
    state.counters["soldiers"] = static_cast<double>(fight.soldiers.size());
    state.counters["engaged"] = static_cast<double>(engaged);
    // Shots per second of game time, to show the soldiers were really fighting.
    state.counters["shots_per_game_s"] =
        static_cast<double>(shots - shotsBefore) / (static_cast<double>(state.iterations()) * kFrame);
}
BENCHMARK(BM_FirefightFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same yard with nobody in it: what the frame costs without the soldiers.
void BM_EmptyYardFrame(benchmark::State& state) {
    Firefight yard(0);
    for (auto _ : state) yard.engine->Frame(kFrame);
}
BENCHMARK(BM_EmptyYardFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
