// Programs started for a test or a benchmark: their environment and output, how they ended (exit
// status or signal), and their memory. Plain POSIX and Linux, no X and no Qt.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vesk::process {

using Millis = std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

struct ExitStatus {
    bool exited = false;  // ended through exit(); `code` is valid
    int code = 0;
    int signal = 0;  // the signal that killed it, when !exited

    bool exitedWith(int expected) const { return exited && code == expected; }
    // "exited with status 3", "killed by signal 11 (Segmentation fault)"
    std::string describe() const;
    // What a shell reports for it: the code, or 128 + the signal.
    int shellStatus() const { return exited ? code : 128 + signal; }
};

struct StartOptions {
    std::vector<std::string> args;  // not counting argv[0]
    // NAME=value entries that replace or add to the inherited environment; a bare NAME removes
    // the variable.
    std::vector<std::string> environment;
    // Where standard output and error go (appended): empty inherits them, "/dev/null" drops them.
    std::string log;
    // The child is sent SIGTERM when the process that started it ends, however it ends.
    bool endWithParent = false;

    StartOptions& withArgs(std::vector<std::string> a) {
        args = std::move(a);
        return *this;
    }
    StartOptions& withEnvironment(std::vector<std::string> e) {
        environment = std::move(e);
        return *this;
    }
    StartOptions& withLog(std::string file) {
        log = std::move(file);
        return *this;
    }
    StartOptions& endingWithParent() {
        endWithParent = true;
        return *this;
    }
};

// Peak and current resident set of a running process, in KiB (VmHWM and VmRSS).
struct Resident {
    long peakKiB = 0;
    long nowKiB = 0;
};

// A child process started with fork/exec. The destructor kills it (SIGKILL) and reaps it if it is
// still running, so a failing test never leaves a program behind.
class Process {
  public:
    // Starts `program`, looked up in PATH when it holds no slash. Throws std::runtime_error if
    // fork fails; a failing exec shows as exit status 127.
    static Process start(const std::string& program, const StartOptions& options = {});

    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    pid_t pid() const { return pid_; }
    const std::string& program() const { return program_; }
    // Just before the fork: what start-up times are measured from.
    Clock::time_point startedAt() const { return startedAt_; }
    // A descriptor that becomes readable when the child ends (a pidfd), -1 if the kernel has
    // none; for waits on other things that must also end when the child does.
    int endedFd() const { return pidfd_; }

    // True until the child has ended (reaps it if it has).
    bool running();
    // Waits up to `timeout` for the child to end; nullopt if it is still running then.
    std::optional<ExitStatus> wait(Millis timeout);
    // How it ended, once it has; never blocks.
    std::optional<ExitStatus> status() { return wait(Millis(0)); }
    // Throws ProgramEnded if it has ended: for a wait on `waitedFor` that it cuts short.
    void throwIfEnded(const std::string& waitedFor);
    // SIGKILL and reap; no effect once the child has been reaped.
    void kill();
    // Sends `signal` while it runs.
    void signal(int signal);

    // While it runs: its resident memory now and at its peak (VmHWM).
    std::optional<Resident> resident() const;
    // Once it has ended: its peak resident memory in KiB, as the kernel counted it.
    std::optional<long> peakKiBAfterEnd() const { return maxRssKiB_; }

  private:
    Process(pid_t pid, int pidfd, std::string program, Clock::time_point startedAt)
        : pid_(pid), pidfd_(pidfd), program_(std::move(program)), startedAt_(startedAt) {}
    bool reap(int options);
    void release();

    pid_t pid_ = -1;
    int pidfd_ = -1;
    std::string program_;
    Clock::time_point startedAt_;
    std::optional<ExitStatus> status_;
    std::optional<long> maxRssKiB_;
};

// The parent of process `pid`, from /proc; -1 if it cannot be read (the process is gone).
pid_t parentOf(pid_t pid);

// Thrown by a wait that the program's end cut short: it will never show what was waited for.
struct ProgramEnded : std::runtime_error {
    ProgramEnded(const std::string& waitedFor, const ExitStatus& status);
    ExitStatus status;
};

}  // namespace vesk::process
