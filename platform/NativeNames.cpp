#include "NativeNames.h"

namespace orbitest {

void assignListedName(std::string& out, std::string_view nativeName)
{
    out.assign(nativeName);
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
    // change in one go.
    std::size_t done = 0;
    for (std::size_t i = windowsRest.find_first_of("\\\xEF"); i != std::string_view::npos;
         i = windowsRest.find_first_of("\\\xEF", done)) {
        out.append(windowsRest, done, i - done);
        if (windowsRest[i] == '\\') {
            out += '/';
            done = i + 1;
        } else if (windowsRest.substr(i, EscapedBackslash.size()) == EscapedBackslash) {
            out += '\\';
            done = i + EscapedBackslash.size();
        } else {
            out += windowsRest[i];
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
