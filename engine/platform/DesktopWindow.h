#pragma once
// The game's desktop window: SDL2 with an OpenGL context (OpenGL ES 3.0
// preferred, desktop OpenGL 3.3 core as the fallback), input events turned
// into plain InputEvents, and game controllers opened as they connect.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/platform/InputEvent.h"

union SDL_Event;
struct SDL_Window;
struct _SDL_GameController;

namespace engine {

enum class GlApi : uint8_t {
    Auto,    // OpenGL ES 3.0, else desktop OpenGL 3.3 core
    Gles3,
    Core33,
};

struct WindowDesc {
    std::string title = "FPS";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool vsync = true;
    bool hidden = false;
    bool fullscreen = false;  // borderless, at desktop resolution
    GlApi api = GlApi::Auto;
};

class DesktopWindow {
public:
    using EventHook = std::function<void(const SDL_Event&)>;

    DesktopWindow() = default;
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Creates the window and makes its GL context current.
    bool Open(const WindowDesc& desc, std::string& error);
    void Close();
    bool isOpen() const { return window_ != nullptr; }
    bool gles() const { return gles_; }

    // Replaces out with the events that arrived since the last call. Every raw
    // SDL event is also passed to the hook first (for the GUI).
    void PollEvents(std::vector<InputEvent>& out);
    void SetEventHook(EventHook hook) { hook_ = std::move(hook); }

    // Pointer lock for mouse look: hides the cursor and reports only motion.
    bool SetRelativeMouse(bool on);
    bool relativeMouse() const { return relativeMouse_; }
    // Desktop fullscreen (borderless, at the desktop's resolution) or back to
    // the window's own size.
    bool SetFullscreen(bool on);
    bool fullscreen() const;
    void SetTitle(const std::string& title);

    glm::ivec2 Size() const;          // in window coordinates
    glm::ivec2 DrawableSize() const;  // in framebuffer pixels
    void SwapBuffers();

    SDL_Window* sdlWindow() const { return window_; }
    void* glContext() const { return context_; }

    // Lowercase SDL key name for a keycode, e.g. "left shift"; "" if SDL has none.
    static std::string KeyName(int32_t sdlKeycode);
    // Translates the events that need no window state; false for events that
    // are not reported (or are handled by PollEvents itself).
    static bool TranslateEvent(const SDL_Event& event, InputEvent& out);

private:
    bool CreateWithApi(const WindowDesc& desc, GlApi api, std::string& error);
    void OnControllerAdded(int deviceIndex, std::vector<InputEvent>& out);
    void OnControllerRemoved(int32_t instanceId, std::vector<InputEvent>& out);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool gles_ = false;
    bool videoInit_ = false;
    bool controllerInit_ = false;
    bool relativeMouse_ = false;
    glm::ivec2 windowedSize_{0};  // the size to go back to from fullscreen
    EventHook hook_;
    std::unordered_map<int32_t, _SDL_GameController*> controllers_;
};

} // namespace engine
