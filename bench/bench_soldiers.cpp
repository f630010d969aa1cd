// Loading and running many soldier squads, to show how the cost grows with their
// number. Each squad is four soldiers placed by a SoldierSquad from the shipped
// templates (Kits/Soldier_Player, Kits/Soldier_Enemy), half the squads on each side.
//
// Two layouts:
// - spread: the yard grows with the squads (a 12 m wide column of crates and a
//   pillar per pair), so every soldier has about as many opponents in sight
//   whatever the total; the cost per soldier should stay flat.
// - crowded: every squad in the Firefight-sized 40 x 40 m yard, everyone in sight
//   of everyone; the cost per soldier grows only with the crowd around it.
//
// BM_SquadsLoad times building the level, placing the squads and the first frame
// (the bake). BM_SquadsRun times three seconds of game at 60 frames a second from
// a freshly loaded level (the load itself not counted). Compare time per soldier
// (the "s_per_soldier" counter) between 10 and 100 squads.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/TemplateRef.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/navigation/components/NavMeshSurface.h"
#include "engine/physics/components/BoxCollider.h"
#include "kits/KitTypes.h"
#include "kits/soldiers/AISoldier.h"
#include "kits/soldiers/SoldierSquad.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kRunFrames = 180;  // three seconds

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

void Squad(const char* templatePath, int team, const std::string& prefix, const glm::vec3& at, float yaw) {
    GameObject* o = GameObject::Create(prefix + "Squad");
    o->SetActive(false);
    o->transform().SetPosition(at);
    o->transform().SetRotation(glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
    for (int i = 0; i < 4; ++i) {
        GameObject* spot = GameObject::Create("Spawn_" + std::to_string(i + 1));
        spot->transform().SetParent(&o->transform());
        spot->transform().SetLocalPosition({-4.5f + 3.0f * static_cast<float>(i), 0, 0});
    }
    auto* squad = o->AddComponent<kits::SoldierSquad>();
    squad->soldier = TemplateRef{Resources::Load(templatePath), templatePath};
    squad->team = team;
    squad->namePrefix = prefix;
    o->SetActive(true);  // Awake places the soldiers
}

struct Battle {
    std::unique_ptr<Engine> engine;

    Battle(int squads, bool crowded) {
        kits::RegisterKitTypes();
        EngineConfig cfg;
        cfg.contentDir = FPS_DEFAULT_CONTENT_DIR;
        cfg.seed = 1;
        engine = std::make_unique<Engine>(cfg);

        const int pairs = squads / 2;
        const int columns = crowded ? 3 : pairs;
        const float width = 12.0f * static_cast<float>(columns);
        const float half = width * 0.5f;
        GameObject* floor = Block("Floor", {0, -0.5f, 0}, {width, 1, 40});
        floor->AddComponent<NavMeshSurface>();
        Block("Wall_N", {0, 1.5f, 20.25f}, {width + 1, 3, 0.5f});
        Block("Wall_S", {0, 1.5f, -20.25f}, {width + 1, 3, 0.5f});
        Block("Wall_E", {half + 0.25f, 1.5f, 0}, {0.5f, 3, 41});
        Block("Wall_W", {-half - 0.25f, 1.5f, 0}, {0.5f, 3, 41});
        for (int c = 0; c < columns; ++c) {
            const float x = -half + 6.0f + 12.0f * static_cast<float>(c);
            Block("Crate", {x - 2.0f, 0.55f, 7.0f + static_cast<float>(c % 3)}, {2.2f, 1.1f, 0.7f});
            Block("Crate", {x + 2.0f, 0.55f, -7.0f - static_cast<float>(c % 3)}, {2.2f, 1.1f, 0.7f});
            Block("Pillar", {x, 1.5f, 0}, {1.6f, 3, 1.6f});
        }
        for (int p = 0; p < pairs; ++p) {
            const int column = p % columns;
            const float x = -half + 6.0f + 12.0f * static_cast<float>(column);
            // Crowded squads stack in rows behind each other, as in a Firefight scene with many squads.
            const float row = crowded ? static_cast<float>(p / columns % 12) * 1.2f : 0.0f;
            const std::string n = std::to_string(p + 1);
            Squad("Kits/Soldier_Player", 0, "Blue " + n + " ", {x, 0, -17.0f + row}, 0.0f);
            Squad("Kits/Soldier_Enemy", 1, "Red " + n + " ", {x, 0, 17.0f - row}, 180.0f);
        }
        engine->Frame(kFrame);  // the bake
    }
};

// Seconds of measured time per soldier and iteration.
void Report(benchmark::State& state, int soldiers) {
    state.counters["soldiers"] = soldiers;
    state.counters["s_per_soldier"] =
        benchmark::Counter(static_cast<double>(soldiers) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SquadsLoad(benchmark::State& state) {
    const int squads = static_cast<int>(state.range(0));
    const bool crowded = state.range(1) != 0;
    for (auto _ : state) {
        Battle battle(squads, crowded);
        benchmark::DoNotOptimize(battle.engine.get());
        state.PauseTiming();
        battle.engine.reset();
        state.ResumeTiming();
    }
    Report(state, squads * 4);
}

void BM_SquadsRun(benchmark::State& state) {
    const int squads = static_cast<int>(state.range(0));
    const bool crowded = state.range(1) != 0;
    int shots = 0, alive = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto battle = std::make_unique<Battle>(squads, crowded);
        state.ResumeTiming();
        for (int i = 0; i < kRunFrames; ++i) battle->engine->Frame(kFrame);
        state.PauseTiming();
        shots = alive = 0;
        std::vector<kits::AISoldier*> soldiers;
        battle->engine->FindObjectsOfType(soldiers, true);
        for (const kits::AISoldier* s : soldiers) {
            shots += s->shotsFired();
            alive += s->state() != kits::SoldierState::Dead;
        }
        battle.reset();
        state.ResumeTiming();
    }
    Report(state, squads * 4);
    // To show they were really fighting: shots fired and soldiers left in the last run.
    state.counters["shots"] = shots;
    state.counters["alive"] = alive;
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int crowded : {0, 1})
        for (int squads : {10, 100}) b->Args({squads, crowded});
    b->ArgNames({"squads", "crowded"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SquadsLoad)->Apply(Sizes)->Iterations(3);
BENCHMARK(BM_SquadsRun)->Apply(Sizes)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
