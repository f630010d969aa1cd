/*
 * Runs an SDL window and its OpenGL context from creation to teardown and turns SDL events into
 * InputEvents. Open starts the SDL subsystems and tries one or two GL APIs through CreateWithApi,
 * which fills the window members only once a context has passed its version check. After that a
 * non-null window_ is what the other methods take as "open"; without it they do nothing or return
 * false or zero. PollEvents handles controller arrival and removal itself, since those change the
 * controller map, and leaves the rest to the stateless TranslateEvent. Close undoes whatever was
 * started and also serves as the cleanup of a failed Open.
 */
#include "engine/platform/DesktopWindow.h"

#include <algorithm>
#include <cstring>

#include <SDL.h>

#include "engine/render/GlHeaders.h"

namespace engine {

namespace {

const char* ApiName(GlApi api) { return api == GlApi::Gles3 ? "OpenGL ES 3.0" : "OpenGL 3.3 core"; }

// Changes only A to Z, so the result does not depend on the locale and the bytes of non-ASCII
// UTF-8 characters pass through untouched. Null gives an empty string.
std::string LowerAscii(const char* text) {
    std::string s = text != nullptr ? text : "";
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// SDL reports 1 left, 2 middle, 3 right, 4 and 5 the side buttons.
int MouseButtonIndex(uint8_t sdlButton) {
    // Right and middle trade places: SDL's 3 becomes 1, while its 2 stays 2. The -1 for other
    // buttons makes TranslateEvent drop the event.
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
    }
}

// The raw range is lopsided: 32767 gives exactly 1, but -32768 would give slightly less than -1,
// so the low end is clamped.
float AxisValue(int16_t raw) { return std::max(-1.0f, static_cast<float>(raw) / 32767.0f); }

} // namespace

DesktopWindow::~DesktopWindow() { Close(); }

bool DesktopWindow::Open(const WindowDesc& desc, std::string& error) {
    if (window_ != nullptr) {
        error = "the window is already open";
        return false;
    }
    // Checked before SDL is started, so this failure leaves nothing to undo.
    if (desc.width <= 0 || desc.height <= 0) {
        error = "window size " + std::to_string(desc.width) + "x" + std::to_string(desc.height) + " is not positive";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video could not start: ") + SDL_GetError();
        return false;
    }
    // Records that the subsystem was started, so that Close quits it exactly once and leaves alone
    // what never came up.
    videoInit_ = true;
    // Controllers are optional: without them the game still runs on keyboard and mouse.
    controllerInit_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;

    // Auto tries OpenGL ES first. Each failed attempt adds its reason, so the final error reads
    // like "OpenGL ES 3.0: reason; OpenGL 3.3 core: reason".
    std::vector<GlApi> attempts;
    if (desc.api == GlApi::Auto) attempts = {GlApi::Gles3, GlApi::Core33};
    else attempts = {desc.api};
    std::string failures;
    for (GlApi api : attempts) {
        std::string why;
        if (CreateWithApi(desc, api, why)) break;
        failures += std::string(failures.empty() ? "" : "; ") + ApiName(api) + ": " + why;
    }
    // CreateWithApi sets window_ only on success, so null here means every attempt failed. Close
    // then shuts down the subsystems started above, and Open can be called again.
    if (window_ == nullptr) {
        error = "could not create an OpenGL window (" + failures + ")";
        Close();
        return false;
    }
    SDL_GL_SetSwapInterval(desc.vsync ? 1 : 0);  // not every driver can change it; that is fine
    return true;
}

// Makes one attempt with one API. Every failure path destroys what it created and leaves the
// members alone, so the next attempt starts from nothing.
bool DesktopWindow::CreateWithApi(const WindowDesc& desc, GlApi api, std::string& error) {
    // GL attributes are global to SDL and would otherwise carry over from an earlier attempt. They
    // have to be set before the window is created, because the window's pixel format is chosen
    // from them.
    SDL_GL_ResetAttributes();
    if (api == GlApi::Gles3) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);  // planar shadows mask with it

