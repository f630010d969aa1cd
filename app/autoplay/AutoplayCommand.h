#pragma once
// `fps autoplay`: plays levels headless in parallel child processes, each with its
// own fresh store and seed, checks every child (exit code, crash, sanitizer report
// in its log, hang, its store against the reported awards), prints the per-level
// table and writes the merged report and the chart. Exit code 0 when no child
// faulted, 1 when one did, 2 on bad flags.
#include <ostream>
#include <string>
#include <vector>

#include "app/autoplay/AutoplayJobs.h"
#include "app/autoplay/AutoplayOptions.h"
#include "app/autoplay/AutoplayReport.h"

namespace app {

class AutoplayCommand {
public:
    static constexpr int kExitOk = 0;
    static constexpr int kExitFault = 1;
    static constexpr int kExitUsage = 2;

    // args are the words after "fps autoplay".
    static int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

    // One child: its levels, seed and files.
    struct Child {
        std::vector<std::string> levels;
        uint64_t seed = 0;
        std::string storePath, reportPath, logPath;
    };
    // The children for the options: every level --runs times (one level per child),
    // or for --soak the N campaign levels and N matches spread over the jobs.
    static std::vector<Child> Plan(const AutoplayOptions& options, int jobs, const std::string& workDir);

    // What went wrong with one child, from its result, its log and its report; empty: nothing.
    static std::vector<std::string> Faults(const AutoplayJobResult& result, const std::string& logText,
                                           const AutoplayChildReport& report, size_t plannedLevels,
                                           const std::string& storeMismatch);
    // The arguments of a child's command line (without the program).
    static std::vector<std::string> ChildArgs(const AutoplayOptions& options, const Child& child);
    // The first line of a sanitizer report in a log, or empty.
    static std::string SanitizerLine(const std::string& logText);
    // ": " and the last line of a log (what a child said before it gave up), or empty.
    static std::string LastLine(const std::string& logText);
};

} // namespace app
