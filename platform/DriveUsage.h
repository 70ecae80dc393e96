#pragma once

#include "DriveTable.h"

#include "engine/ReadTiming.h"

namespace orbitest {

// What a run's reads on drive are measured against: the used bytes of the file system at its
// root (statvfs: the blocks in use; on a disc, the whole disc), and for an optical drive its
// medium by the disc's capacity. No used bytes (so no time to go) when the drive is not ready, or
// when its root is a folder inside a larger file system (a mapped folder), whose used bytes would
// say nothing of the folder.
[[nodiscard]] ReadGoal readGoalOf(const Drive& drive);

} // namespace orbitest
