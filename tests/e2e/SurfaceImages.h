#pragma once

// What the surface scan's end-to-end tests share: whether disc images can be served here through
// faultfs on a loop device, where isoinfo says each entry of an image lies, and faultfs rules for
// the image by sector.

#include "FaultFsMount.h"
#include "LoopMount.h"
#include "support/ChildProcess.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

namespace orbitest::test {

inline constexpr std::int64_t Sector = 2048;

inline bool haveTool(const std::string& tool)
{
    return runProcess({ "sh", "-c", "command -v " + tool }).exitCode == 0;
}

// Why the tests cannot run here: no loop devices, no FUSE, or one of tools not installed.
inline std::optional<std::string> whyImagesUnavailable(std::initializer_list<const char*> tools)
{
    if (auto why = LoopMount::whyUnavailable())
        return why;
    if (auto why = FaultFsMount::whyUnavailable())
        return why;
    for (const char* tool : tools) {
        if (!haveTool(tool))
            return std::string(tool) + " is not installed";
    }
    return std::nullopt;
}

// Where isoinfo says each entry of an image lies, in the tree names picks ("-R" Rock Ridge, "-J"
// Joliet): "/Docs/" -> its records, "/Docs/a.txt" -> its data.
inline std::map<std::string, std::int64_t> isoExtents(const std::string& image, const std::string& names = "-R")
{
    const ProcessResult listing = runProcess({ "isoinfo", names, "-l", "-i", image });
    std::map<std::string, std::int64_t> extents;
    std::istringstream lines(listing.out);
    std::string line;
    std::string directory;
    const std::regex heading("^Directory listing of (.*)$");
    const std::regex entry(R"(^\S+\s+\S+\s+\S+\s+\S+\s+\d+\s+.*\[\s*(\d+)\s+\d+\]\s+(.*?)\s*$)");
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, match, heading)) {
            directory = match[1];
        } else if (std::regex_match(line, match, entry)) {
            const std::string name = match[2];
            if (name != "..")
                extents[name == "." ? directory : directory + name] = std::stoll(match[1]);
        }
    }
    return extents;
}

// The faultfs rule that fails count sectors of /disc.iso from sector on.
inline std::string failRule(std::int64_t sector, std::int64_t count)
{
    return "read-fail /disc.iso offset=" + std::to_string(sector * Sector) + " length=" + std::to_string(count * Sector)
        + "\n";
}

// The faultfs rule that makes sector of /disc.iso take ms milliseconds to read.
inline std::string slowRule(std::int64_t sector, int ms)
{
    return "delay /disc.iso ms=" + std::to_string(ms) + " offset=" + std::to_string(sector * Sector)
        + " length=" + std::to_string(Sector) + "\n";
}

} // namespace orbitest::test
