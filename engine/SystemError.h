#pragma once

#include <string>

namespace orbitest {

// Why a call of the file system failed, in the system's own terms, as far as the back end knows:
// the walks put it in the failure record of the entry that failed.
struct SystemError {
    int code = 0; // the system's error number (errno on Linux); 0 when none is known
    std::string text; // the system's words for it ("Input/output error"); empty when none is known
    bool notThere = false; // nothing is there under that name (any more)
    bool noMedium = false; // the drive holds no medium (any more): the disc was taken out
};

} // namespace orbitest
