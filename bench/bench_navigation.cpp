// Navigation costs on a 100 x 100 m level with scattered obstacles: planning 100
// paths across it, one simulation step of 100 walking agents, and baking.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/navigation/NavGeometry.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/navigation/NavigationSystem.h"

using namespace engine;

namespace {

// Small deterministic generator so every run measures the same level.
struct Lcg {
    std::uint32_t state;
    float Next() {
        // Unsigned arithmetic wraps modulo 2^32, so the overflow here is well defined and gives
        // the same sequence on every platform.
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result lies in
        // [0, 1) and cannot round up to 1.
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

// The floor is a slab whose top lies at y = 0, and the obstacles stand on it from y = 0 to y = 2.
// The seed is fixed, so equal arguments give equal triangles.
std::vector<NavTriangle> Level(float size, int obstacles) {
    std::vector<NavTriangle> tris;
    const glm::quat identity(1, 0, 0, 0);
    NavGeometry::AppendBox({0, -0.1f, 0}, {size * 0.5f, 0.1f, size * 0.5f}, identity, tris);
    Lcg rng{12345};
    const float inner = size * 0.5f - 8.0f; // keep the edges where agents start and finish clear
    for (int i = 0; i < obstacles; ++i) {
        // Braced initialisers are evaluated left to right, so x is drawn before z. Parentheses
        // would leave the order to the compiler and could change the level.
        const glm::vec3 center{rng.Range(-inner, inner), 1.0f, rng.Range(-inner, inner)};
        const glm::vec3 half{rng.Range(0.5f, 4.0f), 1.0f, rng.Range(0.5f, 4.0f)};
        const glm::quat yaw = glm::angleAxis(rng.Range(0.0f, 3.14159f), glm::vec3(0, 1, 0));
        NavGeometry::AppendBox(center, half, yaw, tris);
    }
    return tris;
}

const std::vector<NavTriangle>& TestLevel() {
    // Built on the first call and then shared; both callers make that call before their timed
    // loop.
    static const std::vector<NavTriangle> tris = Level(100.0f, 80);
    return tris;
}

struct Route {
    glm::vec3 from, to;
};

// Each route runs from x = -46 to x = 46, so it is at least 92 m long. The generator is separate
// from the level's, so changing the obstacle count leaves the routes as they are.
std::vector<Route> Routes(int count) {
    std::vector<Route> routes;
    Lcg rng{777};
    for (int i = 0; i < count; ++i)
        routes.push_back({{-46.0f, 0.0f, rng.Range(-46.0f, 46.0f)}, {46.0f, 0.0f, rng.Range(-46.0f, 46.0f)}});
    return routes;
}

void BM_FindPath100AcrossLevel(benchmark::State& state) {
    NavMesh mesh;
    std::string error;
    // The bake runs ahead of the loop, so only the path queries are timed.
    if (!NavMeshBuilder::Build(TestLevel(), {}, mesh, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<Route> routes = Routes(100);
    std::vector<glm::vec3> corners;
    for (auto _ : state) {
        for (const Route& r : routes) {
            const NavPathStatus status = mesh.FindPath(r.from, r.to, corners);
            benchmark::DoNotOptimize(status);
            benchmark::DoNotOptimize(corners.data());
        }
    }
    // An item is one path, while the reported time per iteration covers the whole batch of 100.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(routes.size()));
}
BENCHMARK(BM_FindPath100AcrossLevel)->Unit(benchmark::kMillisecond);

void BM_Update100WalkingAgents(benchmark::State& state) {
    NavigationSystem nav;
    std::string error;
    if (!nav.BuildNavMesh(TestLevel(), {}, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<Route> routes = Routes(100);
    std::vector<NavAgentId> agents;
    for (const Route& r : routes) agents.push_back(nav.AddAgent(r.from));
    // Agent i belongs to route i. The warp comes first, so that the new destination is requested
    // from the start of the route.
    auto sendOff = [&] {
        for (size_t i = 0; i < agents.size(); ++i) {
            nav.Warp(agents[i], routes[i].from);
            nav.SetDestination(agents[i], routes[i].to);
        }
    };
    sendOff();
    // The crossing takes about 30 s of game time; restart well before anyone arrives.
    constexpr int kStepsPerRun = 600;
    int step = 0;
    for (auto _ : state) {
        // 600 steps of 1/60 s are 10 s of walking, about a third of the crossing. The restart is
        // kept off the clock.
        if (++step == kStepsPerRun) {
            state.PauseTiming();
            sendOff();
            step = 0;
            state.ResumeTiming();
        }
        nav.Update(1.0f / 60.0f);
    }
    // An item is one agent advanced by one step.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(agents.size()));
}
BENCHMARK(BM_Update100WalkingAgents)->Unit(benchmark::kMicrosecond);

void BM_BakeLevel(benchmark::State& state) {
    const float size = static_cast<float>(state.range(0));
    // The obstacle count grows with the area to keep the density constant: 100 m gives 80, as in
    // the shared level, and 200 m gives 320.
    const std::vector<NavTriangle> tris = Level(size, static_cast<int>(size * size / 125.0f));
    for (auto _ : state) {
        // A fresh mesh each time makes every iteration a full bake, with the mesh's construction
        // and destruction included in the time.
        NavMesh mesh;
        std::string error;
        if (!NavMeshBuilder::Build(tris, {}, mesh, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(mesh.polygonCount());
    }
}
BENCHMARK(BM_BakeLevel)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
