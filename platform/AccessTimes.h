#pragma once

#include <cerrno>
#include <fcntl.h>

namespace orbitest {

// Runs open(flags | O_NOATIME) when leaveAccessTimes is set, so that checking a tree leaves its
// access times as they were. The kernel allows that only to the file's owner and to a caller
// with CAP_FOWNER; anyone else gets EPERM, and the open is then made once more without it.
// Without leaveAccessTimes (a read-only or noatime volume, where nothing would change anyway)
// only open(flags) runs. open returns a descriptor or -1 with errno set, as open(2) does; so
// does this.
template <typename Open> int openLeavingAccessTimes(Open&& open, int flags, bool leaveAccessTimes)
{
    if (leaveAccessTimes) {
        const int fd = open(flags | O_NOATIME);
        if (fd >= 0 || errno != EPERM)
            return fd;
    }
    return open(flags);
}

} // namespace orbitest
