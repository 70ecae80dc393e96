/*
 * Checks that a drive can be held by one run at a time and that the hold belongs to the folder
 * behind it, not to the letter. DriveLock::take gives either a lock or a Refused, which taken()
 * reduces to a bool. The tests hold a drive from the same process and from a forked one, then look
 * at it through take and heldElsewhere. Drives without a root and roots that cannot be opened are
 * covered too.
 */
#include "platform/DriveLock.h"

#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace orbitest {
namespace {

Drive folderDrive(char letter, const std::string& root)
{
    Drive drive;
    drive.letter = letter;
    drive.kind = DriveKind::Mapped;
    drive.root = root;
    return drive;
}

bool taken(const std::variant<DriveLock, DriveLock::Refused>& result)
{
    return std::holds_alternative<DriveLock>(result);
}

TEST(DriveLockTest, OneRunADriveWhicheverLetterNamesIt)
{
    test::TempTree tree;
    tree.dir("disc");
    const Drive e = folderDrive('E', tree.path("disc"));
    const Drive f = folderDrive('F', tree.path("disc")); // a second letter for the same folder

    auto first = DriveLock::take(e);
    ASSERT_TRUE(taken(first));
    EXPECT_TRUE(DriveLock::heldElsewhere(e));

    // The refusal names the letter that was asked for, not the one that holds the folder: the
    // second round expects "Drive F:" though E took it.
    for (const Drive* drive : { &e, &f }) {
        const auto second = DriveLock::take(*drive);
        ASSERT_FALSE(taken(second)) << drive->letter;
        const auto& refused = std::get<DriveLock::Refused>(second);
        EXPECT_TRUE(refused.busy);
        EXPECT_EQ(refused.text, std::string("Drive ") + drive->letter + ": is busy: another run is reading it.");
    }

    // std::get on the moved variant gives a reference into first itself, so this is a self-move.
    // An assignment that let go of its own lock before taking over the source's would lose the
    // hold here.
    first = std::get<DriveLock>(std::move(first)); // a moved lock still holds
    EXPECT_FALSE(taken(DriveLock::take(f)));
    // Assigning an empty lock releases the old one. The lock taken two lines below is a temporary
    // and ends with its statement.
    first = DriveLock();
    EXPECT_FALSE(DriveLock::heldElsewhere(e));
    EXPECT_TRUE(taken(DriveLock::take(f)));
}

TEST(DriveLockTest, AnotherProcessHoldsTheDriveUntilItEnds)
{
    test::TempTree tree;
    tree.dir("disc");
    const Drive e = folderDrive('E', tree.path("disc"));

    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    // Both pipes exist before the fork, so parent and child share them. The child reports through
    // ready and then blocks on release, which the parent never writes to, so it keeps the lock
    // until it is killed.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const auto lock = DriveLock::take(e);
        const char answer = taken(lock) ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        char go = 0;
        (void)!::read(release[0], &go, 1);
        ::_exit(0);
    }
    char answer = 0;
    // This read blocks until the child has tried the lock, so the checks below cannot run ahead of
    // it.
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    EXPECT_TRUE(DriveLock::heldElsewhere(e));
    EXPECT_FALSE(taken(DriveLock::take(e)));

    // The holder is killed, not asked: the kernel frees the lock with the process.
    ::kill(child, SIGKILL);
    // kill only sends the signal. Without the wait, the take below could run while the child still
    // holds the lock.
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(taken(DriveLock::take(e)));
    for (const int fd : { ready[0], ready[1], release[0], release[1] })
        ::close(fd);
}

// The drive has no root, as an optical drive without a mounted disc, so there is no folder to
// contend for.
TEST(DriveLockTest, ADriveWithNothingToReadIsTakenTrivially)
{
    Drive empty;
    empty.letter = 'D';
    empty.kind = DriveKind::Optical;
    EXPECT_TRUE(taken(DriveLock::take(empty)));
    EXPECT_FALSE(DriveLock::heldElsewhere(empty));
}

// The refusal must be told apart from contention, hence busy stays false.
TEST(DriveLockTest, ARootThatCannotBeOpenedIsNotBusy)
{
    const Drive gone = folderDrive('G', "/nonexistent-orbitest-folder");
    const auto result = DriveLock::take(gone);
    ASSERT_FALSE(taken(result));
    EXPECT_FALSE(std::get<DriveLock::Refused>(result).busy);
}

} // namespace
} // namespace orbitest
