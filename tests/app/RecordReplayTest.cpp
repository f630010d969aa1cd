// A window run on a private X server, played by xdotool's real keys and mouse,
// recorded with --record; its recording replayed headless gives the same trace,
// byte for byte. And what --record refuses, and how a script that steps its own
// frames runs headless.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/ProcessRunner.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XvfbServer.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Empty when both texts are the same; else the first line where they part.
std::string FirstDifference(const std::string& a, const std::string& b) {
    if (a == b) return {};
    const std::vector<std::string> la = Lines(a), lb = Lines(b);
    for (size_t i = 0; i < std::max(la.size(), lb.size()); ++i) {
        const std::string x = i < la.size() ? la[i] : "(end of the trace)";
        const std::string y = i < lb.size() ? lb[i] : "(end of the trace)";
        if (x != y) return "line " + std::to_string(i + 1) + ":\n  recorded: " + x + "\n  replayed: " + y;
    }
    return "the same lines, different line ends";
}

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
    return {};
}

// A program started in the background, its output in files.
class Background {
public:
    bool Start(const std::string& program, const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) pid_ = -1;
        return rc == 0;
    }
    // The exit code, or -1 when it has not ended within `seconds` (it is then killed).
    int Wait(int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Kill();
        return -1;
    }
    bool Running() {
        int status = 0;
        return pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0;
    }
    ~Background() { Kill(); }

private:
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    pid_t pid_ = -1;
};