    Uint32 flags = SDL_WINDOW_OPENGL;
    flags |= desc.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          desc.width, desc.height, flags);
    if (window == nullptr) {
        error = SDL_GetError();
        return false;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        error = SDL_GetError();
        SDL_DestroyWindow(window);
        return false;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        error = SDL_GetError();
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        return false;
    }
    // The driver may hand out something other than what was asked for.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // An ES context's version string starts with "OpenGL ES", while a desktop one starts with the
    // version number.
    const bool isEs = version != nullptr && std::strncmp(version, "OpenGL ES", 9) == 0;
    // Contexts older than 3.0 do not know these two queries and leave the zeros in place, which
    // then fail the check below.
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // A newer version of the right kind is accepted: ES 3.2 passes for Gles3 and desktop 4.6 for
    // Core33. Desktop 3.2 is refused, and so is a desktop context when ES was asked for.
    const bool wanted = version != nullptr && (api == GlApi::Gles3 ? isEs && major >= 3
                                                                   : !isEs && (major > 3 || (major == 3 && minor >= 3)));
    if (!wanted) {
        error = std::string("got ") + (version != nullptr ? version : "no usable context");
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        return false;
    }
    // Ownership passes to the object only here, after the last step that can fail.
    window_ = window;
    windowedSize_ = {desc.width, desc.height};
    context_ = context;
    gles_ = isEs;
    return true;
}

// Releases in reverse order of dependence: controllers before their subsystem, the context before
// its window, the window before video. Each handle and flag is reset, so a repeated call, such as
// the destructor's after an explicit Close, finds nothing left to do. No disconnect events are
// reported for the controllers closed here.
void DesktopWindow::Close() {
    for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
    controllers_.clear();
    if (relativeMouse_) SDL_SetRelativeMouseMode(SDL_FALSE);
    relativeMouse_ = false;
    if (context_ != nullptr) {
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
    }
    context_ = nullptr;
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (controllerInit_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    controllerInit_ = false;
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoInit_ = false;
    gles_ = false;
}

// The list is emptied even when the window is closed, so a caller never sees the previous call's
// events again.
void DesktopWindow::PollEvents(std::vector<InputEvent>& out) {
    out.clear();
    if (window_ == nullptr) return;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (hook_) hook_(event);
        switch (event.type) {
        // For an added device `which` is a device index, but for a removed one it is an instance
        // id; the two are not interchangeable.
        case SDL_CONTROLLERDEVICEADDED:
            OnControllerAdded(event.cdevice.which, out);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            OnControllerRemoved(event.cdevice.which, out);
            break;
        default: {
            InputEvent translated;
            if (TranslateEvent(event, translated)) out.push_back(std::move(translated));
        }
        }
    }
}

void DesktopWindow::OnControllerAdded(int deviceIndex, std::vector<InputEvent>& out) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) return;  // not a device SDL can map as a controller
    // The device index can shift as devices come and go. The instance id stays with this
    // connection and is what later axis, button and removal events carry, so it is the map key.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (controllers_.count(id) != 0) {  // already open (SDL may announce a device twice)
        // Opening a controller again only raises SDL's reference count, so this close gives back
        // the extra reference and the one in the map stays open.
        SDL_GameControllerClose(controller);
        return;
    }
    controllers_[id] = controller;
    InputEvent e;
    e.type = InputEventType::ControllerConnected;
    e.id = id;
    const char* name = SDL_GameControllerName(controller);
    e.name = name != nullptr ? name : "controller";
    out.push_back(std::move(e));
}

void DesktopWindow::OnControllerRemoved(int32_t instanceId, std::vector<InputEvent>& out) {
    auto it = controllers_.find(instanceId);
    // Devices that were never opened as controllers are ignored, so a disconnect is reported only
    // for an id whose connection was reported.
    if (it == controllers_.end()) return;
    SDL_GameControllerClose(it->second);
    controllers_.erase(it);
    InputEvent e;
    e.type = InputEventType::ControllerDisconnected;
    e.id = instanceId;
    out.push_back(std::move(e));
}

bool DesktopWindow::SetRelativeMouse(bool on) {
    if (window_ == nullptr) return false;
    if (SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) != 0) return false;
    // Updated only after SDL agrees, so a refused request keeps the previous state.
    relativeMouse_ = on;
    return true;
}

bool DesktopWindow::SetFullscreen(bool on) {
    if (window_ == nullptr) return false;
    // Remembered only when leaving windowed mode. A second request for fullscreen would otherwise
    // store the screen's size as the one to return to.
    if (on && !fullscreen()) windowedSize_ = Size();
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
    // Without a window manager X keeps the screen-sized window: give it its own size back.
    if (!on && windowedSize_.x > 0) SDL_SetWindowSize(window_, windowedSize_.x, windowedSize_.y);
    return true;
}

