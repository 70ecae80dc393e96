#pragma once

#include <cstddef>
#include <string_view>

namespace orbitest {

// The length in bytes of the printable character that begins at text[at], or 0 when none does.
// Printable is a valid UTF-8 character (shortest form, no surrogate, at most U+10FFFF) that is
// not a control character: not below 32, not 127, not U+0080 to U+009F. A byte that begins no
// valid character, or a character cut off by the end of text, is not printable.
[[nodiscard]] std::size_t printableCharacterLength(std::string_view text, std::size_t at);

} // namespace orbitest
