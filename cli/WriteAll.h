#pragma once

#include "platform/RetryOnEintr.h"

#include <cerrno>
#include <string_view>
#include <unistd.h>

namespace orbitest::cli {

// Writes all of text to fd, one call after another. Returns 0 when every byte was written, else
// the error (EIO for a write that took nothing): a full disk, a pipe nobody reads any more
// (SIGPIPE is ignored, so the write fails instead of ending the program) or a closed descriptor.
[[nodiscard]] inline int writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = retryOnEintr([&] { return ::write(fd, text.data(), text.size()); });
        if (written <= 0)
            return written < 0 ? errno : EIO;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

} // namespace orbitest::cli
