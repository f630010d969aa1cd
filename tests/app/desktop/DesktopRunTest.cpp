// The real fps binary in a window on a private X server: the sandbox's
// screenshot shows the scene and its UI, scripts and clicks reach the UI, and
// desktop runs that cannot do what was asked say why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/ImageFile.h"
#include "tests/app/ProcessRunner.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XvfbServer.h"

namespace fs = std::filesystem;

namespace {

const std::string kContentDir = fs::path(std::string(FPS_TEST_FIXTURES) + "/../../content").lexically_normal().string();

// Sets environment variables for the processes a test starts, and puts them back.
class ScopedEnv {
public:
    void Set(const char* name, const std::string& value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

struct Counts {
    std::set<uint32_t> colours;
    int magenta = 0, magentaTopLeft = 0, red = 0, yellow = 0, blue = 0, green = 0;
};

Counts Analyse(const engine::ImageRgba& shot) {
    Counts c;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const uint8_t* p = &shot.pixels[(static_cast<size_t>(y) * shot.width + x) * 4];
            const int r = p[0], g = p[1], b = p[2];
            c.colours.insert(static_cast<uint32_t>(r << 16 | g << 8 | b));
            if (r >= 245 && g <= 10 && b >= 245) {
                ++c.magenta;  // the title is unlit pure magenta
                if (x < 480 && y < 120) ++c.magentaTopLeft;
            }
            // The boxes are lit, so only their hue is certain.
            if (r > 110 && g < 50 && b < 50) ++c.red;
            if (r > 110 && g > 90 && b < 50 && r > 2 * b + 60) ++c.yellow;
            if (b > 110 && r < 60 && g < 90) ++c.blue;
            if (g > 90 && r < 70 && b < 70) ++c.green;
        }
    return c;
}

class DesktopRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("fps_desktop_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (HasFailure() || std::getenv("FPS_KEEP_SCREENSHOTS") != nullptr) std::cerr << "files kept in " << dir_ << "\n";
        else fs::remove_all(dir_);
    }

    test::ProcessResult Fps(std::vector<std::string> args) {
        args.push_back("--prefs");
        args.push_back((dir_ / "prefs.sqlite").string());
        return test::RunProcess(FPS_BINARY, args);
    }
    std::string Write(const fs::path& relative, const std::string& text) {
        const fs::path p = dir_ / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
        return p.string();
    }

    fs::path dir_;
};

// Runs with a window on a private X server shared by the suite.
class WindowedRunTest : public DesktopRunTest {
protected:
    static void SetUpTestSuite() {
        if (!test::XvfbServer::Installed()) {
            skipReason_ = "Xvfb is not installed";
            return;
        }
        server_ = new test::XvfbServer;
        std::string error;
        // Larger than the game's 1280x720 window, so all of it is drawn.
        if (!server_->Start("1600x900x24", error)) startError_ = error;
    }
    static void TearDownTestSuite() {
        delete server_;  // stops the server
        server_ = nullptr;
    }
    void SetUp() override {
        if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
        ASSERT_TRUE(startError_.empty()) << startError_;
        DesktopRunTest::SetUp();
    }

    // Silent through SDL's dummy sound driver.
    test::ProcessResult Windowed(std::vector<std::string> args) {
        ScopedEnv env;
        env.Set("SDL_AUDIODRIVER", "dummy");
        return Windowed(std::move(args), env);
    }
    // With the caller's own settings in `env` added.
    test::ProcessResult Windowed(std::vector<std::string> args, ScopedEnv& env) {
        env.Set("DISPLAY", server_->display());
        env.Set("LIBGL_ALWAYS_SOFTWARE", "1");
        // The GL driver and D-Bus keep allocations until exit, in libraries that
        // are unloaded by then; leaks are checked in the headless runs instead.
        const char* asan = std::getenv("ASAN_OPTIONS");
        env.Set("ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0");
        return Fps(std::move(args));
    }

    static inline test::XvfbServer* server_ = nullptr;
    static inline std::string skipReason_;
    static inline std::string startError_;
};

} // namespace

