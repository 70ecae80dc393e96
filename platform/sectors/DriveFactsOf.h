#pragma once

#include "commands/FrontEnd.h"
#include "platform/DriveTable.h"

namespace orbitest {

// What the drive letter of drives holds now, as FrontEnd::driveFacts answers it on Linux: its
// mount point, the type, source and label of the file system mounted there
// (/proc/self/mountinfo), the bytes it uses (statvfs, only at the root of a file system), and the
// block device a surface scan would read (mediumOfDrive) with its size from sysfs (no open, so no
// access to the device is needed). An unknown letter gives facts that are all empty.
[[nodiscard]] DriveFacts driveFactsOf(const DriveTable& drives, char letter);

// A front end's drive facts over its drive table (which must outlive it, and not change while a
// command runs): what the window and orbitest-cli hand their session.
class DriveTableFacts final : public FrontEnd {
public:
    explicit DriveTableFacts(const DriveTable& drives)
        : m_drives(drives)
    {
    }
    [[nodiscard]] DriveFacts driveFacts(char drive) override { return driveFactsOf(m_drives, drive); }

private:
    const DriveTable& m_drives;
};

} // namespace orbitest
