#pragma once

#include <cstddef>
#include <string_view>

namespace orbitest {

// The length (1 to 4) of the well-formed UTF-8 character that begins at text[at], or 0 when the
// bytes there begin none. Follows the Unicode standard's table of well-formed byte sequences: no
// overlong forms, no surrogates, nothing above U+10FFFF; a character cut off by the end of text
// is not one.
[[nodiscard]] std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

} // namespace orbitest
