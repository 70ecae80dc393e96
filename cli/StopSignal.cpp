#include "StopSignal.h"

#include <atomic>
#include <csignal>
#include <pthread.h>

namespace orbitest::cli {

namespace {

// Read from the worker too (a list's write that waits for its reader), so an atomic; lock-free,
// so the handler may set it.
std::atomic<int> g_signalled { 0 };
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onStopSignal(int signal)
{
    if (g_signalled.exchange(1) == 0)
        return;
    // The second: the program ends of the signal itself, as it would without a handler. Both are
    // set back first, so this ends it whichever of the two came before.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::raise(signal);
}

sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

void installStopSignals()
{
    struct sigaction action { };
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void blockStopSignals()
{
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void unblockStopSignals()
{
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

bool stopSignalled()
{
    return g_signalled.load() != 0;
}

} // namespace orbitest::cli
