// What the recorder writes for window input, and that playing its script back
// leaves the engine's input state as the window left it, frame by frame; the
// script actions a recording needs (frame, wheel, screen, a pointer move) and
// their errors.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/desktop/InputMapper.h"
#include "app/runner/AppTypes.h"
#include "app/session/Script.h"
#include "app/session/ScriptPlayer.h"
#include "app/session/ScriptRecorder.h"
#include "engine/core/Engine.h"
#include "engine/input/InputState.h"
#include "engine/runtime/Services.h"
#include "tests/support/TestFiles.h"
#include "tests/support/InputEvents.h"

namespace fs = std::filesystem;
using app::InputMapper;
using app::Script;
using app::ScriptRecorder;
using engine::InputEvent;
using engine::InputEventType;
using engine::InputState;
using engine::InternName;

namespace {

using test::Key;
using test::Mouse;
using test::Motion;
using test::Wheel;
// Window events go through an InputMapper into an InputState while a ScriptRecorder writes them as
// script lines, and the tests compare both the text and what it does when played back. Record
// drives the recording side and Replay the playing side. They take a snapshot at the same point of
// a frame, after its input and before the frame ends, so the two lists can be compared entry by
// entry. The table kCases feeds both the test of the exact text and the test of the replay. The
// remaining tests call the recorder, its number format or the script parser directly.
InputEvent FocusLost() {
    InputEvent e;
    e.type = InputEventType::FocusLost;
    return e;
}

// Binary mode keeps line ends as they are on disk. The file is opened anew on each call, so a test
// can look at what has reached it while the recorder still holds it open. A file that cannot be
// opened reads as an empty string.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The script lines of a recording, without the comment at the top.
std::string Body(const std::string& text) {
    std::string out;
    std::istringstream lines(text);
    // Only a '#' in the first column drops a line, so a recorded key such as 0 key "#" down stays.
    // Blank lines go too, and each line kept ends in one newline.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#') out += line + "\n";
    return out;
}

// Everything the game can read of the inputs a test touches, as one line.
std::string Snapshot(const InputState& s) {
    std::ostringstream o;
    // Numbers go out with the stream's default six significant digits, so axes, pointer and wheel
    // are compared to that precision; the frame steps are compared exactly, apart from this text.
    for (const char* axis : {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel"})
        o << axis << "=" << s.Axis(InternName(axis)) << " ";
    for (const char* button : {"Fire1", "Fire2", "Jump", "Sprint", "NextWeapon"}) {
        const engine::NameId n = InternName(button);
        // Three flags run together: held, went down, went up. Keeping the two edges beside the
        // held state shows a press replayed one frame late, even if the button ends up held all
        // the same.
        o << button << "=" << s.Button(n) << s.ButtonDown(n) << s.ButtonUp(n) << " ";
    }
    for (const char* key : {"w", "d", "space", "left shift", "#", "\""}) {
        const engine::NameId n = InternName(key);
        o << "key " << key << "=" << s.Key(n) << s.KeyDown(n) << s.KeyUp(n) << " ";
    }
    for (int b = 0; b < 3; ++b) o << "p" << b << "=" << s.PointerButton(b) << s.PointerButtonDown(b) << s.PointerButtonUp(b) << " ";
    o << "pointer=" << s.pointer().x << "," << s.pointer().y << " wheel=" << s.wheel() << " any=" << s.anyKey();
    return o.str();
}

struct Case {
    const char* name;
    // An empty inner list is still a frame: it is stepped and recorded, which shows what the
    // mapper ends by itself when no event arrives.
    std::vector<std::vector<InputEvent>> frames;  // the window's events before each frame
    // The times in these lines hold for steps of 1/64 s only, so the replay test, which also uses
    // other steps, does not look at them.
    const char* lines;                            // the recording, without its header
};

// A window: the built-in controls on a 1280x720 drawable, frames of 1/64 s.
struct Recording {
    // Filled by Record only; Replay leaves it empty, so two recordings are compared by snapshots
    // and steps and not as a whole.
    std::string text;
    std::vector<std::string> snapshots;  // the input state as each frame starts
    std::vector<double> steps;
};

Recording Record(const fs::path& file, const Case& c, double step) {
    InputMapper mapper;
    // Window and drawable have the same size, so pointer positions need no scaling and only y is
    // turned over: 50 from the top becomes 720 - 50 = 670 in the script.
    mapper.SetViewport({1280, 720}, {1280, 720});
    InputState state;
    ScriptRecorder recorder;
    std::string error;
    EXPECT_TRUE(recorder.Open(file.string(), error)) << error;
    recorder.Header({"replay: fps --headless --script FILE"}, 1280, 720);
    Recording out;
    double now = 0.0;
    for (const std::vector<InputEvent>& events : c.frames) {
        // Recording starts before the mapper's BeginFrame because that call writes input too: in a
        // frame without events it is what returns "Mouse X" to 0 and releases NextWeapon. Begun
        // later, the recording would miss those lines and the replay would keep the old values.
        recorder.BeginInput(state, now);
        mapper.BeginFrame(state);
        for (const InputEvent& e : events) mapper.Handle(e, state);
        recorder.EndInput();
        // The size equals the one given to Header, so no screen line is written, and the expected
        // lines of kCases have none.
        recorder.Screen(1280, 720);
        recorder.Frame(step);
        // Taken before EndFrame, which closes the input frame; afterwards this frame's presses and
        // releases could no longer be compared with those of the replay.
        out.snapshots.push_back(Snapshot(state));
        out.steps.push_back(step);
        state.EndFrame();  // as the engine does at the end of the frame
        // Times are running sums. Steps of 1/64 add up without rounding (0, 0.015625, 0.03125),
        // which lets kCases spell them out; sums of 1/60 do round, and the recording has to carry
        // the rounded value.
        now += step;
    }
    recorder.Finish();
    out.text = Read(file);
    return out;
}

// The button and axis names come from a fresh InputMapper, the same class that produces the
// recorded input, so the parser is given the very names a recording can contain.
app::ScriptInputs Inputs() {
    InputMapper mapper;
    app::ScriptInputs inputs;
    inputs.buttons = mapper.ButtonNames();
    inputs.axes = mapper.AxisNames();
    return inputs;
}

// Plays a recording headless, as the runner does, and snapshots the input each frame.
Recording Replay(const std::string& text) {
    Script script;
    std::string error;
    EXPECT_TRUE(Script::Parse(text, "rec", Inputs(), script, error)) << error;
    engine::Engine engine;
    app::ScriptPlayer player(script, "rec");
    Recording out;
    bool quit = false;
    while (!player.finished() && !quit) {
        // The order matches Record: first the actions due now, then the step, then the snapshot,
        // and only then the engine's frame. A snapshot after engine.Frame would show the state one
        // frame too late.
        EXPECT_TRUE(player.RunDue(engine, quit, error)) << error;
        const std::optional<double> step = player.TakeStep();
        // No step means the script has no further frame to run, so actions left after the last
        // frame line add no snapshot.
        if (!step) break;
        out.snapshots.push_back(Snapshot(engine.services().input));
        out.steps.push_back(*step);
        engine.Frame(*step);
    }
    return out;
}

// Traced values: window y 20 becomes 720 - 20 = 700. Mouse motion counts 0.1 a unit and adds up
// within a frame, so x moves of 3 and 2 write 0.3 and then 0.5, while a y move of -2 writes 0.2.
// One input can drive several names, as the left button does with Fire and Fire1, and each gets
// its own line. The order of lines is part of what is expected.
const Case kCases[] = {
    {"a key held over a frame drives the key and its axis",
     {{Key("w", true)}, {}, {Key("w", false)}},
     "0 key w down\n0 axis Vertical 1\n0 frame 0.015625\n"
     "0.015625 frame 0.015625\n"
     "0.03125 key w up\n0.03125 axis Vertical 0\n0.03125 frame 0.015625\n"},
    {"a click moves the pointer and presses there: one line",
     {{Motion(100, 50, 0, 0), Mouse(0, true, 100, 50)}, {Mouse(0, false, 100, 50)}},
     "0 pointer 100 670 down\n0 press Fire\n0 press Fire1\n0 frame 0.015625\n"
     "0.015625 pointer 100 670 up\n0.015625 release Fire\n0.015625 release Fire1\n0.015625 frame 0.015625\n"},
    {"mouse look writes the frame's motion, and its end the next frame",
     {{Motion(10, 20, 3, -2), Motion(12, 20, 2, 0)}, {}},
     "0 pointer 10 700\n0 axis \"Mouse X\" 0.3\n0 axis \"Mouse Y\" 0.2\n"
     "0 pointer 12 700\n0 axis \"Mouse X\" 0.5\n0 frame 0.015625\n"
     "0.015625 axis \"Mouse X\" 0\n0.015625 axis \"Mouse Y\" 0\n0.015625 frame 0.015625\n"},
    {"a wheel step scrolls and presses next weapon for one frame",
     {{Wheel(1)}, {}},
     "0 wheel 1\n0 press NextWeapon\n0 press \"Select Next Weapon\"\n0 axis \"Mouse Scroll Wheel\" 0.1\n"
     "0 axis \"Mouse ScrollWheel\" 0.1\n0 frame 0.015625\n"
     "0.015625 release NextWeapon\n0.015625 release \"Select Next Weapon\"\n"
     "0.015625 axis \"Mouse Scroll Wheel\" 0\n0.015625 axis \"Mouse ScrollWheel\" 0\n0.015625 frame 0.015625\n"},
    {"a press and release in one frame are both written, names in quotes where needed",
     {{Key("left shift", true), Key("#", true), Key("left shift", false), Key("\"", true)}},
     "0 key \"left shift\" down\n0 press Sprint\n0 key \"#\" down\n0 key \"left shift\" up\n0 release Sprint\n"
     "0 key \" down\n0 frame 0.015625\n"},
    {"losing the focus lets go of what was held",
     {{Key("d", true), Mouse(1, true, 5, 5)}, {FocusLost()}},
     "0 key d down\n0 axis Horizontal 1\n0 pointer 5 715 down right\n0 press Fire2\n0 press Zoom\n"
     "0 frame 0.015625\n"
     "0.015625 key d up\n0.015625 pointer 5 715 up right\n0.015625 release Fire2\n0.015625 release Zoom\n"
     "0.015625 axis Horizontal 0\n0.015625 frame 0.015625\n"},
};

// The running test's name is part of the folder name, so two tests of this fixture do not ask for
// the same folder.
struct ScriptRecorderTest : ::testing::Test {
    test::TempDir scratch{"fps_recorder_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
};

} // namespace

TEST_F(ScriptRecorderTest, WritesTheWindowsInputAsScriptLines) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // All cases write to the same path, so Open has to start the file empty; lines left from
        // the case before would show up in Body.
        const Recording r = Record(scratch.path / "rec.script", c, 1.0 / 64.0);
        // Searching backwards from position 0 can match only at the very start, so this asks that
        // the header line comes first in the file.
        EXPECT_EQ(r.text.rfind("# replay: fps --headless --script FILE\n", 0), 0u) << r.text;
        EXPECT_EQ(Body(r.text), c.lines);
    }
}

TEST_F(ScriptRecorderTest, PlayingTheRecordingBackGivesTheSameInputEveryFrame) {
    // 1/64 is exact in binary and the other two are not, so they show whether times and steps
    // survive being written as text and read back.
    for (const double step : {1.0 / 64.0, 1.0 / 60.0, 0.0123456789}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + " at steps of " + std::to_string(step));
            const Recording recorded = Record(scratch.path / "rec.script", c, step);
            const Recording replayed = Replay(recorded.text);
            // Doubles are compared with ==, without a tolerance: a step that came back one bit off
            // would fail here.
            EXPECT_EQ(replayed.steps, recorded.steps);
            EXPECT_EQ(replayed.snapshots, recorded.snapshots);
        }
    }
}

