#pragma once
// A pool of child processes: each job is a program with its arguments, started
// with posix_spawn (no shell), stdout and stderr written to the job's log file,
// stdin from /dev/null. At most `parallel` run at a time; a job that outlives its
// wall-clock limit is killed (SIGKILL) and reported as timed out.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace app {

struct AutoplayJob {
    std::string program;            // path of the executable (or a script with #!)
    std::vector<std::string> args;  // without the program name
    std::string logPath;            // receives stdout and stderr
    double wallLimit = 0.0;         // seconds; 0: no limit
};

struct AutoplayJobResult {
    bool started = false;   // false: the spawn failed (spawnError says why)
    std::string spawnError;
    int exitCode = -1;      // exit status when it exited
    int signal = 0;         // the signal that ended it, when one did
    bool timedOut = false;  // killed by the pool at its wall-clock limit
    double wallSeconds = 0.0;
    bool exited() const { return started && signal == 0; }
};

class AutoplayJobs {
public:
    // Told when a job has ended, in the order jobs end.
    using Finished = std::function<void(size_t index, const AutoplayJobResult& result)>;
    // Called about every tick interval while jobs run; it may call KillHung.
    using Tick = std::function<void()>;

    explicit AutoplayJobs(int parallel);

    // Runs every job and returns their results in the jobs' order.
    std::vector<AutoplayJobResult> Run(const std::vector<AutoplayJob>& jobs, const Finished& finished = {},
                                       const Tick& tick = {});

    // While Run runs (from the callbacks): kills a running job as hung; it ends
    // reported as timed out. Does nothing to a job that is not running.
    void KillHung(size_t index);
    // Whether the job is running now.
    bool Running(size_t index) const;

    static constexpr double kTickSeconds = 0.2;

private:
    struct Slot;
    int parallel_;
    std::vector<Slot>* slots_ = nullptr;
};

} // namespace app
