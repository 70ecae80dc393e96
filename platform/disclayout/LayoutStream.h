#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The answer of the disc layout helper (orbitest-disc-layout) to the program: plain lines of
// text, one record a line, fields separated by one space. Numbers are decimal; every text field
// begins with '=' and carries its bytes percent-encoded where they are not printable ASCII other
// than '%' (so a field never holds a space, a line break or a NUL):
//
//   orbitest-disc-layout 1                  the heading, with the version of the format
//   filesystem =TEXT                        what was found ("ISO 9660 + Rock Ridge")
//   entry d|f DEPTH =NAME                   a directory or file, DEPTH below the root (the root
//                                           itself: d 0 with an empty name); its parent is the
//                                           last directory entry one level up
//   extent START COUNT =DETAIL              sectors of the last entry (its data; for a directory
//                                           its records, DETAIL saying which)
//   owned INDEX START COUNT =DETAIL         sectors of an earlier entry, INDEX counting the entry
//                                           lines from 0 (what is known of it only later)
//   structure START COUNT =NAME =DETAIL     sectors of the volume's own structures
//   unknown START COUNT =WHY                sectors whose owner cannot be known from this disc
//   warning =TEXT                           what could not be read
//   incomplete                              something could not be read: space no area names
//                                           is not known to be unused
//   end                                     the last line of a whole answer
//
// The program reads it as untrusted input (platform/LayoutAnswerParser.h).
namespace orbitest::disclayout {

inline constexpr std::string_view AnswerHeading = "orbitest-disc-layout 1";

// What the program sends first, before the helper reads anything: the heading, the medium's
// sectors and the bad ranges the scan found, as lines "bad START COUNT", then "go".
inline constexpr std::string_view RequestHeading = "orbitest-disc-layout-request 1";

// text as a field: '=' and the bytes, percent-encoded where needed.
[[nodiscard]] std::string encodeField(std::string_view text);

// The bytes of a field; false when it is not one (no '=', a bad escape).
[[nodiscard]] bool decodeField(std::string_view field, std::string& bytes);

} // namespace orbitest::disclayout
