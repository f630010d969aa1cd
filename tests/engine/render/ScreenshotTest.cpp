// Draws a small scene in a real window on a private Xvfb server and checks the
// screenshot: the scene, its shadows, lines, particles and the 2D overlay must
// all show up where they belong.
#include "engine/platform/DesktopWindow.h"
#include "engine/render/GlHeaders.h"
#include "engine/render/ImageFile.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "tests/support/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <imgui.h>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;


// Reads what a child writes to fd until it closes it or timeoutMs passes.
std::string ReadAll(int fd, int timeoutMs, bool stopAtNewline) {
    std::string text;
    // The time limit covers the whole call, not each read, so a writer that trickles output cannot
    // extend it. The steady clock ignores changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        // Zero means the time ran out and a negative value an error, interruption by a signal
        // included. Either way the text gathered so far is returned, so callers cannot tell a
        // timeout from a normal end.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // Zero is end of file, which comes only once every copy of the pipe's write end is closed.
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
        if (stopAtNewline && text.find('\n') != std::string::npos) break;
    }
    return text;
}

// One renderer set-up to try. The quality is a preset index, and the name labels failures and
// becomes the PNG's file name.
struct Case {
    const char* name;
    engine::GlApi api;
    int quality;
    bool hidden;
    const char* fontPath;  // nullptr: the default UI font
};

const glm::vec4 kMagenta(1, 0, 1, 1);
// Used both to draw the floor and to work out the brightness band that counts as shadow, so the
// two stay in step.
const glm::vec3 kPlaneGrey(0.7f);

// Fills the frame with one object per thing the test looks for, each in a colour that can be told
// apart in the picture. Positions and colours here are tied to the pixel checks in the test, so
// change both together. Clearing first matters because the same frame object is filled twice.
void BuildScene(engine::RenderFrame& frame) {
    using engine::PrimitiveKind;
    frame.Clear();
    frame.camera.position = glm::vec3(0, 3, -7);
    // The left-handed variant matches a camera that looks along +Z; the right-handed one would
    // face the opposite way.
    frame.camera.rotation = glm::quatLookAtLH(glm::normalize(glm::vec3(0, 0.5f, 0) - frame.camera.position),
                                              glm::vec3(0, 1, 0));
    frame.camera.clearColor = glm::vec4(0.3f, 0.5f, 0.8f, 1);
    frame.ambientColor = glm::vec3(0.25f);
    frame.lights.push_back({glm::vec3(0.8f, -1.0f, 0.2f), glm::vec3(1), 1.0f});
    auto add = [&](PrimitiveKind kind, glm::vec3 at, glm::vec3 scale, glm::vec4 color) {
        engine::MeshItem item;
        item.kind = kind;
        item.model = glm::scale(glm::translate(glm::mat4(1), at), scale);
        item.color = color;
        frame.meshes.push_back(item);
    };
    add(PrimitiveKind::Plane, {0, 0, 0}, {1, 1, 1}, glm::vec4(kPlaneGrey, 1));
    add(PrimitiveKind::Box, {-2.5f, 0.5f, 0}, {1, 1, 1}, {0.8f, 0.1f, 0.1f, 1});  // red, left
    add(PrimitiveKind::Box, {2.0f, 0.5f, 0}, {1, 1, 1}, {0.1f, 0.1f, 0.8f, 1});   // blue, right
    add(PrimitiveKind::Box, {0, 0.5f, 2}, {1.5f, 1, 1}, {0.8f, 0.4f, 0.1f, 1});   // orange, behind
    // Diameter 1.2 with its centre at 0.6, so the sphere just touches the floor.
    add(PrimitiveKind::Sphere, {0, 0.6f, 0}, {1.2f, 1.2f, 1.2f}, {0.9f, 0.8f, 0.1f, 1});
    // Runs 0.05 above the floor, which keeps it from competing with the plane at equal depth.
    const glm::vec3 line[] = {{-3, 0.05f, -2}, {0, 0.05f, -2.5f}, {3, 0.05f, -2}};
    frame.AddLineStrip(line, glm::vec4(1), 0.08f);
    for (int i = 0; i < 5; ++i)
        frame.particles.push_back({glm::vec3(-0.8f + 0.4f * static_cast<float>(i), 2.4f, 0), 0.35f, {0, 1, 1, 1}});

    // The rect is x, y, width and height: it spans 8 to 208 across and 8 to 68 down, the bounds
    // the magenta pixels are held to.
    frame.AddUiText({8, 8, 200, 60}, "HUD 42", 48, kMagenta);
    frame.AddUiQuad({220, 10, 80, 20}, {0, 1, 0, 1}, {}, 0.5f);        // half-filled bar
    frame.AddUiQuad({220, 40, 40, 40}, {1, 1, 1, 1}, "yellow");         // registered sprite
    frame.AddUiQuad({270, 40, 20, 20}, {1, 1, 1, 1}, "no_such_sprite"); // falls back to white
}

