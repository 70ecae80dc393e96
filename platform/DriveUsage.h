#pragma once

#include "DriveTable.h"

#include "engine/ReadTiming.h"

namespace orbitest {

// What a run's reads on drive are measured against: the used bytes of the file system at its
// root (statvfs: the blocks in use; on a disc, the whole disc), and for an optical drive its
// medium by the disc's capacity. No used bytes (runGoal then estimates from the walks) when the
// drive is not ready, when its root is a folder inside a larger file system (a mapped folder, a
// bind mount of one), or a FUSE file system, whose used bytes would say nothing of the tree.
[[nodiscard]] ReadGoal readGoalOf(const Drive& drive);

} // namespace orbitest
