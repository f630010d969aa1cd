// Loading and running scenes with many colliders: each iteration loads a scene from
// its JSON file, runs 2 s of 1/60 s frames and tears the engine down. The time per
// collider (per_collider) should stay flat from 2,500 to 10,000 colliders; the
// fitted complexity is printed after each family.
//   BM_CollidersOneObject    one object with N box colliders (N static bodies)
//   BM_CollidersManyObjects  N objects with one box collider each
//   BM_CollidersOneBody      one kinematic Rigidbody carrying N box colliders (one compound)
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/content/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/runtime/Services.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

enum class Layout { OneObject, ManyObjects, OneBody };

nlohmann::json Box(int i, bool offset) {
    nlohmann::json box = {{"type", "BoxCollider"}, {"size", {1, 1, 1}}};
    if (offset) box["center"] = {(i % 100) * 2.0, 0.0, (i / 100) * 2.0};
    return box;
}

nlohmann::json MakeScene(Layout layout, int count) {
    nlohmann::json objects = nlohmann::json::array();
    if (layout == Layout::ManyObjects) {
        for (int i = 0; i < count; ++i)
            objects.push_back({{"name", "Block" + std::to_string(i)},
                               {"transform", {{"position", {(i % 100) * 2.0, 0.0, (i / 100) * 2.0}}}},
                               {"components", nlohmann::json::array({Box(i, false)})}});
    } else {
        nlohmann::json components = nlohmann::json::array();
        if (layout == Layout::OneBody) components.push_back({{"type", "Rigidbody"}, {"isKinematic", true}});
        for (int i = 0; i < count; ++i) components.push_back(Box(i, true));
        objects.push_back({{"name", "Blocks"}, {"components", components}});
    }
    return {{"objects", objects}};
}

// A content folder of its own holding the one scene, removed afterwards.
class SceneFolder {
public:
    SceneFolder(Layout layout, int count)
        : dir_(std::filesystem::temp_directory_path() /
               ("fps_bench_colliders_" + std::to_string(::getpid()) + "_" + std::to_string(count))) {
        std::filesystem::create_directories(dir_ / "scenes");
        std::ofstream(dir_ / "settings.json") << R"({"firstScene": "Blocks"})";
        std::ofstream(dir_ / "scenes" / "Blocks.json") << MakeScene(layout, count).dump();
    }
    ~SceneFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string path() const { return dir_.string(); }

private:
    std::filesystem::path dir_;
};

void RunColliderScene(benchmark::State& state, Layout layout) {
    const int count = static_cast<int>(state.range(0));
    SceneFolder folder(layout, count);
    EngineConfig config;
    config.contentDir = folder.path();
    constexpr double kFrame = 1.0 / 60.0;
    for (auto _ : state) {
        Engine engine(config);
        engine.services().scenes.LoadNow("Blocks");
        for (int i = 0; i < 120; ++i) engine.Frame(kFrame);
        // The colliders must all be in the world: a ray along the first row hits one.
        const auto hit = engine.services().physics.world().Raycast({-5, 0, 0}, {1, 0, 0}, 400);
        if (engine.services().physics.colliderCount() != static_cast<size_t>(count) || !hit) {
            state.SkipWithError("the scene's colliders are not all in the physics world");
            break;
        }
    }
    state.SetComplexityN(count);
    state.counters["per_collider"] = benchmark::Counter(static_cast<double>(state.iterations() * count),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CollidersOneObject(benchmark::State& state) { RunColliderScene(state, Layout::OneObject); }
void BM_CollidersManyObjects(benchmark::State& state) { RunColliderScene(state, Layout::ManyObjects); }
void BM_CollidersOneBody(benchmark::State& state) { RunColliderScene(state, Layout::OneBody); }

BENCHMARK(BM_CollidersOneObject)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollidersManyObjects)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollidersOneBody)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