TEST_F(ScriptRecorderTest, ScriptActionsAreWrittenAsGivenAndTheScreenWhenItChanges) {
    app::RegisterAppTypes();
    Script script;
    std::string error;
    ASSERT_TRUE(Script::Parse("0 print DemoController.ticks   # a comment\n0 tap \"Canvas/Big Button\"\n", "s", Inputs(),
                              script, error))
        << error;
    ScriptRecorder recorder;
    const fs::path file = scratch.path / "rec.script";
    ASSERT_TRUE(recorder.Open(file.string(), error)) << error;
    recorder.Header({"x"}, 1280, 720);
    InputState state;
    // Both actions were parsed with time 0 but come out at 0.5: the recorder stamps a line with
    // the time given to BeginInput, not with the action's own.
    recorder.BeginInput(state, 0.5);
    for (const app::ScriptAction& a : script.actions()) recorder.Action(a);
    recorder.EndInput();
    recorder.Screen(1280, 720);
    recorder.Frame(0.1);
    recorder.BeginInput(state, 0.6);
    recorder.EndInput();
    // Differs from the size last known, so a screen line is written ahead of this frame's line;
    // the first frame repeated the header's 1280x720 and wrote none.
    recorder.Screen(1920, 1080);
    recorder.Frame(0.1);
    // A quit after the last frame is kept.
    recorder.BeginInput(state, 0.7);
    recorder.Action(script.actions()[0]);
    // Called with the input still open and no Frame to follow, so Finish itself has to write out
    // the waiting line.
    recorder.Finish();
    EXPECT_EQ(Body(Read(file)),
              "0.5 print DemoController.ticks\n0.5 tap \"Canvas/Big Button\"\n0.5 frame 0.1\n"
              "0.6 screen 1920 1080\n0.6 frame 0.1\n0.7 print DemoController.ticks\n");
    EXPECT_EQ(state.listener(), nullptr) << "the recorder lets go of the input state";
}

