#pragma once

namespace orbitest::cli {

// SIGINT and SIGTERM act as a confirmed STOP: the handler only notes the signal; the scan view
// turns it into stopRequested at the next yield. Interrupted reads are restarted, so a signal
// never fails the block in hand. A second signal of either kind ends the program at once (the
// handlers reset themselves), for a read that will not finish.
void installStopSignals();

// True once SIGINT or SIGTERM has arrived.
[[nodiscard]] bool stopSignalled();

} // namespace orbitest::cli
