/*
 * Translates names and relative paths between their native and Windows forms, with
 * EscapedBackslash standing for a backslash inside a name. The path translations treat separator
 * and escape in a single pass: replacing one kind after the other would mix up the backslashes
 * just written with those still to be translated.
 */
#include "NativeNames.h"

namespace orbitest {

void assignListedName(std::string& out, std::string_view nativeName)
{
    out.assign(nativeName);
    // The search resumes behind the three bytes just put in: in "a\b" the hit is at 1 and the next
    // search starts at 4, on the b.
    for (std::size_t i = out.find('\\'); i != std::string::npos; i = out.find('\\', i + EscapedBackslash.size()))
        out.replace(i, 1, EscapedBackslash);
}

std::string listedName(std::string_view nativeName)
{
    std::string result;
    assignListedName(result, nativeName);
    return result;
}

void appendNativeRelativePath(std::string& out, std::string_view windowsRest)
{
    // Every file the walks open comes through here: copy the runs between the bytes that
    // change in one go. A plain loop finds them; find_first_of would call memchr per byte.
    std::size_t done = 0;
    // done marks the start of the run not yet copied; the last run is appended after the loop and
    // may be empty.
    for (std::size_t i = 0; i < windowsRest.size(); ++i) {
        if (windowsRest[i] == '\\') {
            out.append(windowsRest, done, i - done);
            out += '/';
            done = i + 1;
        } else if (windowsRest[i] == EscapedBackslash[0]
            && windowsRest.substr(i, EscapedBackslash.size()) == EscapedBackslash) {
            out.append(windowsRest, done, i - done);
            out += '\\';
            // The loop's own ++i steps over the last byte of the escape.
            i += EscapedBackslash.size() - 1;
            done = i + 1;
        }
    }
    out.append(windowsRest, done);
}

std::string nativeRelativePath(std::string_view windowsRest)
{
    std::string result;
    result.reserve(windowsRest.size());
    appendNativeRelativePath(result, windowsRest);
    return result;
}

std::string windowsRelativePath(std::string_view nativeRest)
{
    std::string result;
    result.reserve(nativeRest.size());
    for (char c : nativeRest) {
        if (c == '/')
            result += '\\';
        else if (c == '\\')
            result += EscapedBackslash;
        else
            result += c;
    }
    return result;
}

} // namespace orbitest
