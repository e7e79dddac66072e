// vesk_with_xvfb COMMAND [ARGS...]: runs a command under a virtual X server of its own (a
// VirtualServer, 1024x768 at 24 bits), with DISPLAY set for it and a private XDG_RUNTIME_DIR when
// there is none, and stops the server when the command ends, however it ends. Its exit status is
// the command's (128 + the signal when a signal ended it).
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "xvfb.h"

namespace {

volatile sig_atomic_t commandPid = 0;

// Passed on to the command, which ends and lets the server be stopped in order.
void forward(int signal) {
    if (commandPid > 0) {
        kill(commandPid, signal);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vesk_with_xvfb COMMAND [ARGS...]\n");
        return 2;
    }
    try {
        using namespace vesk::xdriver;
        using namespace vesk::process;
        const VirtualServer server;
        std::vector<std::string> environment = {"DISPLAY=" + server.display()};
        std::string runtime;
        const char* given = std::getenv("XDG_RUNTIME_DIR");
        if (given == nullptr || *given == '\0') {
            // Qt wants a private runtime directory; give it one rather than a warning.
            char name[] = "/tmp/vesk-runtime-XXXXXX";
            if (mkdtemp(name) == nullptr) {
                throw std::runtime_error("mkdtemp failed");
            }
            runtime = name;
            environment.push_back("XDG_RUNTIME_DIR=" + runtime);
        }
        // Should this launcher be killed outright (a test timing out), the command goes too.
        const StartOptions options = StartOptions()
                                         .withArgs({argv + 2, argv + argc})
                                         .withEnvironment(environment)
                                         .endingWithParent();
        Process command = Process::start(argv[1], options);
        commandPid = command.pid();
        signal(SIGINT, forward);
        signal(SIGTERM, forward);
        ExitStatus status;
        while (true) {
            if (const auto ended = command.wait(Millis(60000))) {
                status = *ended;
                break;
            }
        }
        if (!runtime.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(runtime, ignored);
        }
        return status.shellStatus();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesk_with_xvfb: %s\n", e.what());
        return 1;
    }
}
