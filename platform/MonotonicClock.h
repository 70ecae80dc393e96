#pragma once

#include "engine/FileSystem.h"

namespace orbitest {

// CLOCK_MONOTONIC: never jumps with the time of day, so a clock change during a read can
// neither fail a good block nor pass a slow one.
class MonotonicClock final : public Clock {
public:
    [[nodiscard]] std::int64_t nowNanoseconds() override;
};

} // namespace orbitest
