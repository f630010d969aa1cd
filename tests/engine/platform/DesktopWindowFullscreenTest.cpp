// Desktop fullscreen on a private X server: the window covers the screen, says
// so, and goes back to its own size.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/DesktopWindow.h"
#include "tests/support/XvfbServer.h"

namespace {

// Pumps the window's events until its size is `want` (the X server answers
// asynchronously) or a few seconds pass.
bool WaitForSize(engine::DesktopWindow& window, glm::ivec2 want) {
    std::vector<engine::InputEvent> events;
    for (int i = 0; i < 200; ++i) {
        window.PollEvents(events);
        if (window.Size() == want) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Runs in a forked child, so the GL driver's process-wide state never reaches
// the test process. Exits with the number of the first failed step, or 0.
[[noreturn]] void ToggleInChild(const std::string& display) {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    int code = 0;
    {
        engine::DesktopWindow window;
        engine::WindowDesc desc;
        desc.width = 640;
        desc.height = 360;
        std::string error;
        if (!window.Open(desc, error)) code = 1;
        else if (window.fullscreen() || !WaitForSize(window, {640, 360})) code = 2;
        else if (!window.SetFullscreen(true) || !window.fullscreen() || !WaitForSize(window, {1024, 768})) code = 3;
        else if (!window.SetFullscreen(false) || window.fullscreen() || !WaitForSize(window, {640, 360})) code = 4;
        if (code != 0) std::fprintf(stderr, "step %d: size %dx%d\n", code, window.Size().x, window.Size().y);
    }
    if (code == 0) {
        // Started in fullscreen, the window still knows its own size.
        engine::DesktopWindow window;
        engine::WindowDesc desc;
        desc.width = 640;
        desc.height = 360;
        desc.fullscreen = true;
        std::string error;
        if (!window.Open(desc, error)) code = 5;
        else if (!window.fullscreen() || !WaitForSize(window, {1024, 768})) code = 6;
        else if (!window.SetFullscreen(false) || !WaitForSize(window, {640, 360})) code = 7;
        if (code != 0) std::fprintf(stderr, "step %d: size %dx%d\n", code, window.Size().x, window.Size().y);
    }
    _exit(code);
}

} // namespace

TEST(DesktopWindow, FullscreenCoversTheScreenAndGoesBack) {
    if (!test::XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    test::XvfbServer server;
    std::string error;
    ASSERT_TRUE(server.Start("1024x768x24", error)) << error;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) ToggleInChild(server.display());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 open, 2 windowed size, 3 fullscreen, 4 back to the window; 5-7 the same started in fullscreen";
}
