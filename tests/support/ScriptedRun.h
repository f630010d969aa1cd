#pragma once
// One run of the `fps` binary on a script, the way a tester drives it: the script is
// written to a file, the binary runs it with its own preferences and trace (seed 1),
// and the trace, the printed lines and `fps prefs list` are read back.
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/app/ProcessRunner.h"

namespace test {

struct ScriptedRun {
    ProcessResult result;
    std::vector<nlohmann::json> trace;
    std::map<std::string, std::string> prefs;  // key -> value, from `fps prefs list`
    std::vector<std::string> printed;          // lines of standard output ("Type.field = value")

    // The values printed for `field`, in order.
    std::vector<std::string> Values(const std::string& field) const;
};

// How a script is run; the setters chain: ScriptOptions().Name("menu").Args({...}).
struct ScriptOptions {
    std::string name = "play";          // the script file is <name>.script
    std::string prefsFile;              // empty: prefs.sqlite in the folder
    std::string traceFile;              // empty: trace.jsonl in the folder
    std::vector<std::string> extraArgs; // after --seed 1
    bool headless = true;

    ScriptOptions& Name(std::string v) { name = std::move(v); return *this; }
    ScriptOptions& Prefs(std::string v) { prefsFile = std::move(v); return *this; }
    ScriptOptions& Trace(std::string v) { traceFile = std::move(v); return *this; }
    ScriptOptions& Args(std::vector<std::string> v) { extraArgs = std::move(v); return *this; }
    ScriptOptions& Headless(bool v) { headless = v; return *this; }
};

// Writes `script` into `dir` and runs the binary on it.
ScriptedRun RunScript(const std::filesystem::path& dir, const std::string& script, const ScriptOptions& options = {});

// `fps prefs list` of a preferences file, key -> value.
std::map<std::string, std::string> ListPrefs(const std::string& prefsFile);

// `fps prefs set <key> <type> <value>` on a preferences file.
ProcessResult SetPref(const std::string& prefsFile, const std::string& key, const std::string& type,
                      const std::string& value);

} // namespace test
