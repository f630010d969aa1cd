// The desktop's own keys: F11 and Alt+Enter toggle fullscreen, from the SDL
// key event through the window's translation to the frontend's decision.
#include <gtest/gtest.h>

#include <SDL.h>

#include "app/desktop/DesktopFrontend.h"
#include "engine/platform/DesktopWindow.h"

using app::DesktopFrontend;
using engine::DesktopWindow;
using engine::InputEvent;

namespace {

// Hand-built SDL key events go through the static TranslateEvent and then TogglesFullscreen, so no
// window is created here. Key fills in the event, and the table in the test pairs each one with
// the expected decision.
SDL_Event Key(SDL_Keycode key, Uint16 mod, bool down = true, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    // The scancode is derived from the keycode, so both fields name the same key whichever one the
    // translation reads.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

} // namespace

TEST(DesktopFrontend, F11AndAltEnterToggleFullscreen) {
    struct Case {
        const char* name;
        SDL_Event event;
        bool toggles;
    };
    // Each false row is one change away from a toggling row: Alt missing or swapped for Ctrl,
    // another key, a release, or a repeat. Holding F11 must therefore toggle once, not on every
    // repeat.
    const Case cases[] = {
        {"F11", Key(SDLK_F11, KMOD_NONE), true},
        {"F11 with Alt", Key(SDLK_F11, KMOD_LALT), true},
        {"left Alt+Enter", Key(SDLK_RETURN, KMOD_LALT), true},
        {"right Alt+Enter", Key(SDLK_RETURN, KMOD_RALT), true},
        {"Alt+keypad Enter", Key(SDLK_KP_ENTER, KMOD_LALT), true},
        {"Enter alone confirms", Key(SDLK_RETURN, KMOD_NONE), false},
        {"Ctrl+Enter", Key(SDLK_RETURN, KMOD_LCTRL), false},
        {"Alt+another key", Key(SDLK_a, KMOD_LALT), false},
        {"F11 released", Key(SDLK_F11, KMOD_NONE, false), false},
        {"F11 held down repeating", Key(SDLK_F11, KMOD_NONE, true, true), false},
        {"Alt+Enter repeating", Key(SDLK_RETURN, KMOD_LALT, true, true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputEvent translated;
        // Translation must succeed for the false rows too, so that a false comes from the
        // frontend's decision and not from a dropped event.
        ASSERT_TRUE(DesktopWindow::TranslateEvent(c.event, translated));
        EXPECT_EQ(DesktopFrontend::TogglesFullscreen(translated), c.toggles) << translated.name;
    }
}
