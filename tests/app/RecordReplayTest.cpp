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

    // SIGKILL, as a crash ends a process: nothing of it runs after.
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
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

// One window session: a scene, the script it plays alongside, what xdotool does
// (a "pause" step waits a quarter second), and what of it must show in the
// recording and in the trace.
struct Session {
    const char* scene;
    const char* script;
    std::vector<std::vector<std::string>> steps;
    std::vector<std::string> recorded;  // lines (after the time) the recording has
    std::string traced;                 // text the window run's trace has
};

TEST_F(RecordReplayTest, AWindowRunPlayedWithRealInputReplaysHeadlessToTheSameTrace) {
    if (!test::XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    const std::string xdotool = FindProgram("xdotool");
    if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed (apt-get install xdotool)";
    test::XvfbServer server;
    std::string error;
    ASSERT_TRUE(server.Start("1600x900x24", error)) << error;

    const std::vector<std::string> pause = {"pause"};
    const Session sessions[] = {
        // Click the button (24..244 x 24..88 from the bottom left of the 1280x720
        // window), scroll, type; the script's own call and print are recorded too,
        // and the print shows whether the click reached the button.
        {"Sandbox",
         "0.2 call NavMeshAgent.ResetPath\n5.5 print Text.text\n",
         {{"mousemove", "--window", "WINDOW", "640", "360"}, {"keydown", "w"}, pause,
          {"mousemove", "--window", "WINDOW", "700", "330"}, pause, {"keyup", "w"},
          {"mousemove", "--window", "WINDOW", "134", "664"}, pause, {"click", "1"}, pause, {"click", "4"},
          {"key", "space", "shift+a"}, pause, {"mousedown", "3"}, pause, {"mouseup", "3"}},
         {"key w down", "key w up", "pointer 134 56 down", "pointer 134 56 up", "down right", "wheel 1",
          "key space down", "call NavMeshAgent.ResetPath", "print Text.text"},
         "\"event\":\"print\",\"field\":\"Text.text\",\"value\":\"Sandbox: clicked\""},
        // The first-person player walks, looks, fires and throws a grenade among
        // two fighting squads: physics, navigation and the soldiers' aim all
        // follow the window's uneven frame times.
        {"Firefight",
         "",
         {{"mousemove", "--window", "WINDOW", "640", "360"}, {"keydown", "w"}, pause,
          {"mousemove", "--window", "WINDOW", "700", "330"}, pause, {"keyup", "w"}, {"mousedown", "1"}, pause, pause,
          {"mouseup", "1"}, {"keydown", "d"}, pause, {"keyup", "d"}, {"click", "4"}, {"keydown", "g"}, pause,
          {"keyup", "g"}, {"key", "r"}, pause},
         {"key w down", "axis Vertical 1", "press Fire1", "key d down", "key g down", "key r down"},
         "\"event\":\"instantiate\",\"template\":\"Kits/Grenade\""},
    };
    for (const Session& session : sessions) {
        SCOPED_TRACE(session.scene);
        const fs::path run = dir / session.scene;
        fs::create_directories(run);
        const std::string script = (run / "play.script").string();
        std::ofstream(script) << session.script;
        const std::string recording = (run / "rec.script").string();
        std::vector<std::string> args = {"--scene", session.scene, "--seed", "7", "--record", recording,
                                         "--trace", (run / "window.jsonl").string(), "--prefs",
                                         (run / "window.sqlite").string(), "--seconds", "6"};
        if (*session.script) args.insert(args.end(), {"--script", script});
        Background game;
        {
            ScopedEnv env;
            env.Set("DISPLAY", server.display());
            env.Set("SDL_AUDIODRIVER", "dummy");
            env.Set("LIBGL_ALWAYS_SOFTWARE", "1");
            // The GL driver keeps allocations until exit; leaks are checked in the headless replay.
            const char* asan = std::getenv("ASAN_OPTIONS");
            env.Set("ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0");
            ASSERT_TRUE(game.Start(FPS_BINARY, args, run / "window.out", run / "window.err"));
        }

        ScopedEnv env;
        env.Set("DISPLAY", server.display());
        auto xdo = [&](const std::vector<std::string>& a) { return test::RunProcess(xdotool, a); };
        std::string window;
        for (int tries = 0; tries < 400 && window.empty() && game.Running(); ++tries) {
            const auto found = xdo({"search", "--name", "^fps$"});
            window = found.out.substr(0, found.out.find('\n'));
            if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_FALSE(window.empty()) << "no game window: " << Read(run / "window.err");
        xdo({"windowfocus", window});
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        for (std::vector<std::string> step : session.steps) {
            if (step == pause) {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                continue;
            }
            for (std::string& word : step)
                if (word == "WINDOW") word = window;
            xdo(step);
        }
        ASSERT_EQ(game.Wait(120), 0) << Read(run / "window.err");

        const std::string recorded = Read(recording);
        for (const std::string& line : session.recorded)
            EXPECT_NE(recorded.find(" " + line + "\n"), std::string::npos) << "the recording has \"" << line << "\"";
        EXPECT_NE(recorded.find(" frame "), std::string::npos);
        const std::string windowTrace = Read(run / "window.jsonl");
        EXPECT_NE(windowTrace.find(session.traced), std::string::npos) << "the input reached the game:\n" << windowTrace;

        // Replayed with the command its header gives, on a fresh store as the window run had.
        std::vector<std::string> replay = ReplayArgs(recorded, recording);
        ASSERT_FALSE(replay.empty()) << recorded;
        replay.insert(replay.end(), {"--trace", (run / "replay.jsonl").string(), "--prefs", (run / "replay.sqlite").string()});
        const auto played = test::RunProcess(FPS_BINARY, replay);
        ASSERT_EQ(played.exitCode, 0) << played.err;
        const std::string difference = FirstDifference(windowTrace, Read(run / "replay.jsonl"));
        EXPECT_TRUE(difference.empty()) << difference;
        EXPECT_EQ(played.out, Read(run / "window.out"));
        if (HasFailure()) std::cerr << "recording: " << recorded.substr(0, 4000) << "\n";
    }
}

TEST_F(RecordReplayTest, ARecordedScreenshotRunLeavesItsWindowOnlyLineOutOfTheTrace) {
    if (!test::XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    test::XvfbServer server;
    std::string error;
    ASSERT_TRUE(server.Start("1600x900x24", error)) << error;
    const std::string recording = (dir / "rec.script").string();
    const fs::path shot = dir / "shot.png";
    test::ProcessResult window;
    {
        ScopedEnv env;
        env.Set("DISPLAY", server.display());
        env.Set("SDL_AUDIODRIVER", "dummy");
        env.Set("LIBGL_ALWAYS_SOFTWARE", "1");
        const char* asan = std::getenv("ASAN_OPTIONS");
        env.Set("ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0");
        window = test::RunProcess(FPS_BINARY, {"--scene", "Sandbox", "--screenshot", "5", shot.string(), "--frames", "6",
                                               "--fps", "30", "--record", recording, "--trace",
                                               (dir / "window.jsonl").string(), "--prefs", (dir / "w.sqlite").string()});
    }
    ASSERT_EQ(window.exitCode, 0) << window.err;
    EXPECT_TRUE(fs::exists(shot));
    const std::string windowTrace = Read(dir / "window.jsonl");
    EXPECT_EQ(windowTrace.find("\"screenshot\""), std::string::npos) << windowTrace;

    // A screenshot run steps a fixed 1/fps: six frames of 1/30 s.
    const std::string recorded = Read(recording);
    std::vector<double> steps;
    for (const std::string& line : Lines(recorded))
        if (const size_t at = line.find(" frame "); at != std::string::npos) steps.push_back(std::stod(line.substr(at + 7)));
    EXPECT_EQ(steps, std::vector<double>(6, 1.0 / 30.0)) << recorded;

    std::vector<std::string> replay = ReplayArgs(recorded, recording);
    ASSERT_FALSE(replay.empty()) << recorded;
    replay.insert(replay.end(), {"--trace", (dir / "replay.jsonl").string(), "--prefs", (dir / "r.sqlite").string()});
    const auto played = test::RunProcess(FPS_BINARY, replay);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const std::string difference = FirstDifference(windowTrace, Read(dir / "replay.jsonl"));
    EXPECT_TRUE(difference.empty()) << difference;
}

TEST_F(RecordReplayTest, ARecordingCutShortByAKillReplaysWhatTheRunHadDone) {
    if (!test::XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    test::XvfbServer server;
    std::string error;
    ASSERT_TRUE(server.Start("1600x900x24", error)) << error;
    const std::string recording = (dir / "rec.script").string();
    Background game;
    {
        ScopedEnv env;
        env.Set("DISPLAY", server.display());
        env.Set("SDL_AUDIODRIVER", "dummy");
        env.Set("LIBGL_ALWAYS_SOFTWARE", "1");
        const char* asan = std::getenv("ASAN_OPTIONS");
        env.Set("ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0");
        ASSERT_TRUE(game.Start(FPS_BINARY,
                               {"--scene", "Firefight", "--seed", "3", "--record", recording, "--trace",
                                (dir / "window.jsonl").string(), "--prefs", (dir / "w.sqlite").string(), "--seconds",
                                "120"},
                               dir / "window.out", dir / "window.err"));
    }
    // Killed once the soldiers have fought for a while.
    auto frames = [&] {
        size_t n = 0;
        for (const std::string& line : Lines(Read(recording))) n += line.find(" frame ") != std::string::npos;
        return n;
    };
    for (int tries = 0; tries < 1200 && frames() < 90 && game.Running(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(game.Running()) << Read(dir / "window.err");
    game.Kill();
    const std::string recorded = Read(recording);
    ASSERT_GE(frames(), 90u);
    EXPECT_EQ(recorded.back(), '\n') << "the file ends with a whole line";

    std::vector<std::string> replay = ReplayArgs(recorded, recording);
    ASSERT_FALSE(replay.empty()) << recorded;
    replay.insert(replay.end(), {"--trace", (dir / "replay.jsonl").string(), "--prefs", (dir / "r.sqlite").string()});
    const auto played = test::RunProcess(FPS_BINARY, replay);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    // The replay runs every recorded frame, the one the kill cut short included: what
    // the window had traced is where the replay's trace begins.
    const std::vector<std::string> window = Lines(Read(dir / "window.jsonl"));
    const std::vector<std::string> replayed = Lines(Read(dir / "replay.jsonl"));
    ASSERT_GE(replayed.size(), window.size());
    ASSERT_GT(window.size(), 10u);
    for (size_t i = 0; i < window.size(); ++i) ASSERT_EQ(window[i], replayed[i]) << "line " << i + 1;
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
    // Frame times as a window has them: uneven, longer than the game's longest
    // step, and input after the last frame that steps nothing.
    const std::string script = Write("steps.script",
                                     "0 frame 0.25\n"
                                     "0.25 frame 0.5\n"
                                     "0.75 print DemoController.ticks\n"
                                     "0.75 frame 0.75\n"
                                     "1.5 key w down\n");
    const fs::path trace = dir / "trace.jsonl";
    auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"--headless", "--scene", "Demo", "--script", script, "--trace", trace.string(),
                                         "--prefs", (dir / "p.sqlite").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return test::RunProcess(FPS_BINARY, args);
    };
    // The demo's ticker logs "tick N" after each second of real time.
    auto ticks = [&] {
        std::vector<int64_t> frames;
        for (const auto& e : test::TraceEvents(trace, "log"))
            if (e.value("text", "").rfind("tick ", 0) == 0) frames.push_back(e["frame"].get<int64_t>());
        return frames;
    };
    auto lastFrame = [&] {
        int64_t last = 0;
        for (const auto& e : test::ReadJsonLines(trace)) last = std::max<int64_t>(last, e["frame"].get<int64_t>());
        return last;
    };

    auto r = run({});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto prints = test::TraceEvents(trace, "print");
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0]["frame"], 2);
    // Game time: the first step, then two steps cut to the game's longest.
    EXPECT_NEAR(prints[0]["time"].get<double>(), 0.25 + 1.0 / 3.0, 1e-6);
    EXPECT_EQ(ticks(), std::vector<int64_t>{3}) << "one second of real time passed in the third frame";
    EXPECT_EQ(lastFrame(), 3) << "three frames stepped, none after";

    // --frames still bounds the run; frames past the steps go at 1/fps.
    r = run({"--frames", "200", "--fps", "50"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<int64_t> later = ticks();
    ASSERT_GE(later.size(), 2u);
    EXPECT_EQ(later[0], 3);
    EXPECT_EQ(later[1], 3 + 50) << "the next second took 50 frames of 1/50 s";
    EXPECT_LE(lastFrame(), 200);
}