// Sets environment variables for the processes a test starts, and puts them back.
class ScopedEnv {
public:
    void Set(const char* name, const std::string& value) {
        saved_.push_back({name, std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt});
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
            else unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The arguments of the recording's "# replay: fps ..." line, FILE replaced by `script`.
std::vector<std::string> ReplayArgs(const std::string& recording, const std::string& script) {
    for (const std::string& line : Lines(recording)) {
        const std::string prefix = "# replay: fps ";
        if (line.rfind(prefix, 0) != 0) continue;
        std::vector<std::string> args;
        std::istringstream words(line.substr(prefix.size()));
        for (std::string w; words >> w;) args.push_back(w == "FILE" ? script : w);
        return args;
    }
    return {};
}

struct RecordReplayTest : ::testing::Test {
    test::TempDir scratch{"fps_record_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    const fs::path dir = scratch.path;

    std::string Write(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        std::ofstream(p) << text;
        return p.string();
    }
};

} // namespace

TEST_F(RecordReplayTest, AWindowRunPlayedWithRealInputReplaysHeadlessToTheSameTrace) {
    if (!test::XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    const std::string xdotool = FindProgram("xdotool");
    if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed (apt-get install xdotool)";
    test::XvfbServer server;
    std::string error;
    ASSERT_TRUE(server.Start("1600x900x24", error)) << error;

    // The script's own actions are recorded too; the print shows whether the click reached the button.
    const std::string script = Write("play.script", "0.2 call DemoController.OnButtonPressed\n"
                                                    "5.5 print Text.text\n");
    const std::string recording = (dir / "rec.script").string();
    Background game;
    {
        ScopedEnv env;
        env.Set("DISPLAY", server.display());
        env.Set("SDL_AUDIODRIVER", "dummy");
        env.Set("LIBGL_ALWAYS_SOFTWARE", "1");
        // The GL driver keeps allocations until exit; leaks are checked in the headless replay.
        const char* asan = std::getenv("ASAN_OPTIONS");
        env.Set("ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0");
        ASSERT_TRUE(game.Start(FPS_BINARY,
                               {"--scene", "Sandbox", "--seed", "7", "--record", recording, "--script", script,
                                "--trace", (dir / "window.jsonl").string(), "--prefs", (dir / "window.sqlite").string(),
                                "--seconds", "6"},
                               dir / "window.out", dir / "window.err"));
    }

    ScopedEnv env;
    env.Set("DISPLAY", server.display());
    auto xdo = [&](std::vector<std::string> args) { return test::RunProcess(xdotool, args); };
    std::string window;
    for (int tries = 0; tries < 200 && window.empty() && game.Running(); ++tries) {
        const auto found = xdo({"search", "--name", "^fps$"});
        window = found.out.substr(0, found.out.find('\n'));
        if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(window.empty()) << "no game window: " << Read(dir / "window.err");
    auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(250)); };
    xdo({"windowfocus", window});
    pause();
    // Walk forward, look around, click the button (24..244 x 24..88 from the bottom
    // left of the 1280x720 window), scroll, and type.
    xdo({"mousemove", "--window", window, "640", "360"});
    xdo({"keydown", "w"});
    pause();
    xdo({"mousemove", "--window", window, "700", "330"});
    pause();
    xdo({"keyup", "w"});
    xdo({"mousemove", "--window", window, "134", "664"});
    pause();
    xdo({"click", "1"});
    pause();
    xdo({"click", "4"});
    xdo({"key", "space", "shift+a"});
    pause();
    xdo({"mousedown", "3"});
    pause();
    xdo({"mouseup", "3"});
    const int code = game.Wait(120);
    ASSERT_EQ(code, 0) << Read(dir / "window.err");

    const std::string recorded = Read(recording);
    for (const char* line : {" key w down\n", " key w up\n", " down\n", " down right\n", " wheel 1\n", " key space down\n",
                             " call DemoController.OnButtonPressed\n", " print Text.text\n", " frame "})
        EXPECT_NE(recorded.find(line), std::string::npos) << "the recording has \"" << line << "\":\n" << recorded;

    const std::vector<std::string> header = ReplayArgs(recorded, recording);
    ASSERT_FALSE(header.empty()) << recorded;
    std::vector<std::string> args = header;
    args.insert(args.end(), {"--trace", (dir / "replay.jsonl").string(), "--prefs", (dir / "replay.sqlite").string()});
    const auto replay = test::RunProcess(FPS_BINARY, args);
    ASSERT_EQ(replay.exitCode, 0) << replay.err;

    const std::string windowTrace = Read(dir / "window.jsonl");
    EXPECT_NE(windowTrace.find("\"event\":\"print\",\"field\":\"Text.text\",\"value\":\"Sandbox: clicked\""),
              std::string::npos)
        << "the click reached the button:\n" << windowTrace;
    const std::string difference = FirstDifference(windowTrace, Read(dir / "replay.jsonl"));
    EXPECT_TRUE(difference.empty()) << difference;
    EXPECT_EQ(replay.out, Read(dir / "window.out"));
}

TEST_F(RecordReplayTest, RecordIsRefusedHeadlessAndForAFileThatCannotBeWritten) {
    auto r = test::RunProcess(FPS_BINARY, {"--headless", "--record", (dir / "rec.script").string(), "--frames", "2"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--record records a window run: leave out --headless"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "rec.script"));

    // Refused before a window opens: no display is needed to be told.
    const std::string blocked = Write("blocker", "a file, not a folder");
    ScopedEnv env;
    env.Set("DISPLAY", ":9999");
    r = test::RunProcess(FPS_BINARY, {"--record", blocked + "/rec.script", "--frames", "2", "--prefs",
                                      (dir / "p.sqlite").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot write the recording " + blocked + "/rec.script"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("window"), std::string::npos) << r.err;

    const auto help = test::RunProcess(FPS_BINARY, {"--help"});
    EXPECT_NE(help.out.find("--record FILE"), std::string::npos) << help.out;
}

TEST_F(RecordReplayTest, AScriptThatStepsItsFramesRunsOneFramePerStepAndEnds) {
    // Frame times as a window has them: uneven, and no frames after the last.
    const std::string script = Write("steps.script",
                                     "0 frame 0.25\n"
                                     "0.25 frame 0.015625\n"
                                     "0.265625 print DemoController.ticks\n"
                                     "0.265625 frame 0.125\n"
                                     "0.390625 key w down\n");
    const fs::path trace = dir / "trace.jsonl";
    auto r = test::RunProcess(FPS_BINARY, {"--headless", "--scene", "Demo", "--script", script, "--trace", trace.string(),
                                           "--prefs", (dir / "p.sqlite").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto prints = test::TraceEvents(trace, "print");
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0]["frame"], 2);
    EXPECT_EQ(prints[0]["time"], 0.265625);
    int64_t lastFrame = 0;
    for (const auto& e : test::ReadJsonLines(trace)) lastFrame = std::max<int64_t>(lastFrame, e["frame"].get<int64_t>());
    EXPECT_EQ(lastFrame, 3) << "three frames stepped, none after";

    // --frames still bounds the run; frames past the steps go at 1/fps.
    r = test::RunProcess(FPS_BINARY, {"--headless", "--scene", "Demo", "--script", script, "--trace", trace.string(),
                                      "--prefs", (dir / "p.sqlite").string(), "--frames", "30", "--fps", "50"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    lastFrame = 0;
    double lastTime = 0;
    for (const auto& e : test::ReadJsonLines(trace)) {
        lastFrame = std::max<int64_t>(lastFrame, e["frame"].get<int64_t>());
        lastTime = std::max(lastTime, e["time"].get<double>());
    }
    EXPECT_LE(lastFrame, 30);
    EXPECT_LE(lastTime, 0.390625 + 27 * 0.02 + 1e-9);
}
