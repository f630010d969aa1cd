/*
 * Connects the engine to a real window, renderer and sound device and drives it frame by frame.
 * Open brings these parts up, Run loops until something ends the run, and Close takes the parts
 * down; Run returns at once unless Open succeeded. Within a frame, window events and due script
 * actions become input first, then the engine steps, and only then is the resulting scene built
 * and drawn. Asking for a screenshot replaces measured time with a fixed step.
 */
#include "app/desktop/DesktopFrontend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/session/ScriptPlayer.h"
#include "app/session/ScriptRecorder.h"
#include "engine/core/Engine.h"
#include "engine/graphics/Camera.h"
#include "engine/runtime/Services.h"

namespace app {

using namespace engine;

DesktopFrontend::DesktopFrontend(Engine& engine, const RunnerOptions& options, InputMapper controls)
    : engine_(engine), options_(options), mapper_(std::move(controls)) {}

DesktopFrontend::~DesktopFrontend() { Close(); }

std::string DesktopFrontend::InputMapPath(const std::string& contentDir) { return contentDir + "/data/input_map.json"; }

InputMapper DesktopFrontend::LoadControls(const std::string& contentDir, bool& fromFile) {
    const std::string mapFile = InputMapPath(contentDir);
    std::error_code ec;
    // With the error code overload a path that cannot be examined does not throw; it counts as no
    // file and gives the built-in controls.
    fromFile = std::filesystem::is_regular_file(mapFile, ec);
    return fromFile ? InputMapper::Load(mapFile) : InputMapper();
}

bool DesktopFrontend::TogglesFullscreen(const InputEvent& e) {
    // Key repeats are ignored, so holding F11 down toggles once.
    if (e.type != InputEventType::KeyDown || e.repeat) return false;
    return e.name == "f11" || (e.alt && (e.name == "return" || e.name == "keypad enter"));
}

bool DesktopFrontend::Open(std::string& error) {
    Services& services = engine_.services();
    const std::string contentDir = services.content.dir();
    // Checked before the window opens, so a bad folder fails at once instead of when the
    // screenshot frame is reached.
    if (options_.screenshotFrame && !ScreenshotFolderExists(error)) return false;

    WindowDesc desc;
    desc.title = "fps";
    desc.width = options_.width;
    desc.height = options_.height;
    desc.vsync = !options_.screenshotFrame;  // a screenshot run goes as fast as it can
    desc.fullscreen = options_.fullscreen;
    if (!window_.Open(desc, error)) {
        error = "cannot open the game window: " + error + " (without a display, run with --headless)";
        return false;
    }
    renderer_.SetWarningHandler([](const std::string& message) { std::cerr << "fps: " << message << "\n"; });
    if (!contentDir.empty()) renderer_.SetSpriteDirectory(contentDir + "/sprites");
    if (!renderer_.Init(error)) {
        error = "cannot start the renderer: " + error;
        window_.Close();
        return false;
    }
    // The hook captures this object and its renderer, so Close removes it before closing the
    // window.
    window_.SetEventHook([this](const SDL_Event& e) { renderer_.ProcessSdlEvent(e); });

    std::string soundError;
    if (device_.Open(mixer_, soundError)) {
        services.audio.SetMixer(&mixer_);
    } else {
        // A mixer nobody pulls from would keep every voice playing forever, so
        // without a device the game runs as it does headless.
        std::cerr << "fps: no sound, playing silent: " << soundError << "\n";
    }

    open_ = true;
    SyncScreen();
    return true;
}

// Run calls this at its end and the destructor calls it again, so each step has to bear a second
// call. The order matters: the mixer is detached from the audio service before the device closes,
// and the renderer shuts down while its window is still open.
void DesktopFrontend::Close() {
    engine_.Shutdown();
    if (engine_.services().audio.mixer() == &mixer_) engine_.services().audio.SetMixer(nullptr);
    device_.Close();
    if (renderer_.initialized()) renderer_.Shutdown();
    window_.SetEventHook(nullptr);
    window_.Close();
    open_ = false;
}

void DesktopFrontend::SyncScreen() {
    const glm::ivec2 window = window_.Size();
    const glm::ivec2 drawable = window_.DrawableSize();
    EngineConfig& config = engine_.services().config;
    // When either side of the drawable is 0 the config keeps its last size, so the game is not
    // handed an empty screen.
    if (drawable.x > 0 && drawable.y > 0) {
        config.screenWidth = drawable.x;
        config.screenHeight = drawable.y;
    }
    mapper_.SetViewport(window, drawable);
}

void DesktopFrontend::SyncPointerLock() {
    const bool wanted = mapper_.pointerLocked();
    if (wanted == window_.relativeMouse()) return;
    if (!window_.SetRelativeMouse(wanted)) {
        // The mapper takes over the state the window is really in. Wanted and actual then agree,
        // and the failed switch is not tried again on each frame.
        mapper_.SetPointerLocked(window_.relativeMouse());
        if (!warnedPointerLock_) std::cerr << "fps: the pointer cannot be locked on this display\n";
        warnedPointerLock_ = true;
    }
}

void DesktopFrontend::ApplyQuality() {
    const AppState& app = engine_.services().app;
    // The raw level is remembered, not the clamped one. A level of 99 is therefore applied once,
    // as the highest preset, and does not look like a change on the next frame.
    if (app.qualityLevel != appliedQuality_) {
        appliedQuality_ = app.qualityLevel;
        const int preset = std::clamp(app.qualityLevel, 0, Renderer::QualityPresetCount() - 1);
        renderer_.SetQuality(preset);
    }
    if (app.masterTextureLimit != appliedTextureLimit_) {
        appliedTextureLimit_ = app.masterTextureLimit;
        renderer_.SetTextureLimit(std::clamp(app.masterTextureLimit, 0, Renderer::kMaxTextureLimit));
    }
}

void DesktopFrontend::UpdateListener() {
    if (engine_.services().audio.mixer() != &mixer_) return;
    if (const Camera* camera = FrameBuilder::ViewCamera(engine_.services().graphics)) {
        const Transform& t = camera->transform();
        mixer_.SetListener(t.position(), t.forward(), t.up());
    }
}

void DesktopFrontend::ToggleFullscreen() {
    if (window_.SetFullscreen(!window_.fullscreen())) return;
    if (!warnedFullscreen_) std::cerr << "fps: this display cannot switch the window to fullscreen\n";
    warnedFullscreen_ = true;
}

bool DesktopFrontend::ScreenshotFolderExists(std::string& error) const {
    // A mistyped folder fails the run rather than being created.
    const std::filesystem::path folder = std::filesystem::path(options_.screenshotPath).parent_path();
    std::error_code ec;
    // A bare file name such as shot.png has an empty parent path, which means the working
    // directory.
    if (folder.empty() || std::filesystem::is_directory(folder, ec)) return true;
    const bool exists = std::filesystem::exists(folder, ec);
    error = "cannot write the screenshot " + options_.screenshotPath + ": " + folder.string() +
            (exists ? " is not a folder" : " does not exist");
    return false;
}

bool DesktopFrontend::TakeScreenshot(glm::ivec2 size, std::string& error) {
    // The folder may have gone since Open looked at it.
    if (!ScreenshotFolderExists(error)) return false;
    if (!renderer_.ReadPixels(size.x, size.y, pixels_)) {
        error = "cannot read the picture back for the screenshot";
        return false;
    }
    if (!Renderer::WritePng(options_.screenshotPath, size.x, size.y, pixels_, error)) {
        error = "cannot write the screenshot " + options_.screenshotPath + ": " + error;
        return false;
    }
    // Left out of a recorded run's trace: its headless replay takes no screenshot.
    if (!recording_) engine_.services().trace.Event("screenshot", {{"file", options_.screenshotPath}});
    return true;
}

int DesktopFrontend::Run(ScriptPlayer& script, ScriptRecorder* recorder) {
    if (!open_) return 1;
    recording_ = recorder != nullptr;
    using Clock = std::chrono::steady_clock;
    Services& services = engine_.services();
    const bool fixedStep = options_.screenshotFrame.has_value();
    const double step = 1.0 / options_.fps;
    int64_t frameLimit = options_.frames ? *options_.frames : -1;
    // With a fixed step, seconds turn into a frame count and take precedence over a given number
    // of frames: 2.5 s at 60 fps is 150 frames. Subtracting 1e-9 absorbs rounding, as 0.55 * 100
    // gives 55.00000000000001 in double, which ceil alone would make 56.
    if (fixedStep && options_.seconds)
        frameLimit = static_cast<int64_t>(std::ceil(*options_.seconds * options_.fps - 1e-9));
    const bool stopAfterScreenshot = fixedStep && !options_.frames && !options_.seconds;

    int code = 0;
    bool screenshotDone = false;
    bool first = true;
    Clock::time_point last = Clock::now();
    while (true) {
        // Tested before any input or step, so a limit of 0 runs no frame.
        if (frameLimit >= 0 && engine_.time().frameCount >= frameLimit) break;
        if (!fixedStep && options_.seconds && engine_.time().realtimeSinceStartup + 1e-9 >= *options_.seconds) break;

        bool quit = false;
        window_.PollEvents(events_);
        // Comes before the events are mapped, because the mapper converts mouse positions with
        // these sizes.
        SyncScreen();
        // Recording begins before BeginFrame, since clearing the last frame's wheel and mouse
        // motion also changes the input.
        if (recorder) recorder->BeginInput(services.input, engine_.time().realtimeSinceStartup);
        mapper_.BeginFrame(services.input);
        for (const InputEvent& e : events_) {
            if (e.type == InputEventType::Quit) quit = true;
            else if (TogglesFullscreen(e)) ToggleFullscreen();
            else mapper_.Handle(e, services.input);
        }
        SyncPointerLock();
        if (quit) break;
        std::string error;
        if (!script.RunDue(engine_, quit, error)) {
            std::cerr << "fps: " << error << "\n";
            code = 2;
            break;
        }
        if (quit) break;

        double dt = step;
        const Clock::time_point now = Clock::now();
        // The first frame has no earlier one to measure from and uses 1/fps. A stall of 3 s counts
        // as 0.1 s, so the game does not leap ahead.
        if (!fixedStep && !first) dt = std::min(std::chrono::duration<double>(now - last).count(), 0.1);
        last = now;
        first = false;
        // A step given by the script overrides both the measured and the fixed one, and it is this
        // final value that gets recorded.
        if (const std::optional<double> scripted = script.TakeStep()) dt = *scripted;
        if (recorder) {
            recorder->EndInput();
            recorder->Screen(services.config.screenWidth, services.config.screenHeight);
            recorder->Frame(dt);
        }
        engine_.Frame(dt);

        // Follows the engine step, so a quality change made by the game already applies to the
        // picture of the same frame.
        ApplyQuality();
        UpdateListener();
        const glm::ivec2 size = window_.DrawableSize();
        if (size.x > 0 && size.y > 0) {
            builder_.Build(services.graphics, services.ui, services.gui, size, frame_);
            renderer_.Draw(frame_, size.x, size.y);
            if (fixedStep && engine_.time().frameCount == *options_.screenshotFrame) {
                if (!TakeScreenshot(size, error)) {
                    std::cerr << "fps: " << error << "\n";
                    code = 1;
                    break;
                }
                screenshotDone = true;
            }
        }
        window_.SwapBuffers();
        if (services.app.quitRequested) break;
        if (screenshotDone && stopAfterScreenshot) break;
    }
    // A run can end before its screenshot, for example with 50 frames and a screenshot at frame
    // 100. That counts as a failure even though nothing else went wrong.
    if (code == 0 && fixedStep && !screenshotDone) {
        std::cerr << "fps: the run ended at frame " << engine_.time().frameCount << ", before frame "
                  << *options_.screenshotFrame << " of the screenshot\n";
        code = 1;
    }
    // Each break out of the loop leads here, so the recording is finished after a script or
    // screenshot error too.
    if (recorder) recorder->Finish();
    std::fflush(stdout);
    Close();
    return code;
}

} // namespace app
