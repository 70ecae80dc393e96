#pragma once

#include <string>

namespace orbitest {

// Why a write to the target folder failed.
struct TargetError {
    static constexpr int NotSystem = -1; // a failure the rescue found itself (a damaged record)

    int error = 0; // the system's error number, or NotSystem; 0 when nothing failed
    bool full = false; // the target's file system is full (or the user's quota is used up)
    std::string text; // what failed, in words, with the system's error text

    [[nodiscard]] bool failed() const { return error != 0; }
};

} // namespace orbitest
