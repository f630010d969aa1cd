// Broken content of every kind, through the real binary: `fps validate` and, where the
// first scene depends on it, a headless start each end with exit code 1 and nothing on
// stderr but the error lines, which name the file and the place in it. A crash, a
// sanitizer report (stack overflow, leak) or an uncaught exception fails the case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/ProcessRunner.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A first scene whose objects nest `levels` deep through "children".
std::string NestedScene(int levels) {
    // Each level opens an object and its children array, and as many closers follow the innermost
    // B; one level gives {"objects": [{"name": "A", "children": [{"name": "B"}]}]}. A level adds
    // two steps to the JSON path, a key and an index, so 40 levels reach 2 + 2 * 40 = 82 steps,
    // past the limit of 64.
    return R"({"objects": [)" + Repeat(R"({"name": "A", "children": [)", levels) + R"({"name": "B"})" +
           Repeat("]}", levels) + "]}";
}

std::string ManyObjects(int count) {
    std::string out = R"({"objects": [)";
    // The comma goes before each object but the first, as JSON allows none after the last. With
    // 100001 objects the last index is 100000, the first one over the limit.
    for (int i = 0; i < count; ++i) out += std::string(i ? "," : "") + R"({"name": "O"})";
    return out + "]}";
}

// One row of the table. The test picks the kind of breakage in a fixed order: an empty file name,
// then remove, then a non-empty from, and otherwise it writes text, so a row with an empty text
// and nothing else set leaves an empty file. Rows are filled by position, so reordering fields
// means reordering the table.
struct Breakage {
    const char* name;
    std::string file;      // relative to the content folder ("" for the folder itself)
    std::string text;      // new contents of the file, or
    std::string from, to;  // a replacement inside the shipped file, or
    bool remove = false;   // the file removed
    // Matched as a substring right after the path, so it may stop before the end of the message,
    // for instance ahead of a source line number.
    std::string expected;  // what follows "<content>/<file>: " in the error
    bool starts = false;   // the first scene depends on it: a headless start fails the same way
};

