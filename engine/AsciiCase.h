#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace orbitest {

// Case in ASCII only, the one rule for every name the program folds (drive letters, entry
// names, checksum-list names, algorithm names, hex digits): bytes outside A-Z and a-z, and so
// every byte of a UTF-8 sequence, stay as they are.
[[nodiscard]] constexpr char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

[[nodiscard]] constexpr char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

[[nodiscard]] inline std::string asciiUpper(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](char c) { return asciiUpper(c); });
    return result;
}

[[nodiscard]] inline std::string asciiLower(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](char c) { return asciiLower(c); });
    return result;
}

[[nodiscard]] constexpr bool equalIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiUpper(x) == asciiUpper(y); });
}

} // namespace orbitest
