/*
 * Turns the text of a drives file into mappings and warnings in one pass. Each line is cut out as
 * a view, trimmed, then skipped, reported with its number, or split into letter and directory. The
 * mappings and warnings own their strings, so the result outlives the caller's text.
 */
#include "DrivesFile.h"

#include "engine/DriveLetters.h"

#include <initializer_list>

namespace orbitest {

namespace {

// Returns a view into text, not a copy, so it is valid only while the caller's buffer is.
std::string_view trimmed(std::string_view text)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Built by appending: GCC 12 warns falsely (-Wrestrict) about "literal" + std::string at -O3.
std::string lineWarning(std::size_t lineNumber, std::initializer_list<std::string_view> parts)
{
    std::string warning = "drives file, line ";
    warning += std::to_string(lineNumber);
    warning += ": ";
    for (std::string_view part : parts)
        warning += part;
    return warning;
}

} // namespace

// Only the end is touched: "/data//" becomes "/data" and "//" becomes "/", but "/a//b" stays as it
// is.
std::string normalizedDirectory(std::string_view directory)
{
    while (directory.size() > 1 && directory.back() == '/')
        directory.remove_suffix(1);
    return std::string(directory);
}

DrivesFile parseDrivesFile(std::string_view text)
{
    DrivesFile result;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = trimmed(text.substr(start, end - start));
        // Advanced before any continue, so a skipped line is not read again. For a last line
        // without '\n' this lands past text.size() and ends the loop.
        start = end + 1;
        ++lineNumber;
        if (line.find('\0') != std::string_view::npos) {
            // Every use of the directory would end it at the NUL, short of what the line says.
            result.warnings.push_back(lineWarning(lineNumber, { "the line holds a NUL byte and is ignored" }));
            continue;
        }
        if (line.empty() || line.front() == '#')
            continue;

        // The first '=' splits the line, so a directory may hold others: "e=/srv/a=b" maps E to
        // "/srv/a=b".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            result.warnings.push_back(lineWarning(lineNumber, { "expected X=/directory, found \"", line, "\"" }));
            continue;
        }
        const std::string_view letterPart = trimmed(line.substr(0, equals));
        const std::string_view directory = trimmed(line.substr(equals + 1));
        const char letter = letterPart.size() == 1 ? upperDriveLetter(letterPart.front()) : '\0';
        if (letter == 0) {
            result.warnings.push_back(lineWarning(lineNumber, { "\"", letterPart, "\" is not a drive letter A-Z" }));
            continue;
        }
        if (directory.empty() || directory.front() != '/') {
            result.warnings.push_back(lineWarning(lineNumber,
                { "drive ", std::string_view(&letter, 1), ": needs an absolute directory, found \"", directory,
                    "\"" }));
            continue;
        }
        // At most one mapping per letter is kept, so the first match is the only one; the loop
        // must stop there because erase invalidates it. The replacement goes to the end: lines for
        // E, F, E leave F, E.
        for (auto it = result.mappings.begin(); it != result.mappings.end(); ++it) {
            if (it->letter == letter) {
                result.warnings.push_back(lineWarning(lineNumber,
                    { "drive ", std::string_view(&letter, 1),
                        ": is mapped again; this line replaces the earlier one" }));
                result.mappings.erase(it);
                break;
            }
        }
        result.mappings.push_back({ letter, normalizedDirectory(directory) });
    }
    return result;
}

} // namespace orbitest
