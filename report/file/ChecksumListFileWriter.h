#pragma once

#include "OutputFile.h"

#include "commands/content/ContentCommands.h"

#include <string>

namespace orbitest {

// The list the hash command makes, saved to a file as reports are (OutputFile.h): replaced
// whole, never left half-written, never written through a link.
class ChecksumListFileWriter final : public ChecksumListWriter {
public:
    explicit ChecksumListFileWriter(std::string path)
        : m_file(std::move(path), "the checksum list")
    {
    }
    // Why the list may not be written there at all (a link), empty when it may.
    [[nodiscard]] std::string refusal() const { return m_file.refusal(); }
    // Whether the list could be written at the path, tried before a long run.
    [[nodiscard]] std::string check();
    // Asked while the write waits for a FIFO's reader (OutputFile::StopWaiting); set before the run.
    void setStopWaiting(OutputFile::StopWaiting stop) { m_stop = std::move(stop); }
    [[nodiscard]] std::string write(const std::string& text) override;
    [[nodiscard]] const std::string& path() const { return m_file.path(); }

private:
    OutputFile m_file;
    OutputFile::StopWaiting m_stop;
};

} // namespace orbitest
