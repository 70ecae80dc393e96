#pragma once

#include <cstddef>
#include <string_view>

namespace orbitest {

// The length (1 to 4) of the well-formed UTF-8 character that begins at text[at], or 0 when the
// bytes there begin none. Follows the Unicode standard's table of well-formed byte sequences: no
// overlong forms, no surrogates, nothing above U+10FFFF; a character cut off by the end of text
// is not one.
[[nodiscard]] std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

// Whether the well-formed character of length bytes at text[at] is a control character: below
// 32, 127, or U+0080 to U+009F.
[[nodiscard]] bool isControlCharacter(std::string_view text, std::size_t at, std::size_t length);

} // namespace orbitest