TEST_F(WindowedRunTest, SandboxScreenshotShowsTheBoxesAndTheLabel) {
    const std::string png = (dir_ / "shot.png").string();
    const auto r = Windowed({"--scene", "Sandbox", "--screenshot", "5", png, "--frames", "6"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    engine::ImageRgba shot;
    std::string error;
    ASSERT_TRUE(engine::ImageFile::Load(png, shot, error)) << error;
    EXPECT_EQ(shot.width, 1280);
    EXPECT_EQ(shot.height, 720);
    const Counts c = Analyse(shot);
    EXPECT_GT(c.colours.size(), 200u) << "the picture looks blank";
    EXPECT_GT(c.red, 500) << "red box";
    EXPECT_GT(c.yellow, 500) << "yellow box";
    EXPECT_GT(c.blue, 500) << "blue box";
    EXPECT_GT(c.green, 500) << "green box";
    EXPECT_GT(c.magenta, 300) << "the Sandbox title";
    EXPECT_EQ(c.magentaTopLeft, c.magenta) << "the title sits at the top left";
}

TEST_F(WindowedRunTest, ScreenshotRunsRepeatAndScriptsClickTheUi) {
    // The button covers 24..244 x 24..88 from the bottom left; clicking it retitles.
    const std::string script = Write("click.txt",
                                     "0.02 pointer 100 50 down\n"
                                     "0.04 pointer 100 50 up\n"
                                     "0.06 print Text.text\n");
    const std::string first = (dir_ / "a.png").string(), second = (dir_ / "b.png").string();
    const auto a = Windowed({"--scene", "Sandbox", "--script", script, "--screenshot", "8", first});
    ASSERT_EQ(a.exitCode, 0) << a.err;
    EXPECT_EQ(a.out, "Text.text = Sandbox: clicked\n");
    const auto b = Windowed({"--scene", "Sandbox", "--script", script, "--screenshot", "8", second});
    ASSERT_EQ(b.exitCode, 0) << b.err;

    engine::ImageRgba shotA, shotB;
    std::string error;
    ASSERT_TRUE(engine::ImageFile::Load(first, shotA, error)) << error;
    ASSERT_TRUE(engine::ImageFile::Load(second, shotB, error)) << error;
    EXPECT_TRUE(shotA.pixels == shotB.pixels) << "fixed steps give the same picture";
}

TEST_F(WindowedRunTest, RunsThatCannotDoWhatWasAskedSayWhy) {
    const std::string late = (dir_ / "late.png").string();
    auto r = Windowed({"--scene", "Sandbox", "--screenshot", "10", late, "--frames", "3"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("the run ended at frame 3, before frame 10 of the screenshot"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(late));

    // A screenshot that cannot be written.
    const std::string blocked = Write("blocker", "a file, not a folder");
    r = Windowed({"--scene", "Sandbox", "--screenshot", "2", blocked + "/shot.png", "--frames", "3"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot write the screenshot " + blocked + "/shot.png"), std::string::npos) << r.err;

    // No display to open the window on.
    ScopedEnv env;
    env.Set("SDL_VIDEODRIVER", "x11");
    env.Set("DISPLAY", ":65000");
    r = Fps({"--scene", "Sandbox", "--frames", "1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot open the game window"), std::string::npos) << r.err;
}

TEST_F(WindowedRunTest, FullscreenFillsTheScreen) {
    // The private X server's screen is 1600x900; the window alone would be 1280x720.
    const std::string png = (dir_ / "full.png").string();
    const auto r = Windowed({"--scene", "Sandbox", "--fullscreen", "--screenshot", "3", png});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    engine::ImageRgba shot;
    std::string error;
    ASSERT_TRUE(engine::ImageFile::Load(png, shot, error)) << error;
    EXPECT_EQ(shot.width, 1600);
    EXPECT_EQ(shot.height, 900);
}

TEST_F(WindowedRunTest, WithoutASoundCardTheGameSaysOnceThatItPlaysSilent) {
    // ALSA asked for a card that does not exist; its own error lines stay off the terminal.
    ScopedEnv env;
    env.Set("SDL_AUDIODRIVER", "alsa");
    env.Set("AUDIODEV", "hw:99");
    const auto r = Windowed({"--scene", "Sandbox", "--frames", "3"}, env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.rfind("fps: no sound, playing silent: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(DesktopRunTest, ScreenshotIntoAMissingFolderFailsWithoutCreatingIt) {
    // Checked before any window opens, so this needs no display.
    const fs::path missing = dir_ / "shots" / "today";
    const auto r = Fps({"--scene", "Sandbox", "--screenshot", "2", (missing / "shot.png").string(), "--frames", "3"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot write the screenshot " + (missing / "shot.png").string() + ": " + missing.string() +
                         " does not exist"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "shots"));
}

TEST_F(DesktopRunTest, BadInputMapStopsTheRunBeforeAnyWindow) {
    // Read before the window opens, so this needs no display.
    fs::create_directories(dir_ / "content" / "scenes");
    fs::copy_file(kContentDir + "/scenes/Sandbox.json", dir_ / "content" / "scenes" / "Sandbox.json");
    const std::string map = Write("content/data/input_map.json", R"({"buttons": {"Jump": {"keys": ["spacebar"]}}})");
    const auto r = Fps({"--content", (dir_ / "content").string(), "--scene", "Sandbox", "--frames", "1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(map + ": /buttons/Jump/keys/0: unknown key name \"spacebar\""), std::string::npos) << r.err;
}

TEST_F(DesktopRunTest, HeadlessSandboxRunsAndTakesTaps) {
    auto r = Fps({"--headless", "--scene", "Sandbox", "--seconds", "10"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");

    const std::string tap = Write("tap.txt", "0.1 tap Canvas/Button\n0.2 print Text.text\n");
    r = Fps({"--headless", "--scene", "Sandbox", "--script", tap});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Text.text = Sandbox: clicked\n");

    const std::string miss = Write("miss.txt", "0.1 tap Canvas/Nothing\n");
    r = Fps({"--headless", "--scene", "Sandbox", "--script", miss});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(miss + ":1: no active button matches \"Canvas/Nothing\""), std::string::npos) << r.err;
}

TEST_F(WindowedRunTest, DeathmatchInAWindowEndsWithTheVictoryBoard) {
    // The Easy arena; the enemies' deaths are reported by name until the kill limit of 15.
    const test::ProcessResult set = Fps({"prefs", "set", "DifficultyLevel", "string", "Easy"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    std::string script =
        "0.5 call StarterScriptConsent.AcceptBtnClicked\n"
        "2.0 call MissionManager.SetSelectedMission Mission_2\n"
        "2.1 load TDM\n";
    for (int i = 0; i < 15; ++i) script += "8 call TDM_Manager.KillCounterManager 1\n";
    const std::string file = Write("tdm.txt", script);
    const std::string png = (dir_ / "board.png").string();
    const std::string trace = (dir_ / "trace.jsonl").string();
    const auto r = Windowed({"--script", file, "--trace", trace, "--screenshot", "690", png});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const auto ends = test::TraceEvents(trace, "tdm_end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]["by"], "limit");
    EXPECT_EQ(ends[0]["result"], "player");
    EXPECT_EQ(test::TraceEvents(trace, "tdm_board").size(), 1u);

    engine::ImageRgba shot;
    std::string error;
    ASSERT_TRUE(engine::ImageFile::Load(png, shot, error)) << error;
    // The victory banner: green, in the upper middle of the screen.
    int banner = 0;
    for (int y = 150; y < 270; ++y)
        for (int x = 430; x < 850; ++x) {
            const uint8_t* p = &shot.pixels[(static_cast<size_t>(y) * shot.width + x) * 4];
            banner += p[1] > 90 && p[0] < 80 && p[2] < 80;
        }
    EXPECT_GT(banner, 15000) << "the victory picture";
}