// Runs in a forked child so the GL driver's process-wide state (and what it
// leaves allocated at exit) never reaches the test process. Reports
// "key=value" lines on fd and exits with 0 on success.
[[noreturn]] void RenderInChild(const Case& c, const std::string& display, const std::string& png, int fd) {
    // Results are collected here and sent in one go at the end, so a failure halfway still
    // delivers its error line together with a non-zero exit code.
    std::ostringstream report;
    int code = 1;
    try {
        // The variables must be set before the window opens, since the display connection and the
        // GL driver look them up at that point. They change only this child's environment.
        setenv("DISPLAY", display.c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        engine::DesktopWindow window;
        engine::WindowDesc desc;
        desc.title = "screenshot test";
        desc.width = kWidth;
        desc.height = kHeight;
        desc.hidden = c.hidden;
        desc.api = c.api;
        std::string error;
        if (!window.Open(desc, error)) throw std::runtime_error("open: " + error);
        {
            // The inner scope destroys the renderer before the window closes, while the GL context
            // that owns its resources still exists.
            engine::Renderer renderer;
            int warnings = 0;
            // Installed before Init so that warnings raised during start-up are counted too. The
            // lambda refers to the counter above, which outlives the renderer's use of it.
            renderer.SetWarningHandler([&](const std::string&) { ++warnings; });
            if (c.fontPath != nullptr) renderer.SetFontPath(c.fontPath);
            if (!renderer.Init(error)) throw std::runtime_error("init: " + error);
            if (!renderer.SetQuality(c.quality)) throw std::runtime_error("bad quality preset");
            // Has to precede the sprite's registration to be in force for it. The sprite is one
            // flat colour, so averaging it down leaves it yellow.
            if (!renderer.SetTextureLimit(1)) throw std::runtime_error("texture limit refused");
            engine::ImageRgba yellow{8, 8, {}};
            for (int i = 0; i < 64; ++i) yellow.pixels.insert(yellow.pixels.end(), {255, 255, 0, 255});
            if (!renderer.RegisterSprite("yellow", yellow, error)) throw std::runtime_error("sprite: " + error);

            engine::RenderFrame frame;
            std::vector<engine::InputEvent> events;
            std::vector<uint8_t> pixels;
            for (int f = 0; f < 2; ++f) {  // a second frame reuses every buffer
                window.PollEvents(events);
                BuildScene(frame);
                // Immediate-mode GUI on top of the overlay, in one of the UI fonts.
                renderer.BeginGuiFrame();
                // Position and size apply to the next Begin, so they must come before it. The
                // window covers x 200 to 310 and y 170 to 230, where the red text is looked for.
                ImGui::SetNextWindowPos(ImVec2(200, 170));
                ImGui::SetNextWindowSize(ImVec2(110, 60));
                ImGui::Begin("debug", nullptr, ImGuiWindowFlags_NoDecoration);
                // Each pushed font needs its pop before the window ends, or the font stack is left
                // unbalanced.
                ImGui::PushFont(renderer.Font(32));
                ImGui::TextColored(ImVec4(1, 0, 0, 1), "GUI");
                ImGui::PopFont();
                ImGui::End();
                renderer.Draw(frame, kWidth, kHeight);
                // Errors stay recorded until they are asked for, so one call after drawing also
                // catches those from earlier GL calls.
                const GLenum glError = glGetError();  // anything the context rejected, ES or desktop
                if (glError != GL_NO_ERROR) throw std::runtime_error("GL error " + std::to_string(glError));
                // Read before the swap, after which the contents of the back buffer are undefined.
                if (!renderer.ReadPixels(kWidth, kHeight, pixels)) throw std::runtime_error("ReadPixels failed");
                window.SwapBuffers();
            }
            // The buffer holds the second frame by now, so the picture shows the renderer working
            // with reused state.
            if (!engine::Renderer::WritePng(png, kWidth, kHeight, pixels, error)) throw std::runtime_error(error);
            report << "gl=" << renderer.glVersion() << "\n"
                   << "gles=" << renderer.gles() << "\n"
                   << "sceneWidth=" << renderer.stats().sceneWidth << "\n"
                   << "shadowDraws=" << renderer.stats().shadowCasters << "\n"
                   << "warnings=" << warnings << "\n";
            renderer.Shutdown();
        }
        window.Close();
        code = 0;
    } catch (const std::exception& e) {
        // Unwinding has already destroyed the renderer and window by this point. The exit code is
        // still 1, and the parent prints this text as the reason.
        report << "error=" << e.what() << "\n";
    }
    const std::string text = report.str();
    if (write(fd, text.data(), text.size()) < 0) code = 2;
    close(fd);
    // Skips exit handlers and static destructors, which in a forked child would run on state
    // copied from the test process. Buffered streams are not flushed either, hence the direct
    // write above.
    _exit(code);
}

// Splits each line at its first equals sign, so a value may contain further ones. Lines without
// the sign are dropped, and a repeated key keeps its last value.
std::map<std::string, std::string> ParseReport(const std::string& text) {
    std::map<std::string, std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

// Gathers the count, bounding box and mean column of the pixels that match one colour, which is
// enough to tell where an object landed without storing the pixels.
struct Region {
    int count = 0;
    // Inverted limits let the first pixel set both ends. An empty region therefore passes many
    // bound checks (minX 320 is at least 8, maxX -1 is at most 208), so those checks need a count
    // check beside them.
    int minX = kWidth, maxX = -1, minY = kHeight, maxY = -1;
    double sumX = 0;
    void Add(int x, int y) {
        ++count;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        sumX += x;
    }
    // Returns -1 for an empty region to avoid dividing by zero; it lies left of every real column.
    double meanX() const { return count > 0 ? sumX / count : -1; }
};

// Shares one X server among the suite's tests and gives each test its own output folder. The suite
// set-up only records what went wrong, and SetUp turns that into a skip or a failure per test.
class ScreenshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A machine without the server skips the tests, while a server that is installed but fails
        // to start makes them fail.
        if (!test::XvfbServer::Installed()) {
            skipReason_ = "Xvfb is not installed";
            return;
        }
        server_ = new test::XvfbServer;
        std::string error;
        if (!server_->Start("1024x768x24", error)) startError_ = error;
    }
    static void TearDownTestSuite() {
        // Also fine after a skip, because deleting a null pointer does nothing.
        delete server_;  // stops the server
        server_ = nullptr;
    }
    void SetUp() override {
        if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
        ASSERT_TRUE(startError_.empty()) << startError_;
        char pattern[] = "/tmp/fps_screenshot_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // TearDown runs even when SetUp skipped or failed, and then there is no folder to handle.
        if (dir_.empty()) return;
        // Kept for a look when the test fails or FPS_KEEP_SCREENSHOTS is set.
        if (HasFailure() || std::getenv("FPS_KEEP_SCREENSHOTS") != nullptr) std::cerr << "screenshots kept in " << dir_ << "\n";
        else std::filesystem::remove_all(dir_);
    }

    static inline test::XvfbServer* server_ = nullptr;
    static inline std::string skipReason_;
    static inline std::string startError_;
    std::filesystem::path dir_;
};

} // namespace

