#pragma once

#include "engine/SystemError.h"

namespace orbitest {

// The system error of errno value error: its number, the C library's words for it
// ("Input/output error") and, for ENOENT and ENOTDIR, that nothing is there; for ENOMEDIUM that
// the drive holds no disc.
[[nodiscard]] SystemError systemError(int error);

} // namespace orbitest
