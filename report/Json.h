#pragma once

#include <string>
#include <string_view>

namespace orbitest {

// text as a JSON string literal, quotes included. Valid UTF-8 passes through; every byte
// sequence that is not valid UTF-8 (a stray byte, an overlong form, a surrogate, a truncated
// sequence) becomes U+FFFD, one for each maximal invalid subpart. Control characters, '"' and
// '\' are escaped.
[[nodiscard]] std::string jsonString(std::string_view text);

} // namespace orbitest
