// What a run's reads are measured against, on real mounts: a drive whose root is a FUSE file
// system (faultfs serving a folder answers statvfs for the host's whole disc) or a folder inside
// a larger file system gives no used bytes, so the time to go comes from what the walks found.
#include "platform/DriveUsage.h"
#include "FaultFsMount.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

namespace orbitest::test {
namespace {

TEST(DriveUsage, AFuseMountGivesNoUsedBytes)
{
    TempTree source;
    source.file("a.bin", 20000, 1);
    FaultFsMount mount(source.root().string(), "");
    FAULTFS_REQUIRE_LIVE(mount);
    const ReadGoal goal = readGoalOf(Drive { 'E', DriveKind::Removable, mount.path(), {}, {} });
    EXPECT_EQ(goal.usedBytes, 0);
}

TEST(DriveUsage, AFolderInsideAFileSystemGivesNoUsedBytes)
{
    TempTree folder;
    folder.file("a.bin", 20000, 1);
    const ReadGoal goal = readGoalOf(Drive { 'E', DriveKind::Fixed, folder.root().string(), {}, {} });
    EXPECT_EQ(goal.usedBytes, 0);
}

TEST(DriveUsage, TheRootFileSystemGivesItsUsedBytes)
{
    EXPECT_GT(readGoalOf(Drive { 'C', DriveKind::Fixed, "/", {}, {} }).usedBytes, 0);
}

} // namespace
} // namespace orbitest::test
