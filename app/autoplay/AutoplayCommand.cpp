/*
 * Carries out one autoplay command from its flags to its exit code. Plan splits the levels into
 * children, ChildArgs turns each into a command line, and a process pool runs them while two
 * callbacks watch. The tick callback counts level lines in the growing reports and kills a child
 * that stalls; the finished callback reads a child's report and log and lets Faults judge them.
 * Children, reports and faults are parallel vectors under one index k, which is also the job's
 * index in the pool. Table, merged report, chart and clean-up follow once the pool has returned.
 */
#include "app/autoplay/AutoplayCommand.h"

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/autoplay/AutoplayChart.h"
#include "app/autoplay/AutoplayStoreCheck.h"
#include "app/autoplay/ProgressBar.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// A file that is missing or cannot be opened reads as an empty string, so a child that never wrote
// a log needs no special case.
std::string AutoplayReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Level lines written so far to a report that a running child is still writing.
size_t AutoplayLevelLines(const std::string& path) {
    std::ifstream in(path);
    size_t count = 0;
    std::string line;
    while (std::getline(in, line)) {
        // A cheap test that spares the JSON parser the lines that cannot be level events.
        if (line.find("level") == std::string::npos) continue;
        // With exceptions off, a bad line gives a discarded value that is no object. A last line
        // the child has written only half of is therefore not counted until a later call finds it
        // complete.
        const nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
        if (parsed.is_object() && parsed.value("event", "") == "level") ++count;
    }
    return count;
}

std::string AutoplayJoin(const std::vector<std::string>& names, const char* separator) {
    std::string out;
    // The separator goes in only once out holds something, so {"a", "b"} with "," gives "a,b"
    // without a leading comma.
    for (const std::string& n : names) out += (out.empty() ? "" : separator) + n;
    return out;
}

// The format must take exactly one double. Longer output is cut to 31 characters by snprintf.
std::string AutoplayFormatSeconds(double seconds, const char* format = "%.1f") {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, seconds);
    return buffer;
}

// The most levels one soak child plays, so that a fault loses little and the
// children stay about equally long.
constexpr size_t kSoakLevelsPerChild = 100;
// Faults of one child printed in the summary; the report has them all.
constexpr size_t kFaultsShown = 6;

} // namespace

// Splits the work into children and gives each its seed and file names; nothing is started or
// written here. The result depends on the options, the job count and the folder alone, so the same
// call gives the same plan.
std::vector<AutoplayCommand::Child> AutoplayCommand::Plan(const AutoplayOptions& options, int jobs,
                                                          const std::string& workDir) {
    std::vector<Child> children;
    if (options.soak > 0) {
        // Campaign levels and matches alternate, each cycling through its group.
        const std::vector<std::string> campaign = AutoplayOptions::Group("campaign");
        const std::vector<std::string> arenas = AutoplayOptions::Group("arenas");
        std::vector<std::string> sequence;
        for (int i = 0; i < options.soak; ++i) {
            // The remainder wraps around each group: with 3 levels, i = 4 takes the second one
            // again. Neither group may be empty, or this divides by zero.
            sequence.push_back(campaign[static_cast<size_t>(i) % campaign.size()]);
            sequence.push_back(arenas[static_cast<size_t>(i) % arenas.size()]);
        }
        // A whole number of children per job, so that no job is left with the last child alone.
        const size_t parallel = static_cast<size_t>(std::max(jobs, 1));
        // Rounded up, the number of children needed to keep to the limit per child: 300 levels
        // need 3.
        const size_t byLength = (sequence.size() + kSoakLevelsPerChild - 1) / kSoakLevelsPerChild;
        // Rounded up again to a multiple of the jobs: 3 children on 4 jobs become 4, with 75
        // levels each. The minimum keeps children from being left without a level: 10 levels on 16
        // jobs give 10 children, not 16.
        const size_t count = std::min(sequence.size(), (byLength + parallel - 1) / parallel * parallel);
        // Child k takes the levels from k * size / count up to the same formula for k + 1.
        // Neighbours share a boundary, so no level is lost or played twice: 10 levels for 4
        // children are cut at 0, 2, 5, 7 and 10.
        children.resize(count);
        // Contiguous stretches of the alternating sequence, so every child plays both kinds.
        for (size_t k = 0; k < count; ++k)
            children[k].levels.assign(sequence.begin() + static_cast<std::ptrdiff_t>(k * sequence.size() / count),
                                      sequence.begin() + static_cast<std::ptrdiff_t>((k + 1) * sequence.size() / count));
    } else {
        // Runs are the outer loop, so two runs of A and B are planned as A, B, A, B, and each
        // level has had a run before the second round begins.
        for (int run = 0; run < options.runs; ++run)
            for (const std::string& level : options.levels) children.push_back(Child{{level}, 0, {}, {}, {}});
    }
    for (size_t k = 0; k < children.size(); ++k) {
        Child& c = children[k];
        // Each child has its own seed, so repeated runs of one level differ: a start seed of 7
        // gives 7, 8, 9 and so on. A single child can be repeated from its printed seed and
        // levels.
        c.seed = options.seed + k;
        const std::string stem = (fs::path(workDir) / ("child-" + std::to_string(k))).string();
        c.storePath = stem + ".sqlite";
        c.reportPath = stem + ".jsonl";
        c.logPath = stem + ".log";
    }
    return children;
}

