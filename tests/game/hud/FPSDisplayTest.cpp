/*
 * Drives an on-screen frame counter with chosen frame times and reads the label it draws from the
 * GUI's command list. Spawn adds a counter, Frame runs it, and Label fetches what was drawn. The
 * tests cover the smoothing, the text and style, the rule that one counter survives, and, in
 * address sanitizer builds, that a steady frame makes no heap allocation.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/gui/GUI.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/hud/FPSDisplay.h"

#if defined(__SANITIZE_ADDRESS__)
#define HUD_ALLOC_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Nested in its own condition, because a preprocessor without __has_feature could not parse the
// call on one line with the defined check.
#define HUD_ALLOC_HOOKS 1
#endif
#endif

namespace {

struct FPSDisplayTest : ::testing::Test {
    FPSDisplayTest() {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        game::RegisterGameTypes();
    }
    game::FPSDisplay* Spawn() {
        return engine::GameObject::Create("FPS")->AddComponent<game::FPSDisplay>();
    }
    // Gives the first label among the drawn commands, or null if there is none. Ask again after a
    // frame instead of keeping the pointer, which leads into the GUI's list.
    const engine::GuiCommand* Label() {
        for (const engine::GuiCommand& c : engine.services().gui.Commands())
            if (c.kind == engine::GuiCommand::Kind::Label) return &c;
        return nullptr;
    }
    engine::Engine engine{engine::EngineConfig{}};
};

TEST_F(FPSDisplayTest, DrawsTheSmoothedFrameTimeInTheTopLeftCorner) {
    game::FPSDisplay* counter = Spawn();
    for (int i = 0; i < 400; ++i) engine.Frame(0.02);  // converges on 20 ms
    const engine::GuiCommand* label = Label();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "20.0 ms (50 fps)");
    EXPECT_EQ(counter->text(), label->text);
    // 1280 x 720: a strip of 2 % of the height, the same number as the font size.
    EXPECT_EQ(label->rect, (engine::Rect{0, 0, 1280, 14}));
    // 2 % of 720 is 14.4, cut to 14.
    EXPECT_EQ(label->style.fontSize, 14);
    EXPECT_EQ(label->style.alignment, engine::TextAnchor::UpperLeft);
    EXPECT_EQ(label->style.textColor, (engine::Color{0, 0, 0.5f, 1}));
    // The shared GUI style is left as it was for everyone else.
    EXPECT_EQ(engine::GUI::skin().fontSize, engine::GuiStyle{}.fontSize);
}

TEST_F(FPSDisplayTest, SmoothsOneTenthOfEachFrameTimeIntoTheAverage) {
    Spawn();
    engine.Frame(0.1);  // 0 + (0.1 - 0) * 0.1 = 10 ms
    ASSERT_NE(Label(), nullptr);
    EXPECT_EQ(Label()->text, "10.0 ms (100 fps)");
    engine.Frame(0.1);  // 0.01 + 0.09 * 0.1 = 19 ms, 52.6 fps
    EXPECT_EQ(Label()->text, "19.0 ms (53 fps)");
}

TEST_F(FPSDisplayTest, ASecondCounterFromALaterSceneRemovesItselfAndTheFirstKeepsDrawing) {
    game::FPSDisplay* first = Spawn();
    engine.Frame(1.0 / 60);
    game::FPSDisplay* second = Spawn();
    // A handle can be tested after its object is gone, which a plain pointer cannot.
    engine::Handle<game::FPSDisplay> secondHandle(second);
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(secondHandle);
    EXPECT_EQ(game::FPSDisplay::_instance.get().get(), first);
    int labels = 0;
    for (const engine::GuiCommand& c : engine.services().gui.Commands())
        labels += c.kind == engine::GuiCommand::Kind::Label;
    EXPECT_EQ(labels, 1);
}

#ifdef HUD_ALLOC_HOOKS
// Kept per thread, so allocations made by other threads do not count.
thread_local bool t_counting = false;
thread_local size_t t_allocations = 0;
// Runs inside the allocation itself, so it does no more than add to a counter; allocating here
// would call it again.
void OnMalloc(const volatile void*, size_t) {
    if (t_counting) ++t_allocations;
}
void OnFree(const volatile void*) {}
}  // namespace
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
namespace {

TEST_F(FPSDisplayTest, ASteadyFrameAllocatesNothing) {
    // Static, so the hooks go in once per process even if the test is repeated. The call returns 0
    // on failure.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    ASSERT_TRUE(installed);
    Spawn();
    // A second of warm-up lets buffers reach their size before counting starts.
    for (int i = 0; i < 60; ++i) engine.Frame(1.0 / 60);
    t_allocations = 0;
    t_counting = true;
    // Frame times vary from 16.7 to 22.7 ms, so the text keeps changing and has to be formatted
    // anew.
    for (int i = 0; i < 100; ++i) engine.Frame(1.0 / 60 + (i % 7) * 0.001);
    // Off before the check, since the test framework may allocate.
    t_counting = false;
    EXPECT_EQ(t_allocations, 0u);
}
#endif

} // namespace
