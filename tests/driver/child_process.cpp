/*
 * Starts a child program with fork and execvpe, and tracks it through a Process handle that owns
 * its pid and, when the kernel provides one, a pidfd. start builds argv and the environment before
 * forking. wait, running and status all go through reap, which caches the first exit status and
 * the kernel's peak RSS so later calls return them without waiting again. kill and the destructor
 * send SIGKILL and reap. A move hands over the pid and pidfd and leaves the source at -1. resident
 * and parentOf read text files under /proc.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace vesk::process {

namespace {

// For a bare NAME with no '=', find returns npos, so the whole string is the name.
std::string nameOf(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// The inherited environment with `changes` applied (NAME=value sets, a bare NAME removes).
std::vector<std::string> changedEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> result;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        // An inherited entry is dropped when any change names the same variable, whether that
        // change sets or removes it. For example, changes {"A=1","B"} drop inherited A and B, and
        // only A=1 is appended afterwards.
        const bool changed = std::any_of(changes.begin(), changes.end(),
                                         [&](const auto& c) { return nameOf(c) == nameOf(entry); });
        if (!changed) {
            result.push_back(entry);
        }
    }
    for (const std::string& c : changes) {
        if (c.find('=') != std::string::npos) {
            result.push_back(c);
        }
    }
    return result;
}

// The pointers point into the buffers of `strings`, so they are valid only while `strings` lives
// unchanged; the trailing nullptr ends the array as exec requires.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

}  // namespace

std::string ExitStatus::describe() const {
    if (exited) {
        return "exited with status " + std::to_string(code);
    }
    // When strsignal gives null, the name is left off.
    const char* name = strsignal(signal);
    return "killed by signal " + std::to_string(signal) +
           (name ? std::string(" (") + name + ")" : "");
}

pid_t parentOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // pid (comm) state ppid ...: comm may hold spaces, so read after its closing parenthesis.
    const auto close = line.rfind(')');
    // An unreadable file leaves `line` empty, so no ')' is found and -1 is returned.
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    long ppid = -1;
    // The state field is read only to skip past it to the ppid.
    rest >> state >> ppid;
    return static_cast<pid_t>(ppid);
}

ProgramEnded::ProgramEnded(const std::string& waitedFor, const ExitStatus& s)
    : std::runtime_error("the program ended while waiting for " + waitedFor + ": " + s.describe()),
      status(s) {}

Process Process::start(const std::string& program, const StartOptions& options) {
    // Everything the child needs is prepared before fork: between fork and exec it may only make
    // async-signal-safe calls.
    std::vector<std::string> args{program};
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv = pointers(args);
    std::vector<std::string> env = changedEnvironment(options.environment);
    std::vector<char*> envp = pointers(env);
    // Taken before fork so the child can compare it with getppid.
    const pid_t parent = getpid();

    const Clock::time_point startedAt = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    if (pid == 0) {
        if (options.endWithParent) {
            // The death signal applies only from this call on. If the parent ended between fork
            // and prctl, the child has already been reparented, so getppid differs and the child
            // exits with 127 instead of running unattached.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) {
                _exit(127);
            }
        }
        if (!options.log.empty()) {
            // O_APPEND sends each write to the end of the file, so earlier content is kept.
            const int fd = open(options.log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (fd < 0) {
                _exit(127);
            }
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
            // With a log, standard input comes from /dev/null, so reads see end of file.
            const int in = open("/dev/null", O_RDONLY);
            dup2(in, 0);
        }
        execvpe(program.c_str(), argv.data(), envp.data());
        // Reached only when execvpe fails. _exit skips the atexit handlers and the stdio buffers
        // copied from the parent.
        _exit(127);
    }
    // When pidfd_open fails, pidfd is -1 and wait falls back to short sleeps. FD_CLOEXEC keeps
    // later exec'd programs from inheriting the descriptor.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        fcntl(pidfd, F_SETFD, FD_CLOEXEC);
    }
    return Process(pid, pidfd, program, startedAt);
}

// Taking pid_ and pidfd_ with exchange leaves -1 in the source, so its destructor neither kills
// nor closes anything.
Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      pidfd_(std::exchange(other.pidfd_, -1)),
      program_(std::move(other.program_)),
      startedAt_(other.startedAt_),
      status_(std::move(other.status_)),
      maxRssKiB_(other.maxRssKiB_) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        // Kills and reaps any child this object still owns before taking over the other one.
        release();
        pid_ = std::exchange(other.pid_, -1);
        pidfd_ = std::exchange(other.pidfd_, -1);
        program_ = std::move(other.program_);
        startedAt_ = other.startedAt_;
        status_ = std::move(other.status_);
        maxRssKiB_ = other.maxRssKiB_;
    }
    return *this;
}

Process::~Process() {
    release();
}

void Process::release() {
    kill();
    if (pidfd_ >= 0) {
        close(pidfd_);
        pidfd_ = -1;
    }
}

// `options` is WNOHANG for a check or 0 to block. Once a status is cached it is returned at once,
// since a pid can be waited for only once. EINTR retries; a 0 from WNOHANG or another error
// returns false.
bool Process::reap(int options) {
    if (status_) {
        return true;
    }
    if (pid_ <= 0) {
        return false;
    }
    int raw = 0;
    rusage usage{};
    pid_t got;
    do {
        got = wait4(pid_, &raw, options, &usage);
    } while (got < 0 && errno == EINTR);
    if (got != pid_) {
        return false;
    }
    ExitStatus status;
    status.exited = WIFEXITED(raw);
    // A death by SIGSEGV gives exited=false, code 0 and signal 11, so shellStatus is 139.
    status.code = status.exited ? WEXITSTATUS(raw) : 0;
    status.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    status_ = status;
    // On Linux, ru_maxrss is in kilobytes.
    maxRssKiB_ = usage.ru_maxrss;
    return true;
}

bool Process::running() {
    return pid_ > 0 && !reap(WNOHANG);
}

std::optional<ExitStatus> Process::wait(Millis timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!reap(WNOHANG)) {
        // ceil turns a remaining 0.3 ms into 1 ms rather than 0, which would end the wait early.
        // With a timeout of 0, nullopt comes back after the first failed reap.
        const auto left = std::chrono::ceil<Millis>(deadline - Clock::now());
        if (pid_ <= 0 || left.count() <= 0) {
            return std::nullopt;
        }
        if (pidfd_ >= 0) {
            pollfd pfd{pidfd_, POLLIN, 0};
            // Returns when the child ends or time runs out; the loop then reaps or recomputes what
            // is left.
            poll(&pfd, 1, static_cast<int>(left.count()));
        } else {
            std::this_thread::sleep_for(std::min(left, Millis(2)));
        }
    }
    return status_;
}

void Process::throwIfEnded(const std::string& waitedFor) {
    if (const auto ended = status()) {
        throw ProgramEnded(waitedFor, *ended);
    }
}

void Process::kill() {
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        // A blocking reap; SIGKILL cannot be caught, so this does not wait on the child's own
        // code.
        reap(0);
    }
}

void Process::signal(int signal) {
    if (pid_ > 0 && !status_) {
        ::kill(pid_, signal);
    }
}

std::optional<Resident> Process::resident() const {
    // Once the child is reaped, its pid may belong to another process, so nothing is read.
    if (pid_ <= 0 || status_) {
        return std::nullopt;
    }
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    Resident r;
    bool seen = false;
    std::string line;
    while (std::getline(status, line)) {
        // Tests for the prefix. stol skips the spaces and stops at " kB". Only VmHWM decides
        // whether a result comes back, and nowKiB stays 0 without a VmRSS line.
        if (line.rfind("VmHWM:", 0) == 0) {
            r.peakKiB = std::stol(line.substr(6));
            seen = true;
        } else if (line.rfind("VmRSS:", 0) == 0) {
            r.nowKiB = std::stol(line.substr(6));
        }
    }
    return seen ? std::optional<Resident>(r) : std::nullopt;
}

}  // namespace vesk::process
