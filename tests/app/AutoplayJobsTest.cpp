// The autoplay process pool: exit codes and signals per job, logs, arguments passed
// without a shell, the number running at a time, and hung jobs killed.
#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/autoplay/AutoplayJobs.h"
#include "tests/support/TestFiles.h"

namespace {

// Runs the process pool on small system programs whose exit, output and duration are known
// beforehand. Results are read by job index, output through the log files, and the pool's state
// from a callback that is called while jobs run. That callback is also where a caller can have a
// hung job killed. ReadText returns a whole log, or an empty string if the file can't be opened.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(AutoplayJobs, EachJobEndsWithItsOwnExitCodeOrSignalInTheJobsOrder) {
    test::TempDir dir("autoplay_jobs_codes");
    auto log = [&](int i) { return (dir.path / ("job" + std::to_string(i) + ".log")).string(); };
    // The fields are program, arguments, log path and wall limit in seconds, where 0 sets no
    // limit. In the second job $$ is the shell's own process id, so the signal ends the job
    // itself.
    const std::vector<app::AutoplayJob> jobs = {
        {"/bin/sh", {"-c", "exit 7"}, log(0), 0},
        {"/bin/sh", {"-c", "kill -SEGV $$"}, log(1), 0},
        {"/nonexistent/fps", {}, log(2), 0},
        {"/bin/sh", {"-c", "echo to-out; echo to-err >&2"}, log(3), 0},
    };
    std::vector<size_t> order;
    const auto results = app::AutoplayJobs(2).Run(jobs, [&](size_t i, const app::AutoplayJobResult&) { order.push_back(i); });
    ASSERT_EQ(results.size(), 4u);
    EXPECT_TRUE(results[0].exited());
    EXPECT_EQ(results[0].exitCode, 7);
    EXPECT_FALSE(results[1].exited());
    EXPECT_EQ(results[1].signal, SIGSEGV);
    EXPECT_FALSE(results[1].timedOut);
    // A program that can't be started gives a result with the reason in it and does not stop the
    // other jobs.
    EXPECT_FALSE(results[2].started);
    EXPECT_NE(results[2].spawnError.find("/nonexistent/fps"), std::string::npos) << results[2].spawnError;
    EXPECT_EQ(results[3].exitCode, 0);
    EXPECT_EQ(ReadText(log(3)), "to-out\nto-err\n");
    // With two jobs at a time the finishing order varies, so the indices are sorted. The check is
    // that each job is announced exactly once.
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3}));
}

TEST(AutoplayJobs, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
    test::TempDir dir("autoplay_jobs_args");
    const std::string log = (dir.path / "printf.log").string();
    // printf repeats its format for each argument, so five arguments give five fields. A shell
    // would have split "a b" and expanded $HOME, the star and the backquotes.
    const auto results =
        app::AutoplayJobs(1).Run({{"/usr/bin/printf", {"%s|", "a b", "$HOME", "*", "; rm -rf x", "`id`"}, log, 0}});
    EXPECT_EQ(results[0].exitCode, 0);
    EXPECT_EQ(ReadText(log), "a b|$HOME|*|; rm -rf x|`id`|");
}

TEST(AutoplayJobs, NoMoreThanTheParallelLimitRunAtOnce) {
    test::TempDir dir("autoplay_jobs_parallel");
    // Each job marks itself running, notes how many marks it sees, waits a little and
    // removes its mark.
    const std::string script = "touch " + dir.path.string() + "/running.$1; ls " + dir.path.string() +
                               " | grep -c '^running' >> " + dir.path.string() + "/seen; sleep 0.2; rm " +
                               dir.path.string() + "/running.$1";
    std::vector<app::AutoplayJob> jobs;
    // After -c and the script, "job" becomes $0 and the number becomes $1, which keeps the marker
    // files apart.
    for (int i = 0; i < 6; ++i)
        jobs.push_back({"/bin/sh", {"-c", script, "job", std::to_string(i)}, (dir.path / "log").string() + std::to_string(i), 0});
    size_t peak = 0;
    app::AutoplayJobs pool(2);
    // The callback counts the running jobs from the pool's side, as a second measure beside the
    // marks the jobs see.
    const auto results = pool.Run(jobs, {}, [&] {
        size_t running = 0;
        for (size_t i = 0; i < jobs.size(); ++i) running += pool.Running(i);
        peak = std::max(peak, running);
    });
    for (const auto& r : results) EXPECT_EQ(r.exitCode, 0);
    std::istringstream seen(ReadText(dir.path / "seen"));
    int count = 0, lines = 0;
    while (seen >> count) {
        ++lines;
        // A job sees at least its own mark, so 0 would mean that the script failed.
        EXPECT_GE(count, 1);
        EXPECT_LE(count, 2);
    }
    EXPECT_EQ(lines, 6);
    EXPECT_LE(peak, 2u);
}

TEST(AutoplayJobs, AJobPastItsWallLimitOrKilledAsHungEndsAsTimedOut) {
    test::TempDir dir("autoplay_jobs_hung");
    app::AutoplayJobs pool(2);
    bool killed = false;
    const auto results = pool.Run({{"/bin/sleep", {"30"}, (dir.path / "a.log").string(), 0.5},
                                   {"/bin/sleep", {"30"}, (dir.path / "b.log").string(), 0}},
                                  {}, [&] {
                                      // The second has no limit of its own: the caller decides it hangs.
                                      if (!killed && pool.Running(1)) {
                                          // Guarded by Running, as the job may not have started or
                                          // may have ended, and by the flag, so that the kill is
                                          // asked for once.
                                          pool.KillHung(1);
                                          killed = true;
                                      }
                                  });
    for (const auto& r : results) {
        EXPECT_TRUE(r.started);
        EXPECT_TRUE(r.timedOut);
        EXPECT_EQ(r.signal, SIGKILL);
        // Below the 30 seconds of the sleep, which shows that the job was cut short.
        EXPECT_LT(r.wallSeconds, 30.0);
    }
    EXPECT_GE(results[0].wallSeconds, 0.5);
}

} // namespace