// Builds the words for one child. Its levels are joined by commas into a single argument, and the
// report and store paths are those from Plan, where the parent looks for them afterwards.
std::vector<std::string> AutoplayCommand::ChildArgs(const AutoplayOptions& options, const Child& child) {
    std::vector<std::string> args = {"--headless", "--autopilot", "--level", AutoplayJoin(child.levels, ","),
                                     "--report", child.reportPath, "--prefs", child.storePath, "--seed",
                                     std::to_string(child.seed), "--level-timeout",
                                     AutoplayFormatSeconds(options.levelTimeout, "%.10g")};
    // The flag is left out when no skill was given, so the child falls back on its own default.
    if (options.skill) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(*options.skill));
        args.insert(args.end(), {"--skill", buffer});
    }
    return args;
}

std::string AutoplayCommand::LastLine(const std::string& logText) {
    // Trailing blank lines are skipped first, so "start\nbad flag\n\n" gives ": bad flag". A log
    // of nothing but white space gives an empty string.
    size_t end = logText.find_last_not_of("\r\n \t");
    if (end == std::string::npos) return {};
    const size_t begin = logText.rfind('\n', end);
    const size_t from = begin == std::string::npos ? 0 : begin + 1;
    // At most 300 characters are taken, so one huge line cannot flood the summary.
    return ": " + logText.substr(from, std::min<size_t>(end + 1 - from, 300));
}

std::string AutoplayCommand::SanitizerLine(const std::string& logText) {
    static const char* const kMarks[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                                         "SUMMARY: UndefinedBehaviorSanitizer", "WARNING: ThreadSanitizer",
                                         "ERROR: MemorySanitizer"};
    size_t first = std::string::npos;
    // npos is the largest size_t, so a mark that is not found never wins the minimum. What remains
    // is the earliest mark in the log, whatever its place in the list.
    for (const char* mark : kMarks) first = std::min(first, logText.find(mark));
    if (first == std::string::npos) return {};
    const size_t begin = logText.rfind('\n', first);
    const size_t from = begin == std::string::npos ? 0 : begin + 1;
    // The whole line around the mark is returned. If the log breaks off without a line end, the
    // line reaches to the end of the text.
    return logText.substr(from, std::min(logText.find('\n', first), logText.size()) - from);
}

