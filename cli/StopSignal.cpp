#include "StopSignal.h"

#include <csignal>

namespace orbitest::cli {

namespace {

volatile std::sig_atomic_t g_signalled = 0;

extern "C" void onStopSignal(int)
{
    g_signalled = 1;
}

} // namespace

void installStopSignals()
{
    struct sigaction action { };
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool stopSignalled()
{
    return g_signalled != 0;
}

} // namespace orbitest::cli
