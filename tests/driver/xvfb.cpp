/*
 * Starts a private Xvfb and learns its display number. The constructor creates a temporary log
 * file and passes the write end of a pipe to Xvfb through -displayfd. It then reads the number
 * from the read end until a newline, the server's exit, or a 20 s deadline. On failure it kills
 * the server, puts the log into the exception and deletes the log. The destructor sends SIGTERM,
 * kills the server after 3 s, and deletes the log.
 */
#include "xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vesk::xdriver {

using process::Clock;
using process::Millis;

namespace {

// Closes whichever end is still >= 0; setting an end to -1 keeps the destructor from closing it.
struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int fds[2];
        if (pipe(fds) != 0) {
            throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
        }
        read = fds[0];
        write = fds[1];
        // Only the read end is close-on-exec, so Xvfb inherits just the write end.
        fcntl(read, F_SETFD, FD_CLOEXEC);
    }
    ~Pipe() {
        if (read >= 0) {
            close(read);
        }
        if (write >= 0) {
            close(write);
        }
    }
};

std::string logFile() {
    // mkstemp fills in the XXXXXX and opens the file; closing the fd keeps the unique name for the
    // log.
    char name[] = "/tmp/vesk-xvfb-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) {
        throw std::runtime_error(std::string("mkstemp: ") + std::strerror(errno));
    }
    close(fd);
    return name;
}

// Xvfb writes its display number to the pipe once it accepts clients; "" if it never does.
std::string readDisplayNumber(int fd, process::Process& server) {
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    for (;;) {
        const auto left = std::chrono::ceil<Millis>(deadline - Clock::now()).count();
        if (left <= 0 || !server.running()) {
            return "";
        }
        pollfd p{fd, POLLIN, 0};
        // Waits at most 100 ms at a time, so a server that exits is noticed quickly; with 250 ms
        // left, the first poll waits 100.
        if (poll(&p, 1, static_cast<int>(std::min<long>(left, 100))) <= 0) {
            continue;
        }
        char c = 0;
        // End of file, which comes once every write end is closed, returns whatever digits were
        // read so far.
        if (::read(fd, &c, 1) != 1 || c == '\n') {
            return number;
        }
        number += c;
    }
}

}  // namespace

VirtualServer::VirtualServer(int width, int height)
    : log_(logFile()), width_(width), height_(height) {
    Pipe pipe;
    // The write end is inherited by Xvfb (no FD_CLOEXEC) and named to it by number.
    server_.emplace(process::Process::start(
        "Xvfb", process::StartOptions()
                    .withArgs({"-displayfd", std::to_string(pipe.write), "-screen", "0", geometry(),
                               "-nolisten", "tcp", "-noreset", "-br"})
                    .withLog(log_)
                    .endingWithParent()));
    // Without closing the parent's copy, the pipe never reaches end of file if Xvfb dies.
    close(pipe.write);
    pipe.write = -1;
    const std::string number = readDisplayNumber(pipe.read, *server_);
    if (number.empty()) {
        server_->kill();
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        std::remove(log_.c_str());
        throw std::runtime_error(
            "Xvfb did not start (is it installed? tools/setup test); its log:\n" + text.str());
    }
    display_ = ":" + number;
}

VirtualServer::~VirtualServer() {
    server_->signal(SIGTERM);
    if (!server_->wait(Millis(3000))) {
        server_->kill();
    }
    std::remove(log_.c_str());
}

std::string VirtualServer::geometry() const {
    // For example, 1024 x 768 gives "1024x768x24".
    return std::to_string(width_) + "x" + std::to_string(height_) + "x24";
}

}  // namespace vesk::xdriver
