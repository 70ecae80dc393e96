#pragma once

#include <cerrno>

namespace orbitest {

// Calls call() again for as long as it fails with EINTR (a signal came while it waited, as a stop
// signal of orbitest-cli does during a slow read) and returns its last result. A result below zero
// is a failure with errno set, as the system calls have it.
template <typename Call> auto retryOnEintr(Call&& call)
{
    for (;;) {
        const auto result = call();
        if (!(result < 0 && errno == EINTR))
            return result;
    }
}

} // namespace orbitest
