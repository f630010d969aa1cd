// A steady frame must not touch the heap: counts every allocation made on the test's
// thread while a scene with updates, fixed steps, routines, delayed calls and a GUI
// runs 100 frames.
//
// Counting is scoped by a thread-local flag, so other tests never notice it. Under
// AddressSanitizer the sanitizer's own allocator reports each malloc and operator new
// through its hook; otherwise operator new is replaced here, forwarding to malloc.
// Run with FPS_ALLOC_TRACE=1 (sanitizer builds) to print the stack of every counted
// allocation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/gui/GUI.h"
#include "engine/registry/TypeRegistry.h"
#include "engine/runtime/Services.h"
#include "engine/time/Time.h"

#if defined(__SANITIZE_ADDRESS__)
#define FPS_ALLOC_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FPS_ALLOC_HOOKS 1
#endif
#endif

namespace {
thread_local bool t_counting = false;
thread_local size_t t_allocations = 0;
bool g_traceAllocations = false;
} // namespace

#ifdef FPS_ALLOC_HOOKS
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" void __sanitizer_print_stack_trace();

namespace {
void OnMalloc(const volatile void*, size_t) {
    if (!t_counting) return;
    ++t_allocations;
    if (g_traceAllocations) {
        t_counting = false;  // printing may allocate
        __sanitizer_print_stack_trace();
        t_counting = true;
    }
}
void OnFree(const volatile void*) {}

bool InstallCounter() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    return installed;
}
} // namespace
#else
namespace {
void Count() {
    if (t_counting) ++t_allocations;
}
void* Checked(void* p) {
    if (!p) throw std::bad_alloc();
    return p;
}
void* Aligned(std::size_t size, std::align_val_t align) {
    auto a = static_cast<std::size_t>(align);
    return std::aligned_alloc(a, size ? (size + a - 1) / a * a : a);
}
bool InstallCounter() { return true; }
} // namespace

void* operator new(std::size_t size) { return Count(), Checked(std::malloc(size ? size : 1)); }
void* operator new[](std::size_t size) { return Count(), Checked(std::malloc(size ? size : 1)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Count(), std::malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Count(), std::malloc(size ? size : 1); }
void* operator new(std::size_t size, std::align_val_t a) { return Count(), Checked(Aligned(size, a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return Count(), Checked(Aligned(size, a)); }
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
#endif

using namespace engine;

namespace {

// Counts allocations on this thread between construction and Stop().
class AllocationCount {
public:
    AllocationCount() {
        t_allocations = 0;
        t_counting = true;
    }
    ~AllocationCount() { t_counting = false; }
    size_t Stop() {
        t_counting = false;
        return t_allocations;
    }
};

class Walker : public Component {
public:
    int updates = 0, lates = 0, fixeds = 0;
    void Update() override {
        ++updates;
        transform().SetLocalPosition(transform().localPosition() + glm::vec3(Time::deltaTime(), 0.0f, 0.0f));
    }
    void LateUpdate() override {
        ++lates;
        transform().SetLocalRotation(glm::angleAxis(static_cast<float>(Time::time()), glm::vec3(0, 1, 0)));
    }
    void FixedUpdate() override { ++fixeds; }
};

class Blinker : public Component {
public:
    int frames = 0, timed = 0, ticks = 0;
    void Tick() { ++ticks; }
    Routine EveryFrame() {
        while (true) {
            co_await NextFrame{};
            ++frames;
        }
    }
    Routine Every50ms() {
        while (true) {
            co_await WaitForSeconds(0.05f);
            ++timed;
        }
    }
    static void Reflect(TypeBuilder<Blinker>& t) { t.Method("Tick", &Blinker::Tick); }
};

class Hud : public Component {
public:
    int passes = 0;
    void OnGUI() override {
        ++passes;
        GUI::Label(Rect{10, 10, 300, 20}, "Health: a hundred out of a hundred");  // beyond the short-string buffer
        GUI::Button(Rect{10, 40, 120, 30}, "Resume the game now");
    }
};

void* volatile g_sink = nullptr;  // keeps the probe allocations from being optimised away

TEST(FrameAllocationTest, CounterSeesAllocationsOnlyWhileCounting) {
    ASSERT_TRUE(InstallCounter()) << "the allocation hook could not be installed";
    AllocationCount count;
    g_sink = ::operator new(48);
    const size_t seen = count.Stop();
    ::operator delete(g_sink);
    g_sink = ::operator new(48);  // not counted
    ::operator delete(g_sink);
    EXPECT_EQ(seen, 1u);
    EXPECT_EQ(t_allocations, 1u);
}

TEST(FrameAllocationTest, SteadyFramesDoNotAllocate) {
    ASSERT_TRUE(InstallCounter());
    TypeRegistry::Get().Register<Blinker>("Blinker");
    Engine engine;
    std::vector<Walker*> walkers;
    for (int i = 0; i < 20; ++i) walkers.push_back(GameObject::Create("Walker")->AddComponent<Walker>());
    auto* blinker = GameObject::Create("Blinker")->AddComponent<Blinker>();
    blinker->StartCoroutine(blinker->EveryFrame());
    blinker->StartCoroutine(blinker->Every50ms());
    blinker->InvokeRepeating("Tick", 0.0f, 0.1f);
    auto* hud = GameObject::Create("Hud")->AddComponent<Hud>();
    engine.services().gui.SetNotice("Progress cannot be saved: the save file is locked by another program");

    constexpr double kDt = 1.0 / 60.0;
    for (int i = 0; i < 10; ++i) engine.Frame(kDt);  // Start runs, lists and GUI buffers reach their size

    const int updates = walkers[0]->updates, lates = walkers[0]->lates, fixeds = walkers[0]->fixeds;
    const int frames = blinker->frames, timed = blinker->timed, ticks = blinker->ticks, passes = hud->passes;
    g_traceAllocations = std::getenv("FPS_ALLOC_TRACE") != nullptr;
    AllocationCount count;
    for (int i = 0; i < 100; ++i) engine.Frame(kDt);
    const size_t allocations = count.Stop();
    g_traceAllocations = false;

    EXPECT_EQ(allocations, 0u) << "heap allocations in 100 steady frames (FPS_ALLOC_TRACE=1 prints where)";
    // Every part of the frame really ran while counting.
    EXPECT_EQ(walkers[0]->updates - updates, 100);
    EXPECT_EQ(walkers[0]->lates - lates, 100);
    EXPECT_GE(walkers[0]->fixeds - fixeds, 80);  // 100 frames of 1/60 s hold 83 steps of 0.02 s
    EXPECT_EQ(blinker->frames - frames, 100);
    EXPECT_GE(blinker->timed - timed, 25);  // a 0.05 s wait ends every third or fourth frame
    EXPECT_GE(blinker->ticks - ticks, 15);
    EXPECT_EQ(hud->passes - passes, 100);
    EXPECT_EQ(engine.services().gui.Commands().size(), 3u);  // the Hud's two and the notice
}

} // namespace