// Collects findings in a fixed order: how the process ended, its log, its report, its store.
// Several can apply to one child, such as a crash together with the sanitizer line that explains
// it.
std::vector<std::string> AutoplayCommand::Faults(const AutoplayJobResult& result, const std::string& logText,
                                                 const AutoplayChildReport& report, size_t plannedLevels,
                                                 const std::string& storeMismatch) {
    std::vector<std::string> faults;
    // A child that never ran has no log or report worth judging; going on would only add follow-up
    // faults.
    if (!result.started) {
        faults.push_back("did not run: " + result.spawnError);
        return faults;
    }
    // Tested before the signal, because a hung child is ended by SIGKILL and would otherwise be
    // listed as a crash.
    if (result.timedOut)
        faults.push_back("hung: killed after " + AutoplayFormatSeconds(result.wallSeconds) + " s of wall-clock time");
    else if (result.signal != 0)
        faults.push_back("crashed: signal " + std::to_string(result.signal) + " (" + strsignal(result.signal) + ")");
    const std::string sanitizer = SanitizerLine(logText);
    if (!sanitizer.empty()) faults.push_back("sanitizer report: " + sanitizer);
    if (result.exited()) {
        // Exit code 3 gets its own text; for other codes the last log line is added, as it often
        // names the reason.
        if (result.exitCode == 3)
            faults.push_back("failed its own checks (exit 3)");
        else if (result.exitCode != 0)
            faults.push_back("exited with code " + std::to_string(result.exitCode) + LastLine(logText));
    }
    for (const std::string& f : report.faults) faults.push_back("reported: " + f);
    // This flag and the leak count below speak up only when the child listed no faults itself, so
    // that one problem is not reported twice.
    if (!report.storeOk && report.faults.empty()) faults.push_back("reported: the store does not hold the awards");
    if (report.leakedObjects > 0 && report.faults.empty())
        faults.push_back("reported: " + std::to_string(report.leakedObjects) + " objects leaked across scene loads");
    for (const std::string& e : report.errors) faults.push_back("report: " + e);
    // Gaps in the report matter only after a clean exit. A child that crashed or was killed
    // naturally leaves its report short, and that fault is already listed.
    if (result.exited() && result.exitCode == 0) {
        if (!report.hasStart || !report.hasEnd)
            faults.push_back(std::string("report: no ") + (report.hasStart ? "end" : "start") + " line");
        if (report.levels.size() != plannedLevels)
            faults.push_back("report: " + std::to_string(report.levels.size()) + " of " + std::to_string(plannedLevels) +
                             " levels played");
    }
    if (!storeMismatch.empty()) faults.push_back("store: " + storeMismatch);
    // A fault repeated every frame or level is listed once, with its count.
    std::vector<std::string> distinct;
    std::vector<size_t> counts;
    for (const std::string& f : faults) {
        // A linear search keeps the faults in the order they first appeared. The count is appended
        // only after this loop, since the search needs the bare texts: A, B, A becomes "A (2
        // times)", "B".
        const auto at = std::find(distinct.begin(), distinct.end(), f);
        if (at == distinct.end()) {
            distinct.push_back(f);
            counts.push_back(1);
        } else {
            ++counts[static_cast<size_t>(at - distinct.begin())];
        }
    }
    for (size_t i = 0; i < distinct.size(); ++i)
        if (counts[i] > 1) distinct[i] += " (" + std::to_string(counts[i]) + " times)";
    return distinct;
}

