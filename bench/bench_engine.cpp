// Engine core benchmarks: per-frame dispatch against a plain virtual loop, routine
// resumption, messages, tag lookups and instantiating a large template. Every heap
// allocation in the process goes through the counting operator new below, so the
// per-frame benchmarks also report how many allocations a steady frame makes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Resources.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/registry/TypeRegistry.h"
#include "engine/time/Time.h"

// ---- allocation counter ---------------------------------------------------------

namespace {
std::atomic<uint64_t> g_allocations{0};

uint64_t Allocations() { return g_allocations.load(std::memory_order_relaxed); }

void* Allocate(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    auto a = static_cast<std::size_t>(align);
    std::size_t rounded = (size + a - 1) / a * a;  // aligned_alloc wants a multiple
    if (void* p = std::aligned_alloc(a, rounded ? rounded : a)) return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

using namespace engine;

namespace {

constexpr int kComponents = 10000;
constexpr int kRoutines = 1000;
constexpr int kTaggedObjects = 10000;
constexpr int kEnemyEvery = 100;     // 100 of the 10,000 are enemies
constexpr int kTemplateObjects = 1000;

// ---- the same trivial Update, in a component and in a plain class -----------------

class Ticker : public Component {
public:
    void Update() override;
    int ticks = 0;
};
__attribute__((noinline)) void Ticker::Update() { ++ticks; }

class PlainBase {
public:
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};

class PlainTicker : public PlainBase {
public:
    void Update() override;
    int ticks = 0;
};
__attribute__((noinline)) void PlainTicker::Update() { ++ticks; }

// The scene for the dispatch benchmarks: one ticker per object, as a game has them.
std::vector<Ticker*> MakeTickers() {
    std::vector<Ticker*> tickers;
    tickers.reserve(kComponents);
    for (int i = 0; i < kComponents; ++i) tickers.push_back(GameObject::Create("Ticker")->AddComponent<Ticker>());
    return tickers;
}

int64_t TotalTicks(const std::vector<Ticker*>& tickers) {
    int64_t total = 0;
    for (const Ticker* t : tickers) total += t->ticks;
    return total;
}

void PerCall(benchmark::State& state, const char* name, int64_t callsPerIteration) {
    state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations() * callsPerIteration),
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void AllocsPerIteration(benchmark::State& state, const char* name, uint64_t allocations) {
    state.counters[name] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

// A whole frame (Frame(0): no fixed step) with 10,000 components in the Update pass.
void BM_UpdateDispatch(benchmark::State& state) {
    Engine engine;
    std::vector<Ticker*> tickers = MakeTickers();
    for (int i = 0; i < 3; ++i) engine.Frame(0.0);  // Start runs and the lists settle
    const int64_t ticksBefore = TotalTicks(tickers);
    const uint64_t allocsBefore = Allocations();
    for (auto _ : state) engine.Frame(0.0);
    const uint64_t allocs = Allocations() - allocsBefore;
    if (TotalTicks(tickers) - ticksBefore != state.iterations() * kComponents)
        state.SkipWithError("not every component was updated once per frame");
    PerCall(state, "per_update", kComponents);
    AllocsPerIteration(state, "allocs_per_frame", allocs);
}
BENCHMARK(BM_UpdateDispatch)->Unit(benchmark::kMicrosecond);

// The same Update body called through a virtual call on 10,000 objects, nothing else.
void BM_PlainVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainTicker>> owned;
    std::vector<PlainBase*> objects;
    for (int i = 0; i < kComponents; ++i) {
        owned.push_back(std::make_unique<PlainTicker>());
        objects.push_back(owned.back().get());
    }
    for (auto _ : state) {
        for (PlainBase* o : objects) o->Update();
        benchmark::ClobberMemory();
    }
    int64_t total = 0;
    for (const auto& o : owned) total += o->ticks;
    if (total != state.iterations() * kComponents) state.SkipWithError("not every object was updated");
    PerCall(state, "per_update", kComponents);
}
BENCHMARK(BM_PlainVirtualLoop)->Unit(benchmark::kMicrosecond);

// The Update pass alone: each frame's time less the cost of an empty frame, measured
// on the same engine before the components were added.
void BM_UpdatePhase(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Engine engine;
    for (int i = 0; i < 1000; ++i) engine.Frame(0.0);
    constexpr int kCalibration = 20000;
    auto c0 = Clock::now();
    for (int i = 0; i < kCalibration; ++i) engine.Frame(0.0);
    const double emptyFrame = std::chrono::duration<double>(Clock::now() - c0).count() / kCalibration;

    std::vector<Ticker*> tickers = MakeTickers();
    for (int i = 0; i < 3; ++i) engine.Frame(0.0);
    for (auto _ : state) {
        auto t0 = Clock::now();
        engine.Frame(0.0);
        auto t1 = Clock::now();
        state.SetIterationTime(std::max(0.0, std::chrono::duration<double>(t1 - t0).count() - emptyFrame));
    }
    state.counters["empty_frame_ns"] = emptyFrame * 1e9;
    PerCall(state, "per_update", kComponents);
}
BENCHMARK(BM_UpdatePhase)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Diagnostics for the ratio above. The same virtual call, from a plain loop, on the
// engine's own components: the difference to BM_UpdateDispatch is the engine's
// dispatch overhead, the difference to BM_PlainVirtualLoop is the memory layout
// (each component sits between its object's allocations, and the fields of a
// derived component start on the cache line after the vtable pointer).
void BM_ComponentVirtualLoop(benchmark::State& state) {
    Engine engine;
    std::vector<Ticker*> tickers = MakeTickers();
    std::vector<Component*> components(tickers.begin(), tickers.end());
    engine.Frame(0.0);
    const int64_t ticksBefore = TotalTicks(tickers);
    for (auto _ : state) {
        for (Component* c : components) c->Update();
        benchmark::ClobberMemory();
    }
    if (TotalTicks(tickers) - ticksBefore != state.iterations() * kComponents)
        state.SkipWithError("not every component was updated");
    PerCall(state, "per_update", kComponents);
}
BENCHMARK(BM_ComponentVirtualLoop)->Unit(benchmark::kMicrosecond);

// What packing components of one type together would give: the same frame with the
// tickers placed back to back in one block instead of next to their objects.
class PackedTicker : public Component {
public:
    void Update() override;
    int ticks = 0;

    static constexpr size_t kStride = (sizeof(Ticker) + 15) / 16 * 16;
    static void Reset() { used_ = 0; }
    static void* operator new(size_t size) {
        if (size > kStride || used_ + kStride > sizeof(arena_)) throw std::bad_alloc();
        void* p = arena_ + used_;
        used_ += kStride;
        return p;
    }
    static void operator delete(void*) noexcept {}  // the block is reused by the next run

private:
    alignas(64) static inline std::byte arena_[kStride * kComponents];
    static inline size_t used_ = 0;
};
__attribute__((noinline)) void PackedTicker::Update() { ++ticks; }

void BM_UpdateDispatchPacked(benchmark::State& state) {
    PackedTicker::Reset();
    Engine engine;
    std::vector<PackedTicker*> tickers;
    for (int i = 0; i < kComponents; ++i) tickers.push_back(GameObject::Create("Ticker")->AddComponent<PackedTicker>());
    for (int i = 0; i < 3; ++i) engine.Frame(0.0);
    int64_t before = 0;
    for (const PackedTicker* t : tickers) before += t->ticks;
    for (auto _ : state) engine.Frame(0.0);
    int64_t after = 0;
    for (const PackedTicker* t : tickers) after += t->ticks;
    if (after - before != state.iterations() * kComponents)
        state.SkipWithError("not every component was updated once per frame");
    PerCall(state, "per_update", kComponents);
}
BENCHMARK(BM_UpdateDispatchPacked)->Unit(benchmark::kMicrosecond);

// ---- an Update that writes its position ---------------------------------------------
// The same body in a component and in a plain class: t += dt; x = sin(t). Frames are
// real 1/60 s frames (a zero step would let sin(0) take a shortcut), so they include
// the fixed steps that fall into them. The figure is BM_MoverFrame / BM_PlainMoverLoop.

constexpr double kRealFrame = 1.0 / 60.0;

class Mover : public Component {
public:
    void Update() override;
    float t = 0.0f;
};
__attribute__((noinline)) void Mover::Update() {
    t += Time::deltaTime();
    glm::vec3 p = transform().position();
    p.x = std::sin(t);
    transform().SetPosition(p);
}

struct PlainPose {
    glm::vec3 position{0.0f};
};

class PlainMover : public PlainBase {
public:
    void Update() override;
    float t = 0.0f;
    float dt = 0.0f;
    PlainPose pose;
};
__attribute__((noinline)) void PlainMover::Update() {
    t += dt;
    glm::vec3 p = pose.position;
    p.x = std::sin(t);
    pose.position = p;
}

void BM_MoverFrame(benchmark::State& state) {
    Engine engine;
    std::vector<GameObject*> objects;
    for (int i = 0; i < kComponents; ++i) {
        objects.push_back(GameObject::Create("Mover"));
        objects.back()->AddComponent<Mover>();
    }
    for (int i = 0; i < 3; ++i) engine.Frame(kRealFrame);
    const uint64_t allocsBefore = Allocations();
    for (auto _ : state) engine.Frame(kRealFrame);
    const uint64_t allocs = Allocations() - allocsBefore;
    float t = 0.0f;  // the movers' own sum of frame times
    for (int64_t i = 0; i < state.iterations() + 3; ++i) t += static_cast<float>(kRealFrame);
    if (std::abs(objects.front()->transform().position().x - std::sin(t)) > 1e-4f)
        state.SkipWithError("the movers did not move once per frame");
    PerCall(state, "per_update", kComponents);
    AllocsPerIteration(state, "allocs_per_frame", allocs);
}
BENCHMARK(BM_MoverFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainMoverLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainMover>> owned;
    std::vector<PlainBase*> objects;
    for (int i = 0; i < kComponents; ++i) {
        owned.push_back(std::make_unique<PlainMover>());
        owned.back()->dt = static_cast<float>(kRealFrame);
        objects.push_back(owned.back().get());
    }
    for (auto _ : state) {
        for (PlainBase* o : objects) o->Update();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(owned.front()->pose.position);
    PerCall(state, "per_update", kComponents);
}
BENCHMARK(BM_PlainMoverLoop)->Unit(benchmark::kMicrosecond);

// ---- routines ---------------------------------------------------------------------

Routine Spin(int64_t& resumes) {
    while (true) {
        co_await NextFrame{};
        ++resumes;
    }
}

class RoutineHost : public Component {};

void BM_RoutineResume(benchmark::State& state) {
    Engine engine;
    auto* host = GameObject::Create("Host")->AddComponent<RoutineHost>();
    int64_t resumes = 0;
    for (int i = 0; i < kRoutines; ++i) host->StartCoroutine(Spin(resumes));
    for (int i = 0; i < 3; ++i) engine.Frame(0.0);
    const int64_t resumesBefore = resumes;
    const uint64_t allocsBefore = Allocations();
    for (auto _ : state) engine.Frame(0.0);
    const uint64_t allocs = Allocations() - allocsBefore;
    if (resumes - resumesBefore != state.iterations() * kRoutines)
        state.SkipWithError("not every routine resumed once per frame");
    PerCall(state, "per_resume", kRoutines);
    AllocsPerIteration(state, "allocs_per_frame", allocs);
}
BENCHMARK(BM_RoutineResume)->Unit(benchmark::kMicrosecond);

// ---- messages ---------------------------------------------------------------------

class BenchHealth : public Component {
public:
    float hp = 100.0f;
    float maxHp = 100.0f;
    int armor = 0;
    int64_t hits = 0;
    void ApplyDamage(float amount) {
        hp -= amount;
        ++hits;
    }
    static void Reflect(TypeBuilder<BenchHealth>& t) {
        t.Field("maxHp", &BenchHealth::maxHp).Field("armor", &BenchHealth::armor);
        t.Method("ApplyDamage", &BenchHealth::ApplyDamage).Method("ApplyDamageWithFalloff", &BenchHealth::ApplyDamage);
    }
};

class BenchShield : public Component {
public:
    float absorbed = 0.0f;
    int64_t hits = 0;
    void ApplyDamage(float amount) {
        absorbed += amount;
        ++hits;
    }
    static void Reflect(TypeBuilder<BenchShield>& t) {
        t.Method("ApplyDamage", &BenchShield::ApplyDamage).Method("ApplyDamageWithFalloff", &BenchShield::ApplyDamage);
    }
};

class BenchLabel : public Component {
public:
    std::string text;
    glm::vec3 offset{0.0f};
    void Update() override { benchmark::DoNotOptimize(offset); }
    static void Reflect(TypeBuilder<BenchLabel>& t) { t.Field("text", &BenchLabel::text).Field("offset", &BenchLabel::offset); }
};

class BenchFiller1 : public Component {};
class BenchFiller2 : public Component {};
class BenchFiller3 : public Component {};

void RegisterBenchTypes() {
    TypeRegistry::Get().Register<BenchHealth>("BenchHealth");
    TypeRegistry::Get().Register<BenchShield>("BenchShield");
    TypeRegistry::Get().Register<BenchLabel>("BenchLabel");
}

// Five components, two of which receive ApplyDamage (not the first one).
template <class Send>
void RunSendMessage(benchmark::State& state, Send send) {
    RegisterBenchTypes();
    Engine engine;
    GameObject* target = GameObject::Create("Target");
    target->AddComponent<BenchFiller1>();
    auto* health = target->AddComponent<BenchHealth>();
    target->AddComponent<BenchFiller2>();
    auto* shield = target->AddComponent<BenchShield>();
    target->AddComponent<BenchFiller3>();
    engine.Frame(0.0);
    const uint64_t allocsBefore = Allocations();
    for (auto _ : state) send(*target);
    const uint64_t allocs = Allocations() - allocsBefore;
    if (health->hits != state.iterations() || shield->hits != state.iterations())
        state.SkipWithError("the message did not reach both receivers once per call");
    AllocsPerIteration(state, "allocs_per_call", allocs);
}

void BM_SendMessage(benchmark::State& state) {
    RunSendMessage(state, [](GameObject& o) { o.SendMessage("ApplyDamage", 1.0f); });
}
BENCHMARK(BM_SendMessage);

// A name too long for the short-string buffer: looking it up costs an allocation.
void BM_SendMessageLongName(benchmark::State& state) {
    RunSendMessage(state, [](GameObject& o) { o.SendMessage("ApplyDamageWithFalloff", 1.0f); });
}
BENCHMARK(BM_SendMessageLongName);

// With the name interned once up front, as a caller that sends often would.
void BM_SendMessageInterned(benchmark::State& state) {
    const NameId applyDamage = InternName("ApplyDamage");
    RunSendMessage(state, [applyDamage](GameObject& o) { o.SendMessage(applyDamage, 1.0f); });
}
BENCHMARK(BM_SendMessageInterned);

// ---- tags ---------------------------------------------------------------------------

struct TaggedScene {
    Engine engine;
    TaggedScene() {
        for (int i = 0; i < kTaggedObjects; ++i) {
            GameObject* o = GameObject::Create("Thing");
            if (i % kEnemyEvery == kEnemyEvery - 1) o->SetTag("Enemy");  // the first enemy is not the first object
        }
        engine.Frame(0.0);
    }
};

void BM_FindWithTag(benchmark::State& state) {
    TaggedScene scene;
    for (auto _ : state) {
        GameObject* found = GameObject::FindWithTag("Enemy");
        benchmark::DoNotOptimize(found);
        if (!found) state.SkipWithError("no enemy found");
    }
}
BENCHMARK(BM_FindWithTag);

void BM_FindGameObjectsWithTag(benchmark::State& state) {
    TaggedScene scene;
    const uint64_t allocsBefore = Allocations();
    for (auto _ : state) {
        std::vector<GameObject*> found = GameObject::FindGameObjectsWithTag("Enemy");
        benchmark::DoNotOptimize(found.data());
        if (found.size() != kTaggedObjects / kEnemyEvery) state.SkipWithError("wrong number of enemies found");
    }
    AllocsPerIteration(state, "allocs_per_call", Allocations() - allocsBefore);
}
BENCHMARK(BM_FindGameObjectsWithTag);

// The same search into a vector the caller keeps, which needs no allocation.
void BM_FindAllWithTagReused(benchmark::State& state) {
    TaggedScene scene;
    std::vector<GameObject*> found;
    found.reserve(kTaggedObjects / kEnemyEvery);
    const uint64_t allocsBefore = Allocations();
    for (auto _ : state) {
        found.clear();
        scene.engine.FindAllWithTag("Enemy", found);
        benchmark::DoNotOptimize(found.data());
    }
    AllocsPerIteration(state, "allocs_per_call", Allocations() - allocsBefore);
    if (found.size() != kTaggedObjects / kEnemyEvery) state.SkipWithError("wrong number of enemies found");
}
BENCHMARK(BM_FindAllWithTagReused);

// ---- templates ----------------------------------------------------------------------

// A content folder made for this run, holding resources/Big.json: one root with
// 999 children, each with two registered components and a few fields.
class BigContent {
public:
    BigContent() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fps_bench_XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary content folder");
        dir_ = pattern;
        std::filesystem::create_directories(dir_ / "resources");
        nlohmann::json children = nlohmann::json::array();
        for (int i = 1; i < kTemplateObjects; ++i) children.push_back(Object(i));
        nlohmann::json root = Object(0);
        root["children"] = std::move(children);
        std::ofstream out(dir_ / "resources" / "Big.json");
        out << nlohmann::json{{"objects", nlohmann::json::array({root})}}.dump(1);
        if (!out) throw std::runtime_error("cannot write " + (dir_ / "resources" / "Big.json").string());
    }
    ~BigContent() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string dir() const { return dir_.string(); }

private:
    static nlohmann::json Object(int i) {
        float x = static_cast<float>(i % 40), z = static_cast<float>(i / 40);
        return {{"name", "Crate" + std::to_string(i)},
                {"tag", i % 10 == 0 ? "Enemy" : "Untagged"},
                {"transform", {{"position", {x, 0.5, z}}, {"rotation", {0, i % 360, 0}}}},
                {"components",
                 {{{"type", "BenchHealth"}, {"maxHp", 50 + i % 50}, {"armor", i % 3}},
                  {{"type", "BenchLabel"}, {"text", "crate number " + std::to_string(i)}, {"offset", {0, 1.5, 0}}}}}};
    }
    std::filesystem::path dir_;
};

// Made on first use, so a filtered run does not write it; removed at exit.
const BigContent& Content() {
    static BigContent content;
    return content;
}

size_t CountObjects(const GameObject& o) {
    size_t n = 1;
    for (const Transform* child : o.transform().children()) n += CountObjects(child->gameObject());
    return n;
}

// Time per Resources::Load + Instantiate of the 1,000-object template; destroying
// it (Destroy + Frame) is timed apart and reported as a counter.
void LoadTemplate1000(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    RegisterBenchTypes();
    EngineConfig config;
    config.contentDir = Content().dir();
    Engine engine(config);
    auto p0 = Clock::now();
    if (!Resources::Load("Big")) {
        state.SkipWithError("resources/Big.json was not found");
        return;
    }
    const double parse = std::chrono::duration<double>(Clock::now() - p0).count();
    const size_t baseline = engine.ObjectCount();
    double destroyTotal = 0.0;
    uint64_t instantiateAllocs = 0;
    for (auto _ : state) {
        const uint64_t a0 = Allocations();
        auto t0 = Clock::now();
        GameObject* root = Instantiate(Resources::Load("Big"));
        auto t1 = Clock::now();
        instantiateAllocs += Allocations() - a0;
        if (CountObjects(*root) != static_cast<size_t>(kTemplateObjects)) {
            state.SkipWithError("the instance does not have every object of the template");
            break;
        }
        auto t2 = Clock::now();
        engine.Destroy(root);
        engine.Frame(0.0);
        auto t3 = Clock::now();
        if (engine.ObjectCount() != baseline) {
            state.SkipWithError("destroying the instance left objects behind");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        destroyTotal += std::chrono::duration<double>(t3 - t2).count();
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["parse_ms"] = parse * 1e3;
    state.counters["destroy_ms"] = destroyTotal / n * 1e3;
    state.counters["per_object"] = benchmark::Counter(static_cast<double>(state.iterations() * kTemplateObjects),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    AllocsPerIteration(state, "allocs_per_instantiate", instantiateAllocs);
}

void BM_LoadTemplate1000(benchmark::State& state) {
    try {
        LoadTemplate1000(state);
    } catch (const std::exception& e) {  // the content folder or the template is broken
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_LoadTemplate1000)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- reporting ----------------------------------------------------------------------

// Shows results as usual and keeps each benchmark's time per iteration (the median
// of repetitions when there are any), so the engine can be compared with the plain
// loop at the end.
class RecordingReporter : public benchmark::BenchmarkReporter {
public:
    // The display reporter belongs to the benchmark library.
    explicit RecordingReporter(benchmark::BenchmarkReporter* display) : display_(display) {}
    bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        display_->ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations <= 0) continue;
            const double perIteration = r.real_accumulated_time / static_cast<double>(r.iterations);
            Times& t = times_[r.run_name.function_name];
            if (r.run_type == Run::RT_Iteration) {
                t.sum += perIteration;
                ++t.count;
            } else if (r.aggregate_name == "median" && r.aggregate_unit == benchmark::kTime) {
                t.median = perIteration;
            }
        }
    }
    void Finalize() override { display_->Finalize(); }

    // Seconds per iteration, or a negative value when the benchmark did not run.
    double Seconds(const std::string& name) const {
        auto it = times_.find(name);
        if (it == times_.end()) return -1.0;
        const Times& t = it->second;
        if (t.median >= 0.0) return t.median;
        return t.count ? t.sum / t.count : -1.0;
    }
    bool IsConsole() const { return dynamic_cast<benchmark::ConsoleReporter*>(display_) != nullptr; }

private:
    struct Times {
        double sum = 0.0;
        int count = 0;
        double median = -1.0;
    };
    benchmark::BenchmarkReporter* display_;
    std::map<std::string, Times> times_;
};

void PrintRatios(const RecordingReporter& results) {
    constexpr double kTarget = 1.5;
    struct Ratio {
        const char* engine;
        const char* baseline;
        bool targeted;  // the engine's frame against the plain loop has a target
    };
    static constexpr Ratio kRatios[] = {
        {"BM_UpdateDispatch", "BM_PlainVirtualLoop", true},
        {"BM_UpdatePhase", "BM_PlainVirtualLoop", true},
        {"BM_UpdateDispatch", "BM_ComponentVirtualLoop", false},
        {"BM_UpdateDispatchPacked", "BM_PlainVirtualLoop", false},
    };
    std::ostream& out = results.IsConsole() ? std::cout : std::cerr;
    for (const Ratio& r : kRatios) {
        const double engine = results.Seconds(r.engine), baseline = results.Seconds(r.baseline);
        if (engine <= 0.0 || baseline <= 0.0) continue;
        const double ratio = engine / baseline;
        char line[200];
        int n = std::snprintf(line, sizeof line, "%s / %s = %.2fx", r.engine, r.baseline, ratio);
        if (r.targeted && n > 0 && static_cast<size_t>(n) < sizeof line)
            std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " (target within %.1fx: %s)", kTarget,
                          ratio <= kTarget ? "met" : "NOT met");
        out << line << "\n";
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        RecordingReporter reporter(benchmark::CreateDefaultDisplayReporter());
        benchmark::RunSpecifiedBenchmarks(&reporter);
        PrintRatios(reporter);
    } catch (const std::exception& e) {
        std::cerr << "bench_engine: " << e.what() << "\n";
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
