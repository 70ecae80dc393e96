/*
 * Lets OutputFile decide whether a report's path can be written, and builds the local time stamp
 * that a report carries.
 */
#include "ReportFile.h"

#include "OutputFile.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace orbitest {

std::string checkReportFile(const std::string& path, std::string_view what)
{
    return OutputFile(path, std::string(what)).prepare();
}

std::string reportDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    std::string date = text;
    // ISO 8601's offset: "Z" for UTC itself, else +HH:MM or -HH:MM.
    const long offset = local.tm_gmtoff;
    if (offset == 0)
        return date + 'Z';
    // tm_gmtoff counts seconds: -12600 makes 210 minutes and prints as -03:30, the sign taken from
    // offset because labs drops it.
    const long minutes = std::labs(offset) / 60;
    std::snprintf(text, sizeof text, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return date + text;
}

} // namespace orbitest
