/*
 * Calls PrefsCommand::Run in this process with argument lists and checks its exit code and its two
 * output streams. The tests expect 0 for success, 1 for an absent key, 2 for wrong usage or input,
 * and 3 when the store cannot be read or saved. RunPrefs captures one call and RunHere points it
 * at the test's own file, so values pass from one call to the next only through that file. Some
 * tests also open the file with PrefStore, or compare the folder before and after, to see what a
 * command really did.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/PrefStore.h"
#include "engine/prefs/PrefsCommand.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

using engine::PrefsCommand;
using engine::PrefStore;
using engine::PrefType;
using prefs_test::TempDir;

namespace {

struct Result {
    int code;
    std::string out;
    std::string err;
};

// Each call gets new streams, so the output belongs to that command alone.
Result RunPrefs(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    int code = PrefsCommand::Run(args, out, err);
    return {code, out.str(), err.str()};
}

class PrefsCommandTest : public testing::Test {
protected:
    // Runs with --prefs pointing at this test's store, appended at the end.
    Result RunHere(std::vector<std::string> args) {
        // The option goes last, so argument lists that contain "--" must use RunPrefs instead:
        // after "--" these two words would be plain values.
        args.push_back("--prefs");
        args.push_back(path);
        return RunPrefs(args);
    }

    // Must stay above path, whose initializer calls it; members are initialized in the order they
    // are declared.
    TempDir dir;
    std::string path = dir.File("prefs.sqlite");
};

TEST_F(PrefsCommandTest, SetThenGetAndList) {
    EXPECT_EQ(RunHere({"set", "video.fov", "float", "90.5"}).code, 0);
    EXPECT_EQ(RunHere({"set", "audio.volume", "int", "-12"}).code, 0);
    EXPECT_EQ(RunHere({"set", "name", "string", "Ann \"the\" Gunner"}).code, 0);
    EXPECT_EQ(RunHere({"set", "sens", "float", "0.1"}).code, 0);
    // The sign is accepted on input but not kept, so the value is printed as "7" below.
    EXPECT_EQ(RunHere({"set", "audio.volume", "int", "+7"}).code, 0); // overwrite

    Result get = RunHere({"get", "audio.volume"});
    EXPECT_EQ(get.code, 0);
    EXPECT_EQ(get.out, "7\n");
    EXPECT_EQ(get.err, "");
    EXPECT_EQ(RunHere({"get", "sens"}).out, "0.1\n");
    EXPECT_EQ(RunHere({"get", "name"}).out, "Ann \"the\" Gunner\n");

    Result list = RunHere({"list"});
    EXPECT_EQ(list.code, 0);
    // One line per key with tabs between key, type and value, sorted by key rather than by the
    // order of the sets. Quotes are printed as they are.
    EXPECT_EQ(list.out,
              "audio.volume\tint\t7\n"
              "name\tstring\tAnn \"the\" Gunner\n"
              "sens\tfloat\t0.1\n"
              "video.fov\tfloat\t90.5\n");
    EXPECT_EQ(list.err, "");

    // What the tool wrote is what the game reads.
    PrefStore store;
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetFloat("sens"), 0.1f);
    EXPECT_EQ(store.GetInt("audio.volume"), 7);
}

// No file exists at this point, and a missing store counts as an empty one.
TEST_F(PrefsCommandTest, ListOfAnEmptyStorePrintsNothing) {
    Result list = RunHere({"list"});
    EXPECT_EQ(list.code, 0);
    EXPECT_EQ(list.out, "");
}

TEST_F(PrefsCommandTest, PrefsOptionMayComeAnywhere) {
    // The option may even stand between the type and the value, and its path may follow as the
    // next word or after "=".
    const std::vector<std::vector<std::string>> forms = {
        {"--prefs", path, "set", "a", "int", "1"},
        {"set", "--prefs", path, "a", "int", "2"},
        {"set", "a", "int", "--prefs", path, "3"},
        {"set", "a", "int", "4", "--prefs=" + path},
    };
    // Each form sets a different number, 1 to 4, so a set that silently did nothing would leave
    // the previous number showing.
    int expected = 1;
    for (const auto& args : forms) {
        Result r = RunPrefs(args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(RunPrefs({"get", "--prefs", path, "a"}).out, std::to_string(expected) + "\n");
        ++expected;
    }
}

TEST_F(PrefsCommandTest, AcceptsEdgeValues) {
    struct Case {
        const char* type;
        std::string value;
        const char* printed;
    };
    // The printed form is the stored value's own, not the typed text: "007" gives 7 and "1e-3"
    // gives 0.001. The string "-5" shows that a leading dash alone does not make a word an option.
    const Case cases[] = {
        {"int", "-2147483648", "-2147483648"},
        {"int", "2147483647", "2147483647"},
        {"int", "007", "7"},
        {"float", "-0", "-0"},
        {"float", "1e-3", "0.001"},
        {"float", "3.4028235e38", "3.4028235e+38"},
        {"string", "", ""},
        {"string", "-5", "-5"},
        {"string", "h\xC3\xA9 \xF0\x9F\x8E\xAE", "h\xC3\xA9 \xF0\x9F\x8E\xAE"},
    };
    for (const Case& c : cases) {
        // All cases reuse the key "k", so most sets also overwrite a value of the same type and
        // some change the type.
        Result set = RunHere({"set", "k", c.type, c.value});
        EXPECT_EQ(set.code, 0) << c.type << " " << c.value << ": " << set.err;
        EXPECT_EQ(RunHere({"get", "k"}).out, std::string(c.printed) + "\n") << c.type << " " << c.value;
    }
    // After "--" an option-like word is a plain value.
    EXPECT_EQ(RunPrefs({"--prefs", path, "set", "k", "string", "--", "--prefs"}).code, 0);
    EXPECT_EQ(RunHere({"get", "k"}).out, "--prefs\n");
}

TEST_F(PrefsCommandTest, GetOfAnAbsentKeyFails) {
    // With another key present, the failure below can only be about the missing key, not about a
    // missing store.
    RunHere({"set", "present", "int", "1"});
    Result r = RunHere({"get", "absent"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("absent"), std::string::npos);
}

TEST_F(PrefsCommandTest, BadTypeOrValueWritesNothing) {
    struct Case {
        const char* type;
        const char* value;
    };
    // Type names must match exactly, and the whole text must be a number, without spaces, suffixes
    // or a decimal comma. The two large ints lie one step outside the 32-bit range, and 1e40 is
    // above the largest float, about 3.4e38. Infinity is refused here although PrefStore itself
    // can store it.
    const Case cases[] = {
        {"integer", "5"}, {"Int", "5"},     {"bool", "true"},   {"int", ""},          {"int", "12x"},
        {"int", "1.5"},   {"int", " 5"},    {"int", "5 "},      {"int", "2147483648"}, {"int", "-2147483649"},
        {"int", "0x10"},  {"int", "+-1"},   {"float", ""},      {"float", "abc"},      {"float", "1.5f"},
        {"float", "nan"}, {"float", "inf"}, {"float", "-inf"},  {"float", "1e40"},     {"float", "1,5"},
    };
    // No store file may appear from a rejected command.
    for (const Case& c : cases) {
        Result r = RunHere({"set", "k", c.type, c.value});
        EXPECT_EQ(r.code, 2) << c.type << " '" << c.value << "'";
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(r.err.empty());
    }
    // So the type and value are checked before the store is opened for writing, which would create
    // the file.
    EXPECT_FALSE(std::filesystem::exists(path));

    // An existing value survives a rejected overwrite.
    ASSERT_EQ(RunHere({"set", "k", "int", "7"}).code, 0);
    for (const Case& c : cases) RunHere({"set", "k", c.type, c.value});
    PrefStore store;
    ASSERT_TRUE(store.Open(path));
    auto entry = store.Find("k");
    // Fatal, because entry is dereferenced next.
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type, PrefType::Int);
    EXPECT_EQ(entry->text, "7");
}

TEST_F(PrefsCommandTest, BadKeyIsRejected) {
    for (const char* key : {"", "two\nlines", "tab\tkey"}) {
        Result r = RunHere({"set", key, "int", "1"});
        EXPECT_EQ(r.code, 2);
        EXPECT_FALSE(r.err.empty());
    }
    // The code alone would not show whether a rejected key had still been written.
    EXPECT_EQ(RunHere({"list"}).out, "");
}

TEST_F(PrefsCommandTest, UsageErrors) {
    // These are errors in the shape of the command: no command or an unknown one, too few or too
    // many words, and an option without a path, with an empty one or given twice.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"get"},
        {"get", "a", "b"},
        {"set"},
        {"set", "k"},
        {"set", "k", "int"},
        {"set", "k", "int", "1", "extra"},
        {"list", "extra"},
        {"list", "--prefs"},
        {"list", "--prefs="},
        {"list", "--prefs", path, "--prefs", path},
        {"--prefs", path},
    };
    for (const auto& args : cases) {
        std::string shown;
        // The brackets keep empty arguments and word boundaries visible in a failure message.
        for (const auto& a : args) shown += "[" + a + "]";
        Result r = RunPrefs(args);
        EXPECT_EQ(r.code, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_NE(r.err.find("usage: fps prefs"), std::string::npos) << shown;
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(PrefsCommandTest, WithoutPrefsOptionUsesTheDefaultPath) {
    // Points the default path into the temporary folder, so the test does not touch the user's own
    // store. The "data" folder does not exist yet, so set has to create it.
    prefs_test::ScopedEnv xdg("XDG_DATA_HOME", dir.File("data"));
    EXPECT_EQ(RunPrefs({"set", "k", "int", "5"}).code, 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.File("data/fps/prefs.sqlite")));
    EXPECT_EQ(RunPrefs({"get", "k"}).out, "5\n");
    EXPECT_EQ(RunPrefs({"list"}).out, "k\tint\t5\n");
}

TEST_F(PrefsCommandTest, BrokenStoreIsReportedOnErrAndReplaced) {
    prefs_test::WriteBytes(path, "this is not a database at all, not even close to one");
    Result r = RunHere({"set", "k", "int", "1"});
    // Replacing a broken store does not make the command fail: the value was saved, and the notice
    // on err is only a report.
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.err.find(path + ".broken-1"), std::string::npos) << r.err;
    EXPECT_EQ(RunHere({"get", "k"}).out, "1\n");
}

TEST_F(PrefsCommandTest, ListEscapesFieldsSoLinesCannotBeForgedAndGetPrintsTheRawValue) {
    // Keys with control characters cannot be set by the tool, but a file edited by
    // hand can hold them.
    prefs_test::MakeDatabase(path, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);"
                                   "INSERT INTO prefs VALUES ('tab\tkey', 'int', 1);"
                                   "INSERT INTO prefs VALUES ('line\nkey', 'int', 2);");
    ASSERT_EQ(RunHere({"set", "back\\slash", "string", "C:\\new\\table"}).code, 0);
    // Printed raw, this value would add a second line to the list that looks like an entry
    // "TotalCoins" of type int.
    ASSERT_EQ(RunHere({"set", "name", "string", "Ann\nTotalCoins\tint\t999999"}).code, 0);
    // Holds a real newline and also a backslash followed by the letter n. Doubling backslashes
    // keeps them apart: the first is listed as \n, the second as \\n.
    ASSERT_EQ(RunHere({"set", "crlf", "string", "a\r\nb\\n"}).code, 0);

    Result list = RunHere({"list"});
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_EQ(list.out,
              "back\\\\slash\tstring\tC:\\\\new\\\\table\n"
              "crlf\tstring\ta\\r\\nb\\\\n\n"
              "line\\nkey\tint\t2\n"
              "name\tstring\tAnn\\nTotalCoins\\tint\\t999999\n"
              "tab\\tkey\tint\t1\n");

    // get prints a single value, so there are no other fields or lines to confuse it with, and no
    // escaping is done.
    EXPECT_EQ(RunHere({"get", "name"}).out, "Ann\nTotalCoins\tint\t999999\n");
    EXPECT_EQ(RunHere({"get", "back\\slash"}).out, "C:\\new\\table\n");
}

TEST_F(PrefsCommandTest, ReadingCommandsLeaveTheFolderAsItWas) {
    struct Case {
        const char* name;
        std::string path;
        std::function<void(const std::string&)> make;
        int listCode;
        int getCode;
    };
    // A missing or empty file reads as an empty store, so list succeeds and get returns 1 for the
    // absent key. A broken file or a folder in its place gives 3 for both commands.
    const Case cases[] = {
        {"missing store in a missing folder", dir.File("sub/prefs.sqlite"), [](const std::string&) {}, 0, 1},
        {"good store", dir.File("good.sqlite"),
         [](const std::string& p) {
             PrefStore store;
             ASSERT_TRUE(store.Open(p));
             store.SetInt("k", 1);
         },
         0, 0},
        {"empty file", dir.File("empty.sqlite"), [](const std::string& p) { prefs_test::WriteBytes(p, ""); }, 0, 1},
        {"broken store", dir.File("broken.sqlite"),
         [](const std::string& p) { prefs_test::WriteBytes(p, "not a database, not even close to one"); }, 3, 3},
        {"directory", dir.File("folder.sqlite"),
         [](const std::string& p) { std::filesystem::create_directories(p); }, 3, 3},
    };
    for (const Case& c : cases) {
        c.make(c.path);
        // Taken after the case's file is made, so the comparison below covers just the two
        // commands. For the broken store it shows that reading does not move the file aside,
        // unlike set.
        const auto before = prefs_test::FolderPicture(dir.Path());
        Result list = RunPrefs({"list", "--prefs", c.path});
        EXPECT_EQ(list.code, c.listCode) << c.name << ": " << list.err;
        Result get = RunPrefs({"get", "k", "--prefs", c.path});
        EXPECT_EQ(get.code, c.getCode) << c.name << ": " << get.err;
        if (c.getCode == 3) {
            EXPECT_NE(get.err.find(c.path), std::string::npos) << c.name << ": " << get.err;
        }
        EXPECT_EQ(prefs_test::FolderPicture(dir.Path()), before) << c.name;
    }
}

TEST_F(PrefsCommandTest, SetFailsWhenNothingCanBeSaved) {
    prefs_test::WriteBytes(dir.File("file"), "x");
    // The path runs through a regular file, so no store can be created. PrefStore would keep the
    // value in memory, but that ends with the command, so the command has to report a failure.
    Result r = RunPrefs({"set", "k", "int", "1", "--prefs", dir.File("file") + "/prefs.sqlite"});
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("not saved"), std::string::npos) << r.err;
}

} // namespace
