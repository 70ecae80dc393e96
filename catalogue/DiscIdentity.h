#pragma once

#include "ScanRecord.h"

#include "platform/DriveTable.h"

#include <string>

namespace orbitest {

// Which disc a run read, and in which drive.
struct RunIdentity {
    RecordedDrive drive;
    DiscEdition edition;
};

// The identity of the disc in drive, or of image (a disc image or device read instead of the
// drive's medium; empty: the drive's own): the edition its ISO 9660 or UDF primary volume
// descriptor says, else its file system's label and UUID, else the folder the drive is (this host
// and the drive's root); for an optical drive also its vendor, model, firmware and serial.
[[nodiscard]] RunIdentity identityOf(const Drive& drive, const std::string& image);

} // namespace orbitest
