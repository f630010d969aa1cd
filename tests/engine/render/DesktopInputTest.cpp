/*
 * Checks how SDL events become the engine's own input events. The events are built by hand and
 * passed to static functions of DesktopWindow, so translation is tested without opening a window.
 * One output event is reused for the whole sequence, while the SDL event is cleared before each
 * new kind. The last test uses a window object and expects an invalid size to be refused with a
 * reason, and polling to report nothing.
 */
#include "engine/platform/DesktopWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

using engine::DesktopWindow;
using engine::InputEvent;
using engine::InputEventType;

TEST(DesktopInput, KeyNamesAreLowercaseSdlNames) {
    // SDL's own names are capitalised, such as "Left Shift"; the case is folded but the space
    // stays.
    const std::pair<SDL_Keycode, const char*> cases[] = {
        {SDLK_w, "w"},           {SDLK_SPACE, "space"},   {SDLK_LSHIFT, "left shift"}, {SDLK_ESCAPE, "escape"},
        {SDLK_RETURN, "return"}, {SDLK_1, "1"},           {SDLK_F1, "f1"},             {SDLK_UP, "up"},
        {SDLK_LCTRL, "left ctrl"}, {SDLK_TAB, "tab"},
    };
    for (const auto& [key, name] : cases) EXPECT_EQ(DesktopWindow::KeyName(key), name);
}

TEST(DesktopInput, TranslatesSdlEventsIntoPlainEvents) {
    // Since this is reused, a field that the translation failed to write would still hold the
    // value of an earlier event.
    InputEvent out;
    SDL_Event e{};

    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_LSHIFT;
    e.key.repeat = 1;
    ASSERT_TRUE(DesktopWindow::TranslateEvent(e, out));
    EXPECT_EQ(out.type, InputEventType::KeyDown);
    EXPECT_EQ(out.name, "left shift");
    EXPECT_TRUE(out.repeat);

    // SDL numbers buttons 1 left, 2 middle, 3 right; ours are 0 left, 1 right, 2 middle.
    for (const auto& [sdl, ours] : {std::pair{SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2}}) {
        // SDL_Event is a union, so without clearing it bytes of the previous kind of event would
        // show through in fields not set here.
        e = SDL_Event{};
        e.type = SDL_MOUSEBUTTONUP;
        e.button.button = static_cast<Uint8>(sdl);
        e.button.x = 12;
        e.button.y = 34;
        ASSERT_TRUE(DesktopWindow::TranslateEvent(e, out));
        EXPECT_EQ(out.type, InputEventType::MouseButtonUp);
        EXPECT_EQ(out.button, ours);
        EXPECT_EQ(out.x, 12);
        EXPECT_EQ(out.y, 34);
    }

    e = SDL_Event{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100;
    e.motion.y = 50;
    e.motion.xrel = -3;
    e.motion.yrel = 7;
    ASSERT_TRUE(DesktopWindow::TranslateEvent(e, out));
    EXPECT_EQ(out.type, InputEventType::MouseMove);
    EXPECT_EQ(out.dx, -3.0f);
    EXPECT_EQ(out.dy, 7.0f);
    // SDL marks mouse events made from touches with SDL_TOUCH_MOUSEID in the which field; here
    // that field is 0, an ordinary mouse.
    EXPECT_FALSE(out.fromTouch);

    // Axis values span -1..1 (SDL's range is one step longer on the negative side).
    const std::pair<Sint16, float> axes[] = {{-32768, -1.0f}, {32767, 1.0f}, {0, 0.0f}, {16384, 0.5f}};
    for (const auto& [raw, value] : axes) {
        e = SDL_Event{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = 7;
        e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERLEFT;
        e.caxis.value = raw;
        ASSERT_TRUE(DesktopWindow::TranslateEvent(e, out));
        EXPECT_EQ(out.name, "lefttrigger");
        EXPECT_EQ(out.id, 7);
        // 16384 / 32767 is about 0.50002, so an exact comparison with 0.5 would be too strict.
        EXPECT_NEAR(out.value, value, 1e-4f);
    }

    e = SDL_Event{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    ASSERT_TRUE(DesktopWindow::TranslateEvent(e, out));
    EXPECT_EQ(out.type, InputEventType::ControllerButtonDown);
    EXPECT_EQ(out.name, "a");

    e = SDL_Event{};
    e.type = SDL_FINGERMOTION;
    // The finger's id travels in the same output field as the controller's id above.
    e.tfinger.fingerId = 42;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.75f;
    e.tfinger.dx = 0.01f;
    ASSERT_TRUE(DesktopWindow::TranslateEvent(e, out));
    EXPECT_EQ(out.type, InputEventType::TouchMove);
    EXPECT_EQ(out.id, 42);
    // Touch positions are fractions of the window from 0 to 1, so they have fields apart from the
    // whole-pixel x and y of the mouse.
    EXPECT_EQ(out.fx, 0.25f);
    EXPECT_EQ(out.fy, 0.75f);
    EXPECT_EQ(out.dx, 0.01f);

    e = SDL_Event{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    // For this event SDL puts the new width in data1 and the height in data2; they come out as x
    // and y.
    e.window.data1 = 800;
    e.window.data2 = 600;
    ASSERT_TRUE(DesktopWindow::TranslateEvent(e, out));
    EXPECT_EQ(out.type, InputEventType::WindowResized);
    EXPECT_EQ(out.x, 800);
    EXPECT_EQ(out.y, 600);

    e = SDL_Event{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = 1.5f;
    // Flipped means SDL reports the wheel with its sign reversed, so the translation negates it:
    // 1.5 becomes -1.5. The precise field keeps fractions of a notch.
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    ASSERT_TRUE(DesktopWindow::TranslateEvent(e, out));
    EXPECT_EQ(out.dy, -1.5f);

    // Events the game does not see.
    e = SDL_Event{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MOVED;
    EXPECT_FALSE(DesktopWindow::TranslateEvent(e, out));
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    // Beyond the buttons SDL names, so there is no number to translate it to.
    e.button.button = 9;
    EXPECT_FALSE(DesktopWindow::TranslateEvent(e, out));
}

TEST(DesktopWindow, RefusesABadSizeWithAReason) {
    DesktopWindow window;
    engine::WindowDesc desc;
    // Only the width is changed; the 720 expected in the message is the description's default
    // height.
    desc.width = 0;
    std::string error;
    EXPECT_FALSE(window.Open(desc, error));
    EXPECT_NE(error.find("0x720"), std::string::npos) << error;
    EXPECT_FALSE(window.isOpen());
    // Starts with three entries so that an empty result proves the list is cleared and not merely
    // left without additions.
    std::vector<InputEvent> events(3);
    window.PollEvents(events);  // a closed window has nothing to report
    EXPECT_TRUE(events.empty());
}
