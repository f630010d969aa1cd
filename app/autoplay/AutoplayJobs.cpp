/*
 * Runs a list of programs as child processes, a limited number at a time, from one polling loop.
 * Each pass starts jobs while there is room, kills those over their limit, collects those that
 * ended and calls back the owner. The callbacks run inside that loop on the caller's thread, so a
 * slow one delays both starts and limits. The slots exist only during Run; KillHung and Running
 * reach them through slots_ and have no effect outside it.
 */
#include "app/autoplay/AutoplayJobs.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

// Handed to posix_spawn, so the children inherit this process's environment.
extern char** environ;

namespace app {

// State of one job, at the same index as its job and result. pid may be signalled only while
// running is true: once the child is collected, the system can give its number to another process.
struct AutoplayJobs::Slot {
    pid_t pid = -1;
    bool running = false;
    bool killed = false;
    std::chrono::steady_clock::time_point started;
};

// At least one, because with none Run would never start a job and would loop forever.
AutoplayJobs::AutoplayJobs(int parallel) : parallel_(std::max(parallel, 1)) {}

namespace {

// Starts one job: stdin from /dev/null, stdout and stderr appended to its log.
bool AutoplaySpawn(const AutoplayJob& job, pid_t& pid, std::string& error) {
    // The log starts empty on each start. Close-on-exec keeps this descriptor itself out of the
    // child, which only gets the copies made below.
    const int log = open(job.logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log < 0) {
        error = "cannot open log " + job.logPath + ": " + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, log, 1);
    // Both streams come from one open file and share its position, so output and error text do not
    // overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, log, 2);
    std::vector<char*> argv;
    // argv only points into the job's strings, which must stay alive until posix_spawn returns.
    // The casts are there because its signature wants non-const pointers.
    argv.push_back(const_cast<char*>(job.program.c_str()));
    for (const std::string& a : job.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid, job.program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copies; left open here, each job would use up one descriptor of the
    // parent.
    close(log);
    if (rc != 0) {
        // posix_spawn returns the error number instead of setting errno.
        error = "cannot start " + job.program + ": " + std::strerror(rc);
        return false;
    }
    return true;
}

} // namespace

void AutoplayJobs::KillHung(size_t index) {
    // slots_ is null outside Run, so a late call does nothing.
    if (!slots_ || index >= slots_->size()) return;
    Slot& slot = (*slots_)[index];
    if (!slot.running || slot.killed) return;
    kill(slot.pid, SIGKILL);
    // Marks the end as ours, which Run reports as timedOut, and prevents a second kill.
    slot.killed = true;
}

bool AutoplayJobs::Running(size_t index) const {
    return slots_ && index < slots_->size() && (*slots_)[index].running;
}

std::vector<AutoplayJobResult> AutoplayJobs::Run(const std::vector<AutoplayJob>& jobs, const Finished& finished,
                                                 const Tick& tick) {
    using Clock = std::chrono::steady_clock;
    std::vector<AutoplayJobResult> results(jobs.size());
    // Sized once and never grown, so slots_ and the references below stay valid.
    std::vector<Slot> slots(jobs.size());
    slots_ = &slots;
    size_t next = 0, running = 0, done = 0;
    Clock::time_point lastTick = Clock::now();
    while (done < jobs.size()) {
        while (running < static_cast<size_t>(parallel_) && next < jobs.size()) {
            const size_t i = next++;
            Slot& slot = slots[i];
            slot.started = Clock::now();
            if (!AutoplaySpawn(jobs[i], slot.pid, results[i].spawnError)) {
                // A job that cannot start counts as done at once and takes up no place, so the
                // loop goes straight on to the next one.
                ++done;
                if (finished) finished(i, results[i]);
                continue;
            }
            results[i].started = true;
            slot.running = true;
            ++running;
        }
        bool reaped = false;
        for (size_t i = 0; i < jobs.size(); ++i) {
            Slot& slot = slots[i];
            if (!slot.running) continue;
            const double age = std::chrono::duration<double>(Clock::now() - slot.started).count();
            // A limit of zero or less means no limit.
            if (!slot.killed && jobs[i].wallLimit > 0 && age > jobs[i].wallLimit) {
                kill(slot.pid, SIGKILL);
                slot.killed = true;
            }
            int status = 0;
            const pid_t r = waitpid(slot.pid, &status, WNOHANG);
            // Still running, or the call was interrupted: the next pass asks again. This also
            // covers a child just killed that has not ended yet.
            if (r == 0 || (r < 0 && errno == EINTR)) continue;
            AutoplayJobResult& result = results[i];
            result.wallSeconds = age;
            result.timedOut = slot.killed;
            if (r > 0 && WIFEXITED(status)) {
                result.exitCode = WEXITSTATUS(status);
            } else if (r > 0 && WIFSIGNALED(status)) {
                result.signal = WTERMSIG(status);
            } else {
                // waitpid gave no usable status, so the job is reported as not started, with a
                // reason, instead of as an exit with code 0.
                result.started = false;
                result.spawnError = "lost track of the child process";
            }
            // Cleared before the callback, so Running already answers false for this job there.
            slot.running = false;
            --running;
            ++done;
            reaped = true;
            if (finished) finished(i, result);
        }
        const Clock::time_point now = Clock::now();
        // A collected child brings the tick forward, so the owner need not wait for the interval
        // to see the change.
        if (tick && (reaped || std::chrono::duration<double>(now - lastTick).count() >= kTickSeconds)) {
            lastTick = now;
            tick();
        }
        // Sleeps only when nothing ended, so a freed place is filled without delay; otherwise the
        // pause keeps the polling from using a whole core.
        if (!reaped && done < jobs.size()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The slots die with this function, so the pointer must not outlive them.
    slots_ = nullptr;
    return results;
}

} // namespace app