TEST_F(ScriptRecorderTest, EachFrameIsOnDiskBeforeTheFrameRuns) {
    ScriptRecorder recorder;
    const fs::path file = scratch.path / "rec.script";
    std::string error;
    ASSERT_TRUE(recorder.Open(file.string(), error)) << error;
    recorder.Header({"x"}, 1280, 720);
    InputState state;
    recorder.BeginInput(state, 0.0);
    // Set on the state directly, without a mapper, so only the key line appears; the axis line
    // seen in kCases comes from the mapper's own write.
    state.SetKey(InternName("w"), true);
    recorder.EndInput();
    // Lines wait in the recorder until Frame, which puts the input and its frame line on disk
    // together.
    EXPECT_EQ(Body(Read(file)), "") << "nothing before the frame is stepped";
    recorder.Frame(0.02);
    EXPECT_EQ(Body(Read(file)), "0 key w down\n0 frame 0.02\n") << "the frame is on disk while the recorder is open";
    // Input outside BeginInput/EndInput (the game's own writes during a frame) is not recorded.
    state.SetKey(InternName("d"), true);
    recorder.Finish();
    EXPECT_EQ(Body(Read(file)), "0 key w down\n0 frame 0.02\n");
}

TEST_F(ScriptRecorderTest, AFileThatCannotBeWrittenIsNamed) {
    ScriptRecorder recorder;
    std::string error;
    // The parent folder is absent. Open has to fail and name the full path, and must not create
    // the folder on the way.
    const fs::path missing = scratch.path / "no such folder" / "rec.script";
    EXPECT_FALSE(recorder.Open(missing.string(), error));
    EXPECT_NE(error.find("cannot write the recording " + missing.string()), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(missing.parent_path()));
}

