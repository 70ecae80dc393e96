#pragma once

#include "platform/DriveTable.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbitest {

// The tags of bag-info.txt naming what a rescue into a BagIt bag took in, in their order: the
// program ("Orbitest 1.0"), the date (the day of an ISO 8601 date), the drive with its volume
// label, which also identifies the disc where it has one, and the folder or device it was read
// from.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> rescueBagInfo(
    const Drive& drive, std::string_view date, const std::string& program);

} // namespace orbitest