TEST_F(ScreenshotTest, SceneAndOverlayAppearInTheScreenshot) {
    const Case cases[] = {
        {"gles-high", engine::GlApi::Gles3, 2, true, nullptr},
        {"core-low", engine::GlApi::Core33, 0, false, nullptr},
        // Without the TTF the built-in font stands in (and says so).
        {"auto-medium-no-font", engine::GlApi::Auto, 1, true, "/nonexistent/font.ttf"},
    };
    // Each case renders in its own child process, then the parent checks the reported values and
    // the saved picture. Fatal assertions end the whole test, so later cases do not run after one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = (dir_ / (std::string(c.name) + ".png")).string();
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            RenderInChild(c, server_->display(), png, fds[1]);
        }
        // The parent must drop its copy of the write end. Otherwise the read below would see no
        // end of file when the child exits and would sit out the full 120 seconds.
        close(fds[1]);
        // Reading comes before waiting, so a child with a long report cannot block on a full pipe
        // while the parent waits for it to exit.
        const auto report = ParseReport(ReadAll(fds[0], 120000, false));
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child killed by a signal fails the first half and usually leaves no error line, so the
        // message falls back to "crashed".
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "render child failed: " << (report.count("error") ? report.at("error") : "crashed");

        const bool lowQuality = c.quality == 0;
        // Auto may settle on either API, so only the explicit choices can be checked.
        if (c.api != engine::GlApi::Auto) {
            EXPECT_EQ(report.at("gles"), c.api == engine::GlApi::Gles3 ? "1" : "0") << report.at("gl");
        }
        // The scene is drawn at the preset's fraction of the window width, whereas the screenshot
        // keeps the full size checked below.
        const int scaled = static_cast<int>(std::lround(kWidth * engine::Renderer::QualityPresetAt(c.quality)->resolutionScale));
        EXPECT_EQ(report.at("sceneWidth"), std::to_string(scaled));
        // The missing sprite, once over two frames, and the missing font.
        EXPECT_EQ(report.at("warnings"), c.fontPath != nullptr ? "2" : "1");

        engine::ImageRgba shot;
        std::string error;
        ASSERT_TRUE(engine::ImageFile::Load(png, shot, error)) << error;
        ASSERT_EQ(shot.width, kWidth);
        ASSERT_EQ(shot.height, kHeight);

        std::set<uint32_t> colours;
        Region magenta, guiRed, red, blue, barGreen, spriteYellow, white, cyan, shadow, fallback;
        // 0.7 * 255 is cut to 178, so a pixel counts as shadow with red from 45 to 132: darker
        // than the lit floor but not black.
        const int planeLit = static_cast<int>(kPlaneGrey.x * 255);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Four bytes per pixel, rows from the top: pixel (x, y) starts at (y * 320 + x) *
                // 4.
                const uint8_t* p = &shot.pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
                const int r = p[0], g = p[1], b = p[2];
                colours.insert(static_cast<uint32_t>(r << 16 | g << 8 | b));
                // Overlay colours are drawn unlit, so they are matched to within 5 of full
                // strength. Blended glyph edges fall outside and are simply not counted.
                if (r >= 250 && g <= 5 && b >= 250) magenta.Add(x, y);
                if (r >= 250 && g <= 5 && b <= 5) guiRed.Add(x, y);
                // Boxes sit above the GUI window; the lit box never reaches full red.
                else if (y < 165 && r > 90 && g < 40 && b < 40) red.Add(x, y);
                if (y < 165 && b > 90 && r < 40 && g < 40) blue.Add(x, y);
                if (g >= 250 && r <= 5 && b <= 5) barGreen.Add(x, y);
                // The sprite covers x 220 to 260 and y 40 to 80; the window around it leaves five
                // pixels of slack on each side.
                if (r >= 250 && g >= 250 && b <= 5 && x >= 215 && y >= 35 && y < 85 && x < 265) spriteYellow.Add(x, y);
                // The line strip lies on the floor in the lower half and the fallback quad in the
                // upper half, so the row alone tells the two whites apart.
                if (r >= 250 && g >= 250 && b >= 250) (y > 120 ? white : fallback).Add(x, y);
                if (g > 200 && b > 200 && r < 60) cyan.Add(x, y);
                // The grey floor at roughly half brightness: in a shadow.
                const bool grey = std::abs(r - g) < 8 && std::abs(g - b) < 8;
                if (grey && y > 120 && r > planeLit / 4 && r < planeLit * 3 / 4) shadow.Add(x, y);
            }

        // A blank or flat picture has only a few colours, while shading yields many.
        EXPECT_GT(colours.size(), 100u) << "picture looks blank";
        // The label is pure magenta, at the top left where its rect is.
        EXPECT_GT(magenta.count, 150);
        EXPECT_GE(magenta.minX, 8);
        EXPECT_LE(magenta.maxX, 208);
        EXPECT_GE(magenta.minY, 8);
        EXPECT_LE(magenta.maxY, 68);
        // The GUI window's text, inside the window.
        EXPECT_GT(guiRed.count, 60);
        EXPECT_GE(guiRed.minX, 200);
        EXPECT_GE(guiRed.minY, 170);
        EXPECT_LE(guiRed.maxY, 230);
        // Boxes: red on the left of blue (left-handed world, camera looking +Z).
        EXPECT_GT(red.count, 150);
        EXPECT_GT(blue.count, 150);
        EXPECT_LT(red.meanX(), kWidth / 2.0);
        EXPECT_GT(blue.meanX(), kWidth / 2.0);
        // The bar is filled from the left to half of its 80 pixels.
        EXPECT_GT(barGreen.count, 600);
        // The quad starts at 220 and half of its 80 pixels ends at 260, with one pixel allowed on
        // each side for edge filtering.
        EXPECT_GE(barGreen.minX, 219);
        EXPECT_LE(barGreen.maxX, 261);
        // The full quad is 40 * 40 = 1600 pixels, and the fallback below 20 * 20 = 400; the
        // thresholds leave room for blended borders.
        EXPECT_GT(spriteYellow.count, 1000);
        EXPECT_GT(fallback.count, 300) << "missing sprite should draw as a plain quad";
        EXPECT_GT(white.count, 30) << "line strip";
        EXPECT_GT(cyan.count, 50) << "particles";
        // The lowest preset draws no shadows, so only a few stray grey pixels, such as blended
        // edges, may fall into the band.
        if (lowQuality) {
            EXPECT_EQ(report.at("shadowDraws"), "0");
            EXPECT_LT(shadow.count, 20);
        } else {
            EXPECT_NE(report.at("shadowDraws"), "0");
            EXPECT_GT(shadow.count, 200) << "shadows on the floor";
        }
    }
}
