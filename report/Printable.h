#pragma once

#include <string>
#include <string_view>

namespace orbitest {

// Text for a terminal or a line-based report: every control character (below 32, 127, U+0080
// to U+009F) and every byte that is not part of a UTF-8 character becomes U+FFFD, one for each
// such character or byte. So a name on a disc can neither break a line in two, move the cursor,
// recolour the screen nor print like another name (a tab and a '?' stay apart). Printable UTF-8
// is kept as it is. The JSON report carries the exact bytes.
[[nodiscard]] std::string printable(std::string_view text);

// The same for a text of several lines: CR LF and LF become a line break.
[[nodiscard]] std::string printableLines(std::string_view text);

} // namespace orbitest
