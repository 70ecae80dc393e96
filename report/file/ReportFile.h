#pragma once

#include <string>
#include <string_view>

namespace orbitest {

// Reports written to a file, by orbitest-cli's --report and the window's Save report.
//
// path is the file's name as bytes (the command line's argument, or QFile::encodeName of a
// name chosen in a dialog). A regular file, or a name that does not exist yet, is replaced
// whole: the report goes to a temporary file beside it that is renamed over it once it is
// complete, so a full disk or a crash leaves the old file (or none), never half a report. A
// name that stands for something else that can be written (a terminal, a pipe, /dev/stdout)
// is written directly: a device is never replaced by a file.

// The same serves the checksum lists the hash command writes; what names the file in error
// texts ("cannot write the report to PATH: reason").

// Checks, before a long run, that a report can be written at path: the temporary file is
// created and removed again. Returns the error text, empty when it can be written.
[[nodiscard]] std::string checkReportFile(const std::string& path, std::string_view what = "the report");

// Writes bytes to path as above. Returns the error text, empty when the whole report was
// written.
[[nodiscard]] std::string saveReportFile(
    const std::string& path, std::string_view bytes, std::string_view what = "the report");

// The current local time as a report states it: ISO 8601 with the offset from UTC,
// "2024-05-01T14:03:22+02:00".
[[nodiscard]] std::string reportDate();

} // namespace orbitest