std::vector<Breakage> Breakages() {
    // 70 open brackets exceed the limit of 64: under "buttons" the reported path has 1 + 63 = 64
    // steps. The nested scene is stopped at the same depth, 2 + 2 * 31 = 64.
    const std::string deepJson = Repeat("[", 70) + Repeat("]", 70);
    // Both weapon kind cases replace the first "kind": 3 in the kit's file, so this path must lead
    // to the object that holds it.
    const std::string kWeapon = "/objects/0/children/0/children/0/children/0/components/0";  // in Kits/Player
    std::vector<Breakage> b = {
        // settings.json
        {"empty settings", "settings.json", "", "", "", false, "empty file (expected a JSON object)", true},
        {"truncated settings", "settings.json", "{\n  \"firstScene\": \"Sta", "", "", false,
         "malformed JSON at line 2, column 21: syntax error while parsing value - invalid string: missing closing "
         "quote",
         true},
        {"settings root not an object", "settings.json", R"(["Start"])", "", "", false,
         "/: expected an object of settings", true},
        {"settings number overflows", "settings.json", "{\"firstScene\": \"Start\",\n \"volume\": 1e400}", "", "",
         false, "malformed JSON at line 2, column 16: number overflow parsing '1e400'", true},
        {"setting not a string", "settings.json", R"({"firstScene": "Start", "packageIdentifier": 7})", "", "",
         false, "/packageIdentifier: expected a string", true},
        {"first scene not a string", "settings.json", R"({"firstScene": ["Start"]})", "", "", false,
         "/firstScene: expected a string", true},
        {"first scene not a plain name", "settings.json", R"({"firstScene": "../../etc/passwd"})", "", "", false,
         "/firstScene: \"../../etc/passwd\" is not a plain scene name", true},
        {"first scene missing", "settings.json", R"({"firstScene": "Nowhere"})", "", "", false,
         "/firstScene: no scene \"Nowhere\"", true},
        {"no first scene", "settings.json", R"({"packageIdentifier": "com.example.fps"})", "", "", false,
         "/firstScene: missing"},
        // the first scene
        {"first scene syntax", "scenes/Start.json", "{\"objects\": [\n  {\"name\": \"A\",, }\n]}", "", "", false,
         "malformed JSON at line 2, column 16: syntax error while parsing object key", true},
        {"first scene root not an object", "scenes/Start.json", "[]", "", "", false,
         "/: expected an object with \"objects\"", true},
        {"first scene number overflows", "scenes/Start.json",
         "{\"objects\": [{\"name\": \"A\",\n \"transform\": {\"position\": [0, -1e400, 0]}}]}", "", "", false,
         "malformed JSON at line 2, column 37: number overflow parsing '-1e400'", true},
        {"first scene nested too deep", "scenes/Start.json", NestedScene(40), "", "", false,
         "/objects/0" + Repeat("/children/0", 31) + ": nested deeper than 64 levels", true},
        {"first scene too large", "scenes/Start.json", "{\"objects\": []}" + std::string(17 << 20, ' '), "", "",
         false, std::to_string((17 << 20) + 15) + " bytes, more than the 16 MiB a content file may have", true},
        {"position beyond a float", "scenes/Start.json",
         R"({"objects": [{"name": "A", "transform": {"position": [0, 0, 1e39]}}]})", "", "", false,
         "/objects/0/transform/position/2: expected a finite number", true},
        {"first scene fails half-way", "scenes/Start.json", "", "\"objects\": [",
         R"("objects": [{"name": "X", "children": [{"name": "Y"}]}, {"name": "Bad", "layer": 99},)", false,
         "/objects/1/layer: expected a layer from 0 to 31", true},
        // another scene
        {"too many objects", "scenes/Demo.json", ManyObjects(100001), "", "", false,
         "/objects/100000: more than 100000 objects in one file"},
        // templates and the catalogues inside them
        {"template syntax", "resources/Kits/Grenade.json", "{\"objects\": [", "", "", false,
         "malformed JSON at line 1, column 14: syntax error while parsing value - unexpected end of input"},
        {"template root not an object", "resources/Kits/Grenade.json", "7", "", "", false,
         "/: expected an object with \"objects\""},
        {"catalogue number beyond a float", "resources/pluginMangers.json", "", "\"damageBar\": 0.55",
         "\"damageBar\": -3.5e38", false,
         "/objects/0/children/3/components/0/AllWeapons/0/damageBar: expected a finite number"},
        {"template number overflows", "resources/Kits/Grenade.json",
         R"({"objects": [{"name": "G", "transform": {"scale": [1, 1, 1e400]}}]})", "", "", false,
         "malformed JSON at line 1, column 62: number overflow parsing '1e400'"},
        {"weapon kind unknown", "resources/Kits/Player.json", "", "\"kind\": 3", "\"kind\": \"Sword\"", false,
         kWeapon + "/kind: unknown name \"Sword\" (expected Gun (0), Melee (1), Rocket (2) or Unarmed (3))"},
        {"weapon kind out of range", "resources/Kits/Player.json", "", "\"kind\": 3", "\"kind\": 4", false,
         kWeapon + "/kind: 4 is out of range (expected Gun (0), Melee (1), Rocket (2) or Unarmed (3))"},
        // sprites.json
        {"sprites root not an object", "sprites/sprites.json", "[]", "", "", false,
         "/: expected an object of sprite names"},
        {"sprite colour overflows", "sprites/sprites.json", R"({"Dot": {"color": [1, 1e999, 1]}})", "", "", false,
         "malformed JSON at line 1, column 27: number overflow parsing '1e999'"},
        {"sprite colour beyond a float", "sprites/sprites.json", R"({"Dot": {"color": [1, 1e300, 1]}})", "", "", false,
         "/Dot/color: expected a colour"},
        // the input map
        {"input map syntax", "data/input_map.json", "{\"buttons\": {\"Jump\": }", "", "", false,
         "malformed JSON at line 1, column 22: syntax error while parsing value"},
        {"input map number overflows", "data/input_map.json", R"({"deadZone": 2e308})", "", "", false,
         "malformed JSON at line 1, column 18: number overflow parsing '2e308'"},
        {"input map root not an object", "data/input_map.json", "\"keys\"", "", "", false,
         "/: expected an object with buttons and axes"},
        {"input map nested too deep", "data/input_map.json", "{\"buttons\": " + deepJson + "}", "", "", false,
         "/buttons" + Repeat("/0", 63) + ": nested deeper than 64 levels"},
        // sounds
        {"sound file truncated", "sounds/shot.wav", "RIFF", "", "", false, "file too small to be a WAV (4 bytes)"},
        // what code looks up by name
        {"sound code plays", "sounds/grenade_pull.wav", "", "", "", true, "missing; kits/fps/PlayerWeapons.cpp:"},
        {"template code builds", "resources/Kits/Player.json", "", "", "", true,
         "missing; kits/fps/FpsPlayerSpawner.cpp:"},
        {"scene code loads", "scenes/MainMenuUI.json", "", "", "", true, "missing; game/shell/SceneNames.h:"},
        // not a content folder
        {"not a content folder", "", "", "", "", false, "not a content folder"},
    };
    return b;
}

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string, and
// the search for the text to replace then fails.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every line of `err` is an error naming a file under `dir` (after `prefix`).
void ExpectOnlyErrorLines(const std::string& err, const std::string& prefix) {
    // Empty output passes here, so the callers also look for the expected message. A stray line,
    // such as one from a sanitizer report, lacks the prefix and fails.
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind(prefix, 0), 0u) << "unexpected output: " << line;
}

} // namespace

