#include "WinErrors.h"

#include "engine/FileSystem.h"

#include <cerrno>

namespace orbitest {

int winErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case EXDEV: // a link on the way leaves the drive: there is no such path on it
        return WinError::PathNotFound;
    case EACCES:
    case EPERM:
        return WinError::AccessDenied;
    case ENOMEDIUM:
        return WinError::NotReady;
    case ENAMETOOLONG:
        return WinError::FilenameTooLong;
    default:
        return WinError::IoDevice;
    }
}

} // namespace orbitest
