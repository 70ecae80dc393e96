#pragma once

namespace orbitest::cli {

// SIGINT and SIGTERM act as a confirmed STOP: the handler only notes the first signal, and the
// main thread hands it to the worker, which sets stopRequested at its next yield point. A second
// signal, of either kind, ends the program at once with that signal, also while the worker is
// held up in a read (as far as the kernel lets the read go).
//
// installStopSignals() is called on the main thread; blockStopSignals() keeps the signals away
// from a thread started after it (the worker), unblockStopSignals() lets them reach this thread
// again, so they always arrive on the main thread.
void installStopSignals();
void blockStopSignals();
void unblockStopSignals();

// True once SIGINT or SIGTERM has arrived. May be asked from any thread.
[[nodiscard]] bool stopSignalled();

} // namespace orbitest::cli