TEST(ScriptRecorderNumbers, ReadBackToTheSameBits) {
    // Hard cases for a decimal format: 0.1 + 0.2 needs 17 digits, 5e-324 is the smallest double
    // above 0, and the last value is the direct neighbour of 0.1.
    const double values[] = {0.0, 1.0 / 60.0, 0.1 + 0.2, 1e-300, 5e-324, 86399.99999999999, 0.016666666666666666,
                             std::nextafter(0.1, 1.0)};
    for (const double v : values) {
        const std::string text = ScriptRecorder::Number(v);
        // Not among the values, so a conversion that stores nothing cannot pass for a match.
        double back = -1.0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(r.ec, std::errc()) << text;
        // Compares the bytes, which is stricter than ==: a 0.0 that came back as -0.0 would fail.
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text;
    }
}

TEST(ScriptRecordingActions, ParseAndRefuseBadArguments) {
    Script script;
    std::string error;
    // The last line holds a lone quote mark as the key's name. It has to be read as the name
    // itself and not as the start of a quoted one, since the recorder writes that key in just this
    // form.
    ASSERT_TRUE(Script::Parse("0 pointer 10.5 20\n0 wheel -2\n0 screen 1920 1080\n0 frame 0.016666666666666666\n"
                              "0 key \" down\n",
                              "s", Inputs(), script, error))
        << error;
    ASSERT_EQ(script.actions().size(), 5u);
    const auto& a = script.actions();
    EXPECT_TRUE(a[0].moveOnly);
    EXPECT_EQ(a[0].x, 10.5f);
    EXPECT_EQ(a[1].value, -2.0f);
    EXPECT_EQ(a[2].width, 1920);
    EXPECT_EQ(a[2].height, 1080);
    EXPECT_EQ(a[3].seconds, 0.016666666666666666);
    EXPECT_EQ(a[4].text, "\"");
    EXPECT_TRUE(script.stepsFrames());
    EXPECT_FALSE(a[2].WritesInput());
    EXPECT_TRUE(a[1].WritesInput());

    struct Bad {
        const char* line;
        const char* expected;
    };
    // Each expected text is only a part of the message: "s" is the name passed to Parse and 1 the
    // line. The values sit outside the allowed ranges (1.5 for 0 to 1, 32 for 64 to 8192), are no
    // number, or come in the wrong count. A nan compares false with both bounds, so a plain test
    // for too small or too large would let it through.
    const Bad bad[] = {
        {"0 frame\n", "s:1: expected: frame SECONDS"},
        {"0 frame -0.01\n", "s:1: expected: frame SECONDS"},
        {"0 frame 1.5\n", "from 0 to 1"},
        {"0 frame nan\n", "got \"nan\""},
        {"0 frame 0.1 0.2\n", "s:1: expected: frame SECONDS"},
        {"0 wheel 0\n", "s:1: expected: wheel STEPS"},
        {"0 wheel up\n", "s:1: expected: wheel STEPS"},
        {"0 wheel 1 2\n", "s:1: expected: wheel STEPS"},
        {"0 screen 1280\n", "s:1: expected: screen WIDTH HEIGHT"},
        {"0 screen 32 720\n", "from 64 to 8192"},
        {"0 screen 1280.5 720\n", "s:1: expected: screen WIDTH HEIGHT"},
        {"0 screen 1280 720 2\n", "s:1: expected: screen WIDTH HEIGHT"},
        {"0 pointer 10 10 sideways\n", "s:1: expected: pointer X Y down|up"},
        {"0 pointer 10\n", "or pointer X Y to move it"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.line);
        Script s;
        EXPECT_FALSE(Script::Parse(b.line, "s", Inputs(), s, error));
        EXPECT_NE(error.find(b.expected), std::string::npos) << error;
    }
}