// Returns kExitUsage for anything that stops the command before a child is started. After that, a
// faulty child or an output file that cannot be written gives kExitFault, but the remaining output
// is still produced.
int AutoplayCommand::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    AutoplayOptions options;
    std::string error;
    if (!AutoplayOptions::Parse(args, options, error)) {
        err << "fps autoplay: " << error << " (fps autoplay --help lists the flags)\n";
        return kExitUsage;
    }
    if (options.help) {
        out << AutoplayOptions::Help();
        return kExitOk;
    }
    // hardware_concurrency may return 0 when the number is unknown, hence the minimum of one job.
    const int jobs = options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::error_code ec;
    std::string binary = options.binary;
    // By default the children run the same program as this process. A failed read gives an empty
    // path, which the next check catches.
    if (binary.empty()) binary = fs::read_symlink("/proc/self/exe", ec).string();
    // Checked once here, so a wrong path gives one message instead of a failed start for every
    // child.
    if (binary.empty() || access(binary.c_str(), X_OK) != 0) {
        err << "fps autoplay: cannot run the child executable \"" << binary << "\"\n";
        return kExitUsage;
    }
    // The work folder: given, or a fresh one under the temporary folder.
    std::string workDir = options.workDir;
    const bool temporary = workDir.empty();
    if (temporary) {
        std::string pattern = (fs::temp_directory_path(ec) / "fps-autoplay-XXXXXX").string();
        // mkdtemp replaces the six X in place, so pattern holds the real folder name afterwards.
        if (!mkdtemp(pattern.data())) {
            err << "fps autoplay: cannot create a work folder " << pattern << ": " << strerror(errno) << "\n";
            return kExitUsage;
        }
        workDir = pattern;
    } else {
        fs::create_directories(workDir, ec);
        // create_directories also returns false when the folder already exists, so the test is
        // whether it is there now.
        if (!fs::is_directory(workDir, ec)) {
            err << "fps autoplay: cannot use the work folder " << workDir << "\n";
            return kExitUsage;
        }
    }

    const std::vector<Child> children = Plan(options, jobs, workDir);
    std::vector<AutoplayJob> list;
    size_t totalLevels = 0;
    for (const Child& c : children) {
        // A fresh store for every child, also when a work folder is reused.
        for (const std::string& stale : {c.storePath, c.reportPath, c.logPath}) fs::remove(stale, ec);
        // The whole child gets a wall-clock limit that depends on its number of levels. The pool
        // enforces this one; the stall limit below is enforced by tick.
        list.push_back(AutoplayJob{binary, ChildArgs(options, c), c.logPath, options.WallLimit(c.levels.size())});
        totalLevels += c.levels.size();
    }
    out << "autoplay: " << totalLevels << " levels in " << children.size()
        << (children.size() == 1 ? " child, " : " children, ") << jobs
        << " at a time; work folder " << workDir << "\n" << std::flush;

    // A level that makes no progress for its wall-clock limit counts as hung.
    using Clock = std::chrono::steady_clock;
    // The allowance of a single level. A soak child with 75 levels that hangs in its second is
    // thus caught long before the limit for all 75 has run out.
    const double stallLimit = options.WallLimit(1);
    std::vector<size_t> seen(children.size(), 0);
    std::vector<Clock::time_point> progressed(children.size(), Clock::now());
    std::vector<bool> ended(children.size(), false);
    std::vector<AutoplayChildReport> reports(children.size());
    std::vector<std::vector<std::string>> faults(children.size());
    // Counts faulty children, not faults: a child with three faults adds one.
    size_t faulted = 0;
    ProgressBar progress(err, isatty(STDERR_FILENO) != 0);
    AutoplayJobs pool(jobs);

    auto levelsDone = [&] {
        size_t done = 0;
        // An ended child counts with all its planned levels, even if it crashed in the first, so
        // the bar reaches its total in the end.
        for (size_t k = 0; k < children.size(); ++k) done += ended[k] ? children[k].levels.size() : seen[k];
        return done;
    };
    // The pool calls this once per child, after the process is gone, so the report and the log no
    // longer grow.
    auto finished = [&](size_t k, const AutoplayJobResult& result) {
        const Child& c = children[k];
        ended[k] = true;
        reports[k] = AutoplayReport::Read(c.reportPath);
        const std::string logText = AutoplayReadFile(c.logPath);
        std::string mismatch;
        // The store is compared only if the child exited and its report has a start line;
        // otherwise the crash or the missing report is the fault to show.
        if (result.exited() && reports[k].hasStart) mismatch = AutoplayStoreCheck::Check(c.storePath, reports[k]);
        faults[k] = Faults(result, logText, reports[k], c.levels.size(), mismatch);
        if (!faults[k].empty()) ++faulted;
        progress.Update(levelsDone(), totalLevels, faulted);
    };
    // Called by the pool now and then while children run. It rereads each running child's report
    // from the start, and a changed number of level lines is what counts as progress.
    auto tick = [&] {
        const Clock::time_point now = Clock::now();
        for (size_t k = 0; k < children.size(); ++k) {
            if (!pool.Running(k)) {
                // A child's stall limit counts from its start, not from the command's.
                if (!ended[k]) progressed[k] = now;
                continue;
            }
            const size_t lines = AutoplayLevelLines(children[k].reportPath);
            if (lines != seen[k]) {
                seen[k] = lines;
                progressed[k] = now;
            } else if (std::chrono::duration<double>(now - progressed[k]).count() > stallLimit) {
                // This only sends the kill. The pool collects the child later and reports it as
                // timed out, which Faults turns into "hung".
                pool.KillHung(k);
            }
        }
        progress.Update(levelsDone(), totalLevels, faulted);
    };
    const Clock::time_point began = Clock::now();
    // Blocks until every child has ended. The callbacks run inside this call, so the vectors they
    // share need no lock.
    const std::vector<AutoplayJobResult> results = pool.Run(list, finished, tick);
    const double wallSeconds = std::chrono::duration<double>(Clock::now() - began).count();
    progress.Finish();

    AutoplayReport table;
    for (const AutoplayChildReport& r : reports) table.Add(r);
    // A soak ignores the level list and draws on whole groups, so its table is ordered by the full
    // group.
    std::vector<std::string> order = options.soak > 0 ? AutoplayOptions::Group("all") : options.levels;
    const std::vector<AutoplayLevelRow> rows = table.Rows(order);
    AutoplayReport::PrintTable(rows, out);

    size_t played = 0;
    for (const AutoplayChildReport& r : reports) played += r.levels.size();
    out << "autoplay: " << played << " of " << totalLevels << " levels played by " << children.size()
        << (children.size() == 1 ? " child, " : " children, ")
        << faulted << (faulted == 1 ? " fault" : " faults") << "\n";
    // Speed: game seconds of levels (objective tap to result) per second of the
    // children's wall-clock time, start-up and menus included, so a lower bound.
    double gameSeconds = 0, childSeconds = 0;
    for (const AutoplayChildReport& r : reports)
        for (const AutoplayLevelRun& run : r.levels) gameSeconds += run.time;
    // Adds up the time of each child, also of those that ran side by side. Two children of 15 s
    // that played 600 game seconds together give 600 / 30 = 20x, although only 15 s passed.
    for (const AutoplayJobResult& r : results) childSeconds += r.wallSeconds;
    out << "autoplay: " << AutoplayFormatSeconds(gameSeconds, "%.0f") << " game seconds of levels in "
        << AutoplayFormatSeconds(childSeconds, "%.1f") << " s of the children's time ("
        << AutoplayFormatSeconds(childSeconds > 0 ? gameSeconds / childSeconds : 0, "%.0f") << "x real time per core), "
        << AutoplayFormatSeconds(wallSeconds, "%.1f") << " s wall-clock\n";
    for (size_t k = 0; k < children.size(); ++k) {
        // Children without faults are left out, so a good run ends with the totals.
        if (faults[k].empty()) continue;
        const std::vector<std::string>& levels = children[k].levels;
        // This text hides the level count of the same name inside the loop only; the report and
        // the caption below use the count. Up to four levels are listed in full, while 75 become
        // the first three and "(75 levels)".
        const std::string played = levels.size() <= 4 ? AutoplayJoin(levels, ",")
                                                      : levels[0] + "," + levels[1] + "," + levels[2] + ",... (" +
                                                            std::to_string(levels.size()) + " levels)";
        out << "  child " << k << " (seed " << children[k].seed << ", " << played << "):\n";
        for (size_t i = 0; i < faults[k].size() && i < kFaultsShown; ++i) out << "    " << faults[k][i] << "\n";
        if (faults[k].size() > kFaultsShown)
            out << "    and " << faults[k].size() - kFaultsShown << " more (in the report)\n";
        out << "    log: " << children[k].logPath << "\n";
    }

    int code = faulted > 0 ? kExitFault : kExitOk;
    if (!options.reportPath.empty()) {
        std::ofstream merged(options.reportPath, std::ios::trunc);
        for (size_t k = 0; k < children.size(); ++k) {
            // The line is taken by value, so the child's number and seed go into the copy and the
            // report read earlier stays as it was.
            for (nlohmann::json line : reports[k].lines) {
                line["child"] = k;
                line["childSeed"] = children[k].seed;
                merged << line.dump() << '\n';
            }
            if (!faults[k].empty())
                merged << nlohmann::json{{"event", "fault"}, {"child", k}, {"childSeed", children[k].seed},
                                         {"levels", children[k].levels}, {"faults", faults[k]},
                                         {"log", children[k].logPath}}.dump()
                       << '\n';
        }
        for (const AutoplayLevelRow& row : rows) merged << AutoplayReport::SummaryLine(row).dump() << '\n';
        merged << nlohmann::json{{"event", "run"},           {"children", children.size()}, {"jobs", jobs},
                                 {"levels", totalLevels},     {"played", played},           {"faults", faulted},
                                 {"gameSeconds", gameSeconds}, {"childSeconds", childSeconds},
                                 {"wallSeconds", wallSeconds}}
                      .dump()
               << '\n';
        // Closing flushes the buffer, so a full disk shows up in the test below and not after it.
        merged.close();
        if (!merged) {
            err << "fps autoplay: cannot write the report " << options.reportPath << "\n";
            code = kExitFault;
        }
    }
    char caption[200];
    // The temporary strings behind the c_str() calls live until this statement ends, so they must
    // stay inside the call. A start seed of 7 with three children reads "seeds 7 to 9".
    std::snprintf(caption, sizeof caption, "%s, skill %s, seeds %llu to %llu, %zu levels played, %zu faulty children",
                  options.soak > 0 ? ("soak of " + std::to_string(options.soak) + " levels and matches").c_str()
                                   : (std::to_string(options.runs) + " runs of each level").c_str(),
                  options.skill ? AutoplayFormatSeconds(*options.skill, "%g").c_str() : "of the template",
                  static_cast<unsigned long long>(options.seed),
                  static_cast<unsigned long long>(options.seed + children.size() - 1), played, faulted);
    // The chart is tried even if the report failed, so one bad path does not cost the other
    // output.
    if (!options.chartPath.empty() && !AutoplayChart::Write(options.chartPath, rows, caption, error)) {
        err << "fps autoplay: " << error << "\n";
        code = kExitFault;
    }
    // Only a folder made here is ever removed, and only if no child faulted and keeping was not
    // asked for. A folder given by the user stays, with its files.
    if (faulted == 0 && temporary && !options.keep) {
        fs::remove_all(workDir, ec);
    } else if (faulted > 0) {
        out << "autoplay: the children's stores, reports and logs are kept in " << workDir << "\n";
    }
    return code;
}

} // namespace app
