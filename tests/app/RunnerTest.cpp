/*
 * Runs the built FPS_BINARY with chosen arguments and judges it from outside, by its exit code,
 * its two output streams and the files it leaves behind. The fixture gives a test a scratch
 * folder; Write puts scripts and content there, Headless adds the flags for a windowless run with
 * its own prefs, and Fps starts the process and returns the result. Exit codes carry meaning
 * throughout: 0 for success, 1 for bad content or a missing pref, 2 for refused options and script
 * errors. A run within one test sees the prefs left by earlier runs there unless the file is
 * removed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/session/RunnerOptions.h"
#include "tests/app/ProcessRunner.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using test::RunProcess;

namespace {

// GoogleTest builds a new fixture object for each test, so files are shared between the runs
// inside one test but not between tests.
struct RunnerTest : ::testing::Test {
    // A scratch folder per test and process: suites of other build folders may run it at once.
    test::TempDir scratch{"fps_runner_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    // Must stay declared after scratch: members are initialised in declaration order, and this one
    // copies the path from it.
    const fs::path dir = scratch.path;

    // The temporary stream is destroyed at the end of its statement, which flushes and closes the
    // file before its path reaches a child process. An existing file is overwritten. Folders in
    // the name must exist already, since ofstream creates none.
    std::string Write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        std::ofstream(p) << text;
        return p.string();
    }
    // A file that cannot be opened gives an empty string rather than an error, so a caller has to
    // check for expected text before comparing two results.
    static std::string Read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Passes the arguments unchanged. Commands such as validate and prefs go through here
    // directly, because they take no run flags.
    test::ProcessResult Fps(std::vector<std::string> args) { return RunProcess(FPS_BINARY, args); }
    // Keeping the prefs file in the scratch folder stops a run from reading or changing prefs
    // stored elsewhere. The extra arguments follow the common ones.
    std::vector<std::string> Headless(std::vector<std::string> extra) {
        std::vector<std::string> a = {"--headless", "--prefs", (dir / "prefs.sqlite").string()};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
};

} // namespace

TEST_F(RunnerTest, ScriptErrorsNameTheLineAndStopTheRun) {
    struct Case {
        const char* script;
        const char* expected;
    };
    // Each expected text starts at the colon after the script path. Comments and blank lines count
    // as lines: in the second case the bad time stands third, so the message says 3.
    const Case cases[] = {
        {"0.5 jump\n", ":1: unknown action \"jump\""},
        {"# comment\n\nabc call DemoController.Delayed\n", ":3: expected a time in seconds"},
        {"0 call Nope.Delayed\n", ":1: unknown component type \"Nope\""},
        {"0 call DemoController.Fly\n", ":1: DemoController has no method \"Fly\""},
        {"0 call DemoController.Delayed now\n", ":1: DemoController.Delayed takes no argument"},
        {"0 print DemoController.nothing\n", ":1: DemoController has no field \"nothing\""},
        {"0 key space sideways\n", ":1: expected: key NAME down|up"},
        {"0 pointer 10 down\n", ":1: expected: pointer X Y down|up"},
        {"0 pointer 10 10 down sideways\n", ":1: expected: pointer X Y down|up [left|right|middle]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string script = Write("script.txt", c.script);
        // The small frame count bounds the run, so a script that is wrongly accepted ends soon and
        // fails on the exit code.
        auto r = Fps(Headless({"--script", script, "--frames", "5"}));
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(script + c.expected), std::string::npos) << r.err;
    }
}

TEST_F(RunnerTest, CallAndPrintDriveTheDemoScene) {
    // The direct call and the tap on the button both come before the print at 0.5, hence 2
    // presses. The later prints wait for work that the scene does over time.
    std::string script = Write("script.txt",
                               "0.1 call DemoController.OnButtonPressed\n"
                               "0.2 tap Canvas/Button\n"
                               "0.5 print DemoController.presses\n"
                               "2.5 print DemoController.delayedDone\n"
                               "3.2 print DemoController.ticks\n");
    // The run has to outlast the last script line: 4 seconds against a print at 3.2.
    auto r = Fps(Headless({"--scene", "Demo", "--script", script, "--seconds", "4"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "DemoController.presses = 2\nDemoController.delayedDone = true\nDemoController.ticks = 3\n");
}

TEST_F(RunnerTest, SameSeedAndScriptGiveTheSameTraceByteForByte) {
    // The quit line ends both runs at the same game time, so no length flag is needed.
    std::string script = Write("script.txt", "0.2 call DemoController.OnButtonPressed\n1.0 quit\n");
    auto first = Fps(Headless({"--scene", "Demo", "--script", script, "--seed", "7", "--trace", (dir / "a.jsonl").string()}));
    // The first run may have stored prefs. Without this removal the second would start from a
    // different state, and the traces could differ for a reason other than the seed or script.
    fs::remove(dir / "prefs.sqlite");
    auto second = Fps(Headless({"--scene", "Demo", "--script", script, "--seed", "7", "--trace", (dir / "b.jsonl").string()}));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    std::string a = Read(dir / "a.jsonl");
    // These three checks also prove that the trace was written; two unreadable files would both
    // read as empty and compare equal below.
    EXPECT_NE(a.find("\"event\":\"scene_load\""), std::string::npos);
    EXPECT_NE(a.find("\"event\":\"sound\""), std::string::npos);
    EXPECT_NE(a.find("\"event\":\"quit\""), std::string::npos);
    EXPECT_EQ(a, Read(dir / "b.jsonl"));
}

TEST_F(RunnerTest, BadContentExitsNonZeroWithTheMessage) {
    // Has to come before the two writes, which do not create folders.
    fs::create_directories(dir / "content" / "scenes");
    Write("content/settings.json", R"({"firstScene": "Broken"})");
    // The string "x" stands where ticks needs an integer. The error locates it by file name and by
    // a path of keys and zero-based indexes.
    Write("content/scenes/Broken.json", R"({"objects":[{"name":"A","components":[{"type":"DemoController","ticks":"x"}]}]})");
    auto r = Fps(Headless({"--content", (dir / "content").string(), "--scene", "Broken", "--frames", "3"}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Broken.json: /objects/0/components/0/ticks: expected an integer"), std::string::npos) << r.err;

    // No scene is named here, yet validate must report the same location as the run did.
    auto v = Fps({"validate", "--content", (dir / "content").string()});
    EXPECT_EQ(v.exitCode, 1);
    EXPECT_NE(v.err.find("Broken.json: /objects/0/components/0/ticks"), std::string::npos) << v.err;
}

TEST_F(RunnerTest, ShippedContentValidates) {
    // Without --content the binary checks its default content folder.
    auto v = Fps({"validate"});
    EXPECT_EQ(v.exitCode, 0) << v.err;
    EXPECT_NE(v.out.find("content ok"), std::string::npos);
}

TEST_F(RunnerTest, PrefsCommandsReadWhatTheGameWrote) {
    std::string prefs = (dir / "prefs.sqlite").string();
    // Each command is a separate process, so a value can reach the later list only through the
    // prefs file. These are assertions because the list means nothing if a set failed.
    ASSERT_EQ(Fps({"prefs", "set", "TotalCoins", "int", "250", "--prefs", prefs}).exitCode, 0);
    ASSERT_EQ(Fps({"prefs", "set", "Sensitivity", "float", "1.5", "--prefs", prefs}).exitCode, 0);
    auto list = Fps({"prefs", "list", "--prefs", prefs});
    // The list comes out by name and not in the order of writing: TotalCoins was set first but is
    // printed last. Name, type and value are separated by tabs.
    EXPECT_EQ(list.out, "Sensitivity\tfloat\t1.5\nTotalCoins\tint\t250\n");
    // A missing key is told by the exit code alone on this side: standard output stays empty, so a
    // calling shell script cannot mistake a message for a value.
    auto get = Fps({"prefs", "get", "Missing", "--prefs", prefs});
    EXPECT_EQ(get.exitCode, 1);
    EXPECT_TRUE(get.out.empty());
}

TEST_F(RunnerTest, PointerClickReachesTheButtonAndMissesElsewhere) {
    // The button sits at the centre, 60 px below it (canvas at 1280x720 = screen).
    std::string script = Write("script.txt",
                               "0.1 pointer 640 300 down\n0.2 pointer 640 300 up\n"
                               "0.3 pointer 100 100 down\n0.4 pointer 100 100 up\n"
                               "0.5 print DemoController.presses\n"
                               "0.6 tap Canvas/Nothing\n");
    auto r = Fps(Headless({"--scene", "Demo", "--script", script, "--seconds", "1"}));
    // The tap fails while the script is running, after the print at 0.5, so the run gives normal
    // output and still exits with 2. That is why no assertion on exit code 0 comes first.
    EXPECT_EQ(r.out, "DemoController.presses = 1\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(":6: no active button matches \"Canvas/Nothing\""), std::string::npos) << r.err;
}

TEST_F(RunnerTest, BadOptionsAreRefused) {
    EXPECT_EQ(Fps({"--headless", "--frames", "ten"}).exitCode, 2);
    // Both values are valid alone; giving two run lengths together is what gets refused.
    EXPECT_EQ(Fps({"--headless", "--frames", "3", "--seconds", "1"}).exitCode, 2);
    EXPECT_EQ(Fps({"--bogus"}).exitCode, 2);
    auto r = Fps({"--headless", "--screenshot", "1", (dir / "shot.png").string()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--screenshot needs the window: leave out --headless"), std::string::npos) << r.err;
}

TEST_F(RunnerTest, RunLengthsAndScriptLinesPastTheBoundsAreRefused) {
    // A run lasts at most a day of game time: 86400 s, or 86400 * fps frames.
    struct Case {
        // Left empty in the script cases, which add their own --script flag in the loop.
        std::vector<std::string> flags;
        const char* script;  // nullptr: no script
        const char* expected;
    };
    const char* const seconds = "--seconds takes a number of seconds from 0 to 86400 (a day), got ";
    const char* const time = ":1: expected a time in seconds from 0 to 86400 (a day), got ";
    // The form of the expected text depends on the case. With a script, a leading colon marks the
    // full text after the path, and otherwise it is the quoted value that follows the time
    // message. For --seconds it is the bare value, and for other flags a part of the message. The
    // frame cases are one past the limit: 86400 * 60 = 5184000 and 86400 * 10 = 864000.
    const Case cases[] = {
        {{"--seconds", "1e300"}, nullptr, "1e300"},
        {{"--seconds", "86400.5"}, nullptr, "86400.5"},
        {{"--seconds", "-1"}, nullptr, "-1"},
        {{"--seconds", "inf"}, nullptr, "inf"},
        {{"--seconds", "nan"}, nullptr, "nan"},
        {{"--frames", "5184001"}, nullptr, "--frames 5184001 is more than a day of game time at 60 fps (at most 5184000)"},
        {{"--fps", "10", "--frames", "864001"}, nullptr, "at 10 fps (at most 864000)"},
        {{"--frames", "99999999999999999999999"}, nullptr, "is more than a day of game time"},
        {{"--frames", "-3"}, nullptr, "--frames takes a whole number of frames, got \"-3\""},
        {{}, "1e300 quit\n", "\"1e300\""},
        {{}, "86401 quit\n", "\"86401\""},
        {{}, "-0.5 quit\n", "\"-0.5\""},
        {{}, "inf quit\n", "\"inf\""},
        {{}, "nan quit\n", "\"nan\""},
        {{}, "0 press Jumpp\n", ":1: unknown button \"Jumpp\" (the controls have \"Cancel\", \"Crouch\", \"Fire\", \"Fire Mode\", \"Fire1\""},
        {{}, "0 release Fire3\n", ":1: unknown button \"Fire3\""},
        {{}, "0 axis Forward 1\n", ":1: unknown axis \"Forward\" (the controls have \"Horizontal\", \"Mouse Scroll Wheel\", \"Mouse ScrollWheel\", \"Mouse X\""},
        {{}, "0 press Horizontal\n", ":1: \"Horizontal\" is an axis: use axis NAME VALUE"},
        {{}, "0 axis Jump 1\n", ":1: \"Jump\" is a button: use press or release"},
        {{}, "0 axis Mouse X 0.5\n", ":1: expected: axis NAME VALUE (a name with spaces in quotes: axis \"Mouse X\" 0.5)"},
        {{}, "0 axis \"Mouse X 0.5\n", ":1: unterminated quote in \"Mouse X 0.5"},
        {{}, "0 press \"Jump\n", ":1: unterminated quote in \"Jump"},
        {{}, "0 axis \"Mouse X\"0.5\n", ":1: expected a space after the closing quote in \"Mouse X\"0.5"},
    };
    for (const Case& c : cases) {
        // Cases without a script are labelled by their last flag value; back() needs a non-empty
        // list, which those cases have.
        SCOPED_TRACE(c.script ? c.script : c.flags.back());
        std::vector<std::string> args = c.flags;
        std::string expected = c.expected;
        if (c.script) {
            const std::string script = Write("script.txt", c.script);
            args.insert(args.end(), {"--script", script});
            // For "1e300 quit" this builds the script path, then the time message, then "1e300" in
            // quotes. front() needs a non-empty text, so a case must not leave its expected text
            // blank.
            expected = std::string(c.expected).front() == ':' ? script + c.expected : script + time + c.expected;
        } else if (c.flags[0] == "--seconds") {
            // The inner parentheses matter: they make a std::string first. Without them two
            // character pointers would be added, which does not compile.
            expected = seconds + ("\"" + expected + "\"");
        }
        auto r = Fps(Headless(args));
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
        // Refusal must come before anything is printed to standard output.
        EXPECT_EQ(r.out, "");
    }

    // The bounds themselves are allowed.
    const std::string edge = Write("edge.txt", "0 quit\n86400 quit\n");
    EXPECT_EQ(Fps(Headless({"--seconds", "86400", "--script", edge})).exitCode, 0);
    // Relies on the default of 60 fps, where 5184000 frames make exactly one day.
    EXPECT_EQ(Fps(Headless({"--frames", "5184000", "--script", edge})).exitCode, 0);
}

TEST_F(RunnerTest, MissingFoldersAndFolderScriptsAreNamed) {
    const std::string missing = (dir / "no-such-content").string();
    auto r = Fps(Headless({"--content", missing, "--frames", "1"}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("the content folder " + missing + " does not exist"), std::string::npos) << r.err;

    // An ordinary file given as the content folder must get a different message from a path that
    // does not exist.
    const std::string file = Write("settings.json", "{}");
    r = Fps(Headless({"--content", file, "--frames", "1"}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("the content folder " + file + " is not a folder"), std::string::npos) << r.err;

    // From here the script is at fault and not the content, so the exit code changes from 1 to 2.
    r = Fps(Headless({"--script", dir.string(), "--frames", "1"}));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(dir.string() + ": is a folder, not a script"), std::string::npos) << r.err;

    r = Fps(Headless({"--script", (dir / "missing.txt").string(), "--frames", "1"}));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find((dir / "missing.txt").string() + ": cannot be read"), std::string::npos) << r.err;
}

TEST_F(RunnerTest, ScriptsDriveAxesWithSpacesInTheirNames) {
    // A player's input read from the named axes and buttons, with the built-in
    // controls (no input map in this content folder).
    fs::create_directories(dir / "content" / "scenes");
    Write("content/scenes/Look.json",
          R"({"objects":[{"name":"Player","components":[{"type":"FpsInput"},{"type":"FpsInputFromDevices"}]}]})");
    // The prints come 0.1 s after the input lines, which leaves frames in between for the
    // components to pass the input on. The script also covers a comment after an action, and a
    // name without spaces written both with and without quotes.
    const std::string script = Write("look.txt",
                                     "0.1 axis \"Mouse X\" 0.5   # look right\n"
                                     "0.1 press \"Crouch\"\n"
                                     "0.2 print FpsInput.lookX\n"
                                     "0.2 print FpsInput.crouch\n"
                                     "0.3 axis \"Mouse X\" -0.25\n"
                                     "0.3 release Crouch\n"
                                     "0.4 print FpsInput.lookX\n"
                                     "0.4 print FpsInput.crouch\n");
    const std::string content = (dir / "content").string();
    // Neither a length flag nor a quit line is given, so the test relies on the run ending by
    // itself.
    auto r = Fps(Headless({"--content", content, "--scene", "Look", "--script", script}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "FpsInput.lookX = 0.5\nFpsInput.crouch = true\nFpsInput.lookX = -0.25\nFpsInput.crouch = false\n");
    EXPECT_EQ(r.err, "");

    // The names come from the content's input map when it has one.
    fs::create_directories(dir / "content" / "data");
    Write("content/data/input_map.json", R"({"axes": {"Look Sideways": {"mouse": {"x": 1}}}, "buttons": {}})");
    const std::string renamed = Write("renamed.txt", "0.1 axis \"Look Sideways\" 1\n0.2 axis \"Mouse X\" 1\n");
    r = Fps(Headless({"--content", content, "--scene", "Look", "--script", renamed}));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(renamed + ":2: unknown axis \"Mouse X\" (the controls have \"Look Sideways\")"), std::string::npos)
        << r.err;
}

TEST_F(RunnerTest, HelpListsEveryFlagAndCommandAndVersionPrintsTheProjectVersion) {
    auto help = Fps({"--help"});
    ASSERT_EQ(help.exitCode, 0) << help.err;
    std::vector<std::string> lines;
    std::istringstream in(help.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // One line per flag the parser accepts, starting with the flag and saying what it does.
    auto lineOf = [&](const std::string& start) {
        int found = 0;
        // rfind with position 0 is a prefix test, and the space after the name keeps a flag from
        // matching a longer one. The length check demands a description: for a name of 6
        // characters the line needs at least 19, of which the prefix takes 9.
        for (const std::string& l : lines)
            if (l.rfind("  " + start + " ", 0) == 0 && l.size() > start.size() + 12) ++found;
        return found;
    };
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(app::RunnerOptions::Flags().empty());
    for (const app::RunnerOptions::Flag& f : app::RunnerOptions::Flags()) {
        // shortName may be null. A flag that has one is listed with the short form first, then a
        // comma and the long name.
        const std::string start = f.shortName ? std::string(f.shortName) + ", " + f.name : std::string(f.name);
        // Exactly one line is required, so a flag listed twice fails just as a flag left out does.
        // Because the flags come from RunnerOptions, a new one needs a help line too.
        EXPECT_EQ(lineOf(start), 1) << f.name << " in\n" << help.out;
    }
    for (const char* command : {"fps validate", "fps prefs list", "fps prefs get", "fps prefs set"})
        EXPECT_EQ(lineOf(command), 1) << command << " in\n" << help.out;
    EXPECT_EQ(Fps({"-h"}).out, help.out);
    // Help wins over other flags: the text is the same and no run starts to add output.
    EXPECT_EQ(Fps({"--headless", "--help"}).out, help.out);

    auto version = Fps({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("fps ") + FPS_VERSION + "\n");
    // regex_match has to cover the whole string, so 1.2.3 passes while 1.2 or 1.2.3-beta fails.
    EXPECT_TRUE(std::regex_match(std::string(FPS_VERSION), std::regex(R"(\d+\.\d+\.\d+)"))) << FPS_VERSION;

    // An unknown option that begins with a known one must be refused, not taken as --help.
    auto bad = Fps({"--help-me"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("unknown option --help-me (fps --help lists the flags)"), std::string::npos) << bad.err;
}
