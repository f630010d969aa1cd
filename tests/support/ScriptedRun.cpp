/*
 * Turns script text into a finished run of the binary and collects what it left behind. RunScript
 * writes the script file, runs the binary, then reads the trace and splits the output into lines,
 * which Values later filters by field. The preferences come from a second process started by
 * ListPrefs on the same file, so that step has to follow the run.
 */
#include "tests/support/ScriptedRun.h"

#include <fstream>
#include <sstream>

#include "tests/support/TestFiles.h"

namespace test {

std::vector<std::string> ScriptedRun::Values(const std::string& field) const {
    std::vector<std::string> out;
    // Including " = " stops a field from matching a longer name: for "A.x", the line "A.x = 3"
    // yields "3" while "A.xy = 4" is skipped.
    const std::string prefix = field + " = ";
    for (const std::string& line : printed)
        if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    return out;
}

std::map<std::string, std::string> ListPrefs(const std::string& prefsFile) {
    std::map<std::string, std::string> prefs;
    std::istringstream lines(RunProcess(FPS_BINARY, {"prefs", "list", "--prefs", prefsFile}).out);
    for (std::string line; std::getline(lines, line);) {
        // The key ends at the first tab and the value starts after the second, so "k\tint\t5"
        // gives k -> 5 and a value may hold tabs itself. Lines with fewer than two tabs are
        // dropped.
        const size_t a = line.find('\t'), b = line.find('\t', a + 1);
        if (a != std::string::npos && b != std::string::npos) prefs[line.substr(0, a)] = line.substr(b + 1);
    }
    return prefs;
}

ProcessResult SetPref(const std::string& prefsFile, const std::string& key, const std::string& type,
                      const std::string& value) {
    return RunProcess(FPS_BINARY, {"prefs", "set", key, type, value, "--prefs", prefsFile});
}

ScriptedRun RunScript(const std::filesystem::path& dir, const std::string& script, const ScriptOptions& options) {
    const std::filesystem::path scriptFile = dir / (options.name + ".script");
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the binary starts.
    std::ofstream(scriptFile) << script;
    // The defaults depend on the folder and not on options.name, so two runs in one folder share
    // preferences and trace unless the options separate them.
    const std::string prefs = options.prefsFile.empty() ? (dir / "prefs.sqlite").string() : options.prefsFile;
    const std::string trace = options.traceFile.empty() ? (dir / "trace.jsonl").string() : options.traceFile;
    std::vector<std::string> args = {"--prefs", prefs, "--script", scriptFile.string(), "--trace", trace, "--seed", "1"};
    if (options.headless) args.insert(args.begin(), "--headless");
    args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());
    ScriptedRun run;
    run.result = RunProcess(FPS_BINARY, args);
    run.trace = ReadJsonLines(trace);
    run.prefs = ListPrefs(prefs);
    std::istringstream out(run.result.out);
    for (std::string line; std::getline(out, line);) run.printed.push_back(line);
    return run;
}

} // namespace test