TEST(BrokenContentTest, EveryKindOfFileAndBreakageIsACleanErrorNamingTheFileAndPlace) {
    const fs::path shipped = FPS_DEFAULT_CONTENT_DIR;
    test::TempDir scratch("fps_broken_content");
    for (const Breakage& b : Breakages()) {
        SCOPED_TRACE(b.name);
        const fs::path dir = scratch.path / "content";
        // Without a fresh copy the breakages of earlier cases would pile up. On the first pass
        // there is nothing to remove, which is no error.
        fs::remove_all(dir);
        fs::copy(shipped, dir, fs::copy_options::recursive);
        const fs::path file = dir / b.file;
        if (b.file.empty()) {
            fs::remove(dir / "settings.json");
        } else if (b.remove) {
            fs::remove(file);
        } else if (!b.from.empty()) {
            std::string text = ReadText(file);
            const size_t at = text.find(b.from);
            // If the shipped text no longer holds the passage, the case would run on unbroken
            // content, so the test stops here.
            ASSERT_NE(at, std::string::npos) << b.from << " not in " << b.file;
            // Just the first match is replaced. In the half-way case the new objects go in front
            // of the shipped ones and end in a comma, so Bad stands at index 1, after X and its
            // child.
            text.replace(at, b.from.size(), b.to);
            // The unnamed stream closes at the end of the statement, so the contents are written
            // out before the binary reads them.
            std::ofstream(file, std::ios::binary) << text;
        } else {
            std::ofstream(file, std::ios::binary) << b.text;
        }
        // Joining an empty name leaves a trailing separator on the path, so the folder case is
        // named by dir itself.
        const std::string named = b.file.empty() ? dir.string() + ": " : file.string() + ": ";

        const test::ProcessResult v = test::RunProcess(FPS_BINARY, {"validate", "--content", dir.string()});
        // The exit code alone does not tell a reported error from another failure, so the message
        // and the remaining lines are checked too.
        EXPECT_EQ(v.exitCode, 1) << v.err;
        EXPECT_NE(v.err.find(named + b.expected), std::string::npos) << v.err;
        ExpectOnlyErrorLines(v.err, dir.string());
        EXPECT_EQ(v.out, "");

        if (b.starts) {
            // Five frames bound the run should the start succeed after all. The preferences go to
            // the scratch folder, outside the content copy.
            const test::ProcessResult r =
                test::RunProcess(FPS_BINARY, {"--headless", "--frames", "5", "--content", dir.string(), "--prefs",
                                              (scratch.path / "prefs.sqlite").string()});
            EXPECT_EQ(r.exitCode, 1) << r.err;
            EXPECT_NE(r.err.find(named + b.expected), std::string::npos) << r.err;
            // A start puts "fps: " before the path, validate does not.
            ExpectOnlyErrorLines(r.err, "fps: " + dir.string());
        }
    }
}

// The counterpart to the broken cases: shipped content must leave stderr empty in both commands,
// which ties the errors above to the breakages.
TEST(BrokenContentTest, ShippedContentValidatesAndStartsHeadless) {
    test::TempDir scratch("fps_shipped_start");
    const test::ProcessResult v = test::RunProcess(FPS_BINARY, {"validate", "--content", FPS_DEFAULT_CONTENT_DIR});
    ASSERT_EQ(v.exitCode, 0) << v.err;
    EXPECT_EQ(v.err, "");
    const test::ProcessResult r = test::RunProcess(
        FPS_BINARY, {"--headless", "--frames", "30", "--content", FPS_DEFAULT_CONTENT_DIR, "--prefs",
                     (scratch.path / "prefs.sqlite").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
}
