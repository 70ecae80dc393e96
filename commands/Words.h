#pragma once

#include <cstdint>
#include <string>

namespace orbitest {

// Counts and sizes in words, the two ways the program writes them. The summaries keep the
// described texts' plain digits ("scaned 8763392 Bytes", "3. file(s)"): summaryNumber. Everything
// written beside them (the reasons of failures, what is lost, the warnings) groups the digits, so
// that a size of a DVD reads at a glance: groupedNumber, counted.

// n as the summaries write it: plain digits, "-" before a negative one.
[[nodiscard]] std::string summaryNumber(std::int64_t n);

// n with a comma between groups of three digits: 1,048,576.
[[nodiscard]] std::string groupedNumber(std::int64_t n);

// n grouped with its noun, one for 1 and many otherwise: "1 byte", "2,048 bytes", "3 entries".
[[nodiscard]] std::string counted(std::int64_t n, const char* one, const char* many);

} // namespace orbitest
