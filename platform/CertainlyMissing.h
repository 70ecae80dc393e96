#pragma once

#include <cerrno>

namespace orbitest {

// True when a lookup that failed with error says that nothing is there: ENOENT, ENOTDIR (a
// file on the way), ENAMETOOLONG (a name no directory can hold). Any other failure (EACCES, EIO,
// ...) says nothing about what is there.
[[nodiscard]] inline bool certainlyMissing(int error)
{
    return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG;
}

} // namespace orbitest
