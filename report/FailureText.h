#pragma once

#include "engine/FailureRecord.h"

#include <string>
#include <string_view>

namespace orbitest {

// What the words of a reason may depend on besides the failure itself.
struct ReasonContext {
    std::string_view command; // the command's name in reports ("full", "verify", ...)
    bool directory = false; // the entry is a directory (ends with '\')
};

// Why an entry failed (or, for a warning, why it is named) in plain words, one line, with
// numbers grouped by commas (groupedNumber): "read error at byte 1,048,576 of 2,000,000:
// Input/output error", "block at byte 65,536 took 3.0 s (limit 1 s)", "read slowly: 3 blocks far
// slower than the others, the slowest 1.8 s at byte 1,048,576". The error text is the system's, as
// the failure holds it.
[[nodiscard]] std::string reasonText(const Failure& failure, const ReasonContext& context);

// Seconds with one decimal from nanoseconds: "3.0 s".
[[nodiscard]] std::string secondsText(std::int64_t nanoseconds);

} // namespace orbitest
