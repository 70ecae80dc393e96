#pragma once

namespace orbitest {

// The Windows error code a listing reports for a POSIX errno:
//   ENOENT, ENOTDIR           -> PathNotFound (3): the directory is not there
//   EXDEV                     -> PathNotFound (3): a link on the way leaves the drive
//   EACCES, EPERM             -> AccessDenied (5)
//   ENOMEDIUM                 -> NotReady (21): no disc in the drive
//   ENAMETOOLONG              -> FilenameTooLong (206)
//   EIO and anything else     -> IoDevice (1117)
// Anything unexpected becomes an I/O error rather than 0 or 18, so it can only fail an entry,
// never let one pass. errno 0 (a failure without a reason) is an I/O error as well.
[[nodiscard]] int winErrorFromErrno(int error);

} // namespace orbitest
