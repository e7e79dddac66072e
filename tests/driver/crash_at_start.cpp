// A program broken on purpose: it dies of SIGSEGV as soon as it starts, before any window. The
// driver's tests start it to show that such a program is reported at once, with its signal.
#include <csignal>

int main() {
    // A sanitizer build catches SIGSEGV to report it; the default action is what is wanted here.
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
    return 0;
}
