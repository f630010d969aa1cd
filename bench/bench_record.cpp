// The cost of recording a window run: a frame of device input (mouse look, a key,
// a click) through the input map into the engine's input state, alone and with the
// recorder attached writing its lines and flushing them each frame, with heap
// allocations per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/desktop/InputMapper.h"
#include "app/session/ScriptRecorder.h"
#include "bench/MallocCounter.h"
#include "engine/input/InputState.h"

namespace {

using engine::InputEvent;
using engine::InputEventType;

// Two frames of input, so every press is let go again and the state repeats.
std::vector<std::vector<InputEvent>> Frames() {
    auto motion = [](int x, int y, float dx, float dy) {
        InputEvent e;
        e.type = InputEventType::MouseMove;
        e.x = x, e.y = y, e.dx = dx, e.dy = dy;
        return e;
    };
    auto key = [](const char* name, bool down) {
        InputEvent e;
        e.type = down ? InputEventType::KeyDown : InputEventType::KeyUp;
        e.name = name;
        return e;
    };
    auto click = [](bool down) {
        InputEvent e;
        e.type = down ? InputEventType::MouseButtonDown : InputEventType::MouseButtonUp;
        e.x = 300, e.y = 200;
        return e;
    };
    return {{motion(300, 200, 4, -2), motion(304, 198, 3, -1), key("w", true), click(true)},
            {motion(300, 200, -4, 2), motion(296, 202, -3, 1), key("w", false), click(false)}};
}

void Run(benchmark::State& state, app::ScriptRecorder* recorder) {
    app::InputMapper mapper;
    mapper.SetViewport({1280, 720}, {1280, 720});
    engine::InputState input;
    const std::vector<std::vector<InputEvent>> frames = Frames();
    double now = 0.0;
    size_t frame = 0;
    long mallocs = 0;
    for (auto _ : state) {
        const long before = bench_support::Mallocs();
        if (recorder) recorder->BeginInput(input, now);
        mapper.BeginFrame(input);
        for (const InputEvent& e : frames[frame % frames.size()]) mapper.Handle(e, input);
        if (recorder) {
            recorder->EndInput();
            recorder->Screen(1280, 720);
            recorder->Frame(1.0 / 60.0);
        }
        input.EndFrame();
        mallocs += bench_support::Mallocs() - before;
        now += 1.0 / 60.0;
        ++frame;
    }
    state.counters["mallocs_per_frame"] = static_cast<double>(mallocs) / static_cast<double>(state.iterations());
}

void BM_WindowInputFrame(benchmark::State& state) { Run(state, nullptr); }

void BM_WindowInputFrameRecorded(benchmark::State& state) {
    app::ScriptRecorder recorder;
    std::string error;
    if (!recorder.Open("/dev/null", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    recorder.Header({"benchmark"}, 1280, 720);
    Run(state, &recorder);
}

} // namespace

BENCHMARK(BM_WindowInputFrame);
BENCHMARK(BM_WindowInputFrameRecorded);
BENCHMARK_MAIN();
