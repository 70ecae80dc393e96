#pragma once

#include <string>
#include <string_view>

namespace orbitest {

// text for a line of a terminal or a line-based report: every control byte (below 32, and 127)
// becomes '?', so a name on a disc can neither break a line in two nor send escape sequences
// to the terminal. Every other byte is kept as it is. The JSON report carries the exact bytes.
[[nodiscard]] std::string printable(std::string_view text);

// The same for a text of several lines: CR LF and LF become a line break, other control bytes '?'.
[[nodiscard]] std::string printableLines(std::string_view text);

} // namespace orbitest
