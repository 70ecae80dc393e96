/*
 * Translates between the program's entries, with '\' between parts, and the names in a checksum
 * list, with '/' between parts. The functions keep no state and work on bytes, so names need not
 * be valid UTF-8.
 */
#include "ListNames.h"

#include "engine/AsciiCase.h"

#include <algorithm>

namespace orbitest {

namespace {

// The listing's stand-in for a backslash inside a native name (UTF-8 of U+F05C).
constexpr std::string_view EscapedBackslash = "\xEF\x81\x9C";

} // namespace

std::string listName(std::string_view entry, std::string_view root)
{
    // The minimum keeps substr from throwing when entry is shorter than root; the name is then
    // empty.
    std::string_view rest = entry.substr(std::min(root.size(), entry.size()));
    std::string name;
    name.reserve(rest.size());
    while (!rest.empty()) {
        // Tested before the single-byte step, which would copy the three bytes unchanged.
        if (rest.substr(0, EscapedBackslash.size()) == EscapedBackslash) {
            name += '\\';
            rest.remove_prefix(EscapedBackslash.size());
            continue;
        }
        name += rest.front() == '\\' ? '/' : rest.front();
        rest.remove_prefix(1);
    }
    return name;
}

bool hasEscapedBackslash(std::string_view entry)
{
    return entry.find(EscapedBackslash) != std::string_view::npos;
}

std::string literalListName(std::string_view entry, std::string_view root)
{
    std::string name(entry.substr(std::min(root.size(), entry.size())));
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// U+F05C already in name passes through as it is, so the results of listName and literalListName
// both lead back to the same entry.
std::string entryOfListName(std::string_view root, std::string_view name)
{
    std::string entry(root);
    for (const char c : name) {
        if (c == '\\')
            entry += EscapedBackslash;
        else
            entry += c == '/' ? '\\' : c;
    }
    return entry;
}

bool isBelow(std::string_view entry, std::string_view root)
{
    if (root.empty() || entry.size() < root.size() || asciiUpper(entry.front()) != asciiUpper(root.front()))
        return false;
    return entry.substr(1, root.size() - 1) == root.substr(1);
}

} // namespace orbitest
