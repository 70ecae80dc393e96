#include "NativeNames.h"

namespace orbitest {

std::string listedName(std::string_view nativeName)
{
    std::string result;
    result.reserve(nativeName.size());
    for (char c : nativeName) {
        if (c == '\\')
            result += EscapedBackslash;
        else
            result += c;
    }
    return result;
}

std::string nativeRelativePath(std::string_view windowsRest)
{
    std::string result;
    result.reserve(windowsRest.size());
    for (std::size_t i = 0; i < windowsRest.size(); ++i) {
        if (windowsRest[i] == '\\') {
            result += '/';
        } else if (windowsRest.substr(i, EscapedBackslash.size()) == EscapedBackslash) {
            result += '\\';
            i += EscapedBackslash.size() - 1;
        } else {
            result += windowsRest[i];
        }
    }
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
