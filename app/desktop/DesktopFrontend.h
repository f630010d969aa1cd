#pragma once
// Runs the game in a desktop window: SDL window and renderer, sound output,
// device input through the rebindable input map, and screenshots.
//
// Per frame: poll the window, feed the events through the InputMapper (F11 and
// Alt+Enter toggle desktop fullscreen instead of reaching the game), apply
// the script actions that are due, step the engine (by the real time passed,
// at most 0.1 s; by a fixed 1/fps when a screenshot is asked for, so screenshot
// runs repeat exactly), point the listener along the camera, draw the scene,
// UI and GUI, write the screenshot on its frame and present. The run ends when
// the window closes, the game quits, --frames or --seconds are used up, or the
// screenshot is written (when no other limit is given).
#include <cstdint>
#include <string>
#include <vector>

#include "app/desktop/FrameBuilder.h"
#include "app/desktop/InputMapper.h"
#include "app/session/RunnerOptions.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/platform/DesktopWindow.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"

namespace engine {
class Engine;
}

namespace app {

class ScriptPlayer;
class ScriptRecorder;

class DesktopFrontend {
public:
    // `controls` maps the devices onto the game's named inputs (see LoadControls).
    DesktopFrontend(engine::Engine& engine, const RunnerOptions& options, InputMapper controls);
    // Shuts the engine down while the sound and the window still exist.
    ~DesktopFrontend();
    DesktopFrontend(const DesktopFrontend&) = delete;
    DesktopFrontend& operator=(const DesktopFrontend&) = delete;

    // Opens the window (fullscreen with --fullscreen) and the renderer and starts
    // the sound (without an output device the game runs silent, with one
    // warning). False with `error` set when there is no window, or the folder of
    // the screenshot does not exist (it is never created).
    bool Open(std::string& error);
    // Runs until the end of the run; returns the exit code (0 done, 1 failed
    // screenshot, 2 script error). Shuts the engine down. With a `recorder`, the
    // input of every frame (the devices' and the script's) and its real time are
    // written to it before the frame runs.
    int Run(ScriptPlayer& script, ScriptRecorder* recorder = nullptr);


    // Where the input map is read from in a content folder.
    static std::string InputMapPath(const std::string& contentDir);
    // The controls of a content folder: its input map, or the built-in controls
    // when it has none (`fromFile` says which). A bad map throws
    // engine::ContentError naming the file and the place in it.
    static InputMapper LoadControls(const std::string& contentDir, bool& fromFile);
    // True for the key presses that toggle fullscreen: F11, and Enter with Alt held.
    static bool TogglesFullscreen(const engine::InputEvent& event);

private:
    void Close();
    void SyncScreen();
    void SyncPointerLock();
    void ApplyQuality();
    void UpdateListener();
    void ToggleFullscreen();
    bool ScreenshotFolderExists(std::string& error) const;
    bool TakeScreenshot(glm::ivec2 size, std::string& error);

    engine::Engine& engine_;
    const RunnerOptions& options_;
    engine::DesktopWindow window_;
    engine::Renderer renderer_;
    engine::AudioMixer mixer_;
    engine::AudioDevice device_;
    InputMapper mapper_;
    FrameBuilder builder_;
    engine::RenderFrame frame_;
    std::vector<engine::InputEvent> events_;
    std::vector<uint8_t> pixels_;
    bool open_ = false;
    bool recording_ = false;
    bool warnedPointerLock_ = false;
    bool warnedFullscreen_ = false;
    int appliedQuality_ = -1;
    int appliedTextureLimit_ = -1;
};

} // namespace app
