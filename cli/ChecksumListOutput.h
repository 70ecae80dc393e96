#pragma once

#include "commands/content/ContentCommands.h"
#include "report/file/OutputFile.h"

#include <string>

namespace orbitest::cli {

// The list the hash command makes, written to standard output. To a terminal it goes in the
// printable form of the text output (a name on a disc must not move the cursor or recolour the
// screen); to a file or a pipe it keeps the names' bytes, so the list stays valid for
// sha256sum -c.
class StandardOutputListWriter final : public ChecksumListWriter {
public:
    // Asked while the write waits for a pipe's reader.
    void setStopWaiting(OutputFile::StopWaiting stop) { m_stop = std::move(stop); }
    [[nodiscard]] std::string write(const std::string& text) override;

private:
    OutputFile::StopWaiting m_stop;
};

} // namespace orbitest::cli
