#include "SystemErrors.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace orbitest {

SystemError systemError(int error)
{
    SystemError result;
    result.code = error;
    // The GNU strerror_r: thread-safe, and its text is the same that strerror gives.
    char buffer[128];
    result.text = ::strerror_r(error, buffer, sizeof buffer);
    result.notThere = error == ENOENT || error == ENOTDIR;
    result.noMedium = error == ENOMEDIUM;
    return result;
}

} // namespace orbitest
