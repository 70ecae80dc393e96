#include "ChecksumListOutput.h"
#include "WriteAll.h"

#include <cstdio>
#include <cstring>

namespace orbitest::cli {

std::string StandardOutputListWriter::write(const std::string& text)
{
    std::fflush(stdout);
    if (const int error = writeAll(STDOUT_FILENO, text); error != 0)
        return std::string("cannot write the checksum list to standard output: ") + std::strerror(error);
    return {};
}

} // namespace orbitest::cli
