/*
 * Writes the hash command's list directly to the standard output descriptor and turns an error
 * number into a message, empty on success.
 */
#include "ChecksumListOutput.h"

#include "report/Printable.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace orbitest::cli {

std::string StandardOutputListWriter::write(const std::string& text)
{
    // Text still in stdio's buffer must go out first, or it would appear after the list.
    std::fflush(stdout);
    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    const int error = writeToDescriptor(STDOUT_FILENO, terminal ? printableLines(text) : text, m_stop);
    if (error == ECANCELED)
        return "the checksum list was not written to standard output: stopped while waiting for its reader";
    if (error != 0)
        return std::string("cannot write the checksum list to standard output: ") + std::strerror(error);
    return {};
}

} // namespace orbitest::cli