bool DesktopWindow::fullscreen() const {
    // The desktop flag contains the bit of ordinary fullscreen, so the whole mask is compared; a
    // plain non-zero test would match both modes.
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void DesktopWindow::SetTitle(const std::string& title) {
    if (window_ != nullptr) SDL_SetWindowTitle(window_, title.c_str());
}

glm::ivec2 DesktopWindow::Size() const {
    glm::ivec2 size(0);
    if (window_ != nullptr) SDL_GetWindowSize(window_, &size.x, &size.y);
    return size;
}

glm::ivec2 DesktopWindow::DrawableSize() const {
    glm::ivec2 size(0);
    if (window_ != nullptr) SDL_GL_GetDrawableSize(window_, &size.x, &size.y);
    return size;
}

void DesktopWindow::SwapBuffers() {
    if (window_ != nullptr) SDL_GL_SwapWindow(window_);
}

std::string DesktopWindow::KeyName(int32_t sdlKeycode) { return LowerAscii(SDL_GetKeyName(sdlKeycode)); }

bool DesktopWindow::TranslateEvent(const SDL_Event& event, InputEvent& out) {
    // Starts from a default event, so fields a case does not set hold their defaults. When the
    // result is false, out may be partly filled and should be ignored.
    out = InputEvent{};
    switch (event.type) {
    case SDL_QUIT:
        out.type = InputEventType::Quit;
        return true;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        // SDL sends this for any change of size, whether made by the user or by a call such as
        // SetFullscreen.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out.type = InputEventType::WindowResized;
            out.x = event.window.data1;
            out.y = event.window.data2;
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.type = InputEventType::FocusGained;
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out.type = InputEventType::FocusLost;
            return true;
        default:
            return false;
        }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out.type = event.type == SDL_KEYDOWN ? InputEventType::KeyDown : InputEventType::KeyUp;
        out.name = KeyName(event.key.keysym.sym);
        // A key whose keycode has no name falls back to the name of its physical position. With
        // neither, the event is dropped.
        if (out.name.empty()) out.name = LowerAscii(SDL_GetScancodeName(event.key.keysym.scancode));
        if (out.name.empty()) return false;
        out.repeat = event.key.repeat != 0;
        out.alt = (event.key.keysym.mod & KMOD_ALT) != 0;
        return true;
    case SDL_TEXTINPUT:
        out.type = InputEventType::TextInput;
        out.name = event.text.text;
        return !out.name.empty();
    case SDL_MOUSEMOTION:
        out.type = InputEventType::MouseMove;
        out.x = event.motion.x;
        out.y = event.motion.y;
        out.dx = static_cast<float>(event.motion.xrel);
        out.dy = static_cast<float>(event.motion.yrel);
        // SDL can also produce mouse events from touches. The mark lets a reader tell them from a
        // real mouse and not count a touch twice.
        out.fromTouch = event.motion.which == SDL_TOUCH_MOUSEID;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        out.type = event.type == SDL_MOUSEBUTTONDOWN ? InputEventType::MouseButtonDown : InputEventType::MouseButtonUp;
        out.button = MouseButtonIndex(event.button.button);
        if (out.button < 0) return false;
        out.x = event.button.x;
        out.y = event.button.y;
        out.fromTouch = event.button.which == SDL_TOUCH_MOUSEID;
        return true;
    case SDL_MOUSEWHEEL: {
        out.type = InputEventType::MouseWheel;
        // With flipped ("natural") scrolling SDL reports opposite signs; multiplying by -1 makes
        // the direction the same on either setting.
        const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        out.dx = event.wheel.preciseX * flip;
        out.dy = event.wheel.preciseY * flip;
        out.fromTouch = event.wheel.which == SDL_TOUCH_MOUSEID;
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        // Axes and buttons are reported by SDL's own names, and one without a name is dropped.
        const char* name = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(event.caxis.axis));
        if (name == nullptr) return false;
        out.type = InputEventType::ControllerAxis;
        out.id = event.caxis.which;
        out.name = name;
        out.value = AxisValue(event.caxis.value);
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const char* name =
            SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(event.cbutton.button));
        if (name == nullptr) return false;
        out.type = event.type == SDL_CONTROLLERBUTTONDOWN ? InputEventType::ControllerButtonDown
                                                          : InputEventType::ControllerButtonUp;
        out.id = event.cbutton.which;
        out.name = name;
        return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        out.type = event.type == SDL_FINGERDOWN   ? InputEventType::TouchDown
                   : event.type == SDL_FINGERUP   ? InputEventType::TouchUp
                                                  : InputEventType::TouchMove;
        out.id = event.tfinger.fingerId;
        // Finger positions and movements are fractions of the window, normally 0 to 1, not pixels:
        // the middle is (0.5, 0.5). dx and dy therefore have another scale here than for mouse
        // motion.
        out.fx = event.tfinger.x;
        out.fy = event.tfinger.y;
        out.dx = event.tfinger.dx;
        out.dy = event.tfinger.dy;
        return true;
    default:
        return false;
    }
}

} // namespace engine
