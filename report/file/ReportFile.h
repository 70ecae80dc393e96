#pragma once

#include <string>
#include <string_view>

namespace orbitest {

// Reports written to a file (the window's Save report writes through OutputFile); the same serves
// the checksum lists the hash command writes. path is the file's name as bytes (QFile::encodeName of a name chosen in a
// dialog); it is written as OutputFile.h describes: a regular file (or a new name) replaced whole,
// never left half-written, a device or FIFO written to as it is, a symbolic link refused. what
// names the file in error texts ("cannot write the report to PATH: reason").

// Checks, before a long run, that a report can be written at path (OutputFile::prepare).
// Returns the error text, empty when it can be written.
[[nodiscard]] std::string checkReportFile(const std::string& path, std::string_view what = "the report");

// The current local time as a report states it: ISO 8601 with the offset from UTC ("Z" for UTC),
// "2024-05-01T14:03:22+02:00".
[[nodiscard]] std::string reportDate();

} // namespace orbitest
