#include "ChecksumListOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace orbitest::cli {

std::string StandardOutputListWriter::write(const std::string& text)
{
    std::fflush(stdout);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t count = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return std::string("cannot write the checksum list to standard output: ")
                + std::strerror(count < 0 ? errno : EIO);
        done += static_cast<std::size_t>(count);
    }
    return {};
}

} // namespace orbitest::cli
