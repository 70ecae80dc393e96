#pragma once

#include "commands/content/ContentCommands.h"

#include <string>

namespace orbitest {

// The list the hash command makes, saved to a file as reports are (ReportFile.h): replaced
// whole, never left half-written.
class ChecksumListFileWriter final : public ChecksumListWriter {
public:
    explicit ChecksumListFileWriter(std::string path)
        : m_path(std::move(path))
    {
    }
    // Whether the list could be written at the path, tried before a long run.
    [[nodiscard]] std::string check() const;
    [[nodiscard]] std::string write(const std::string& text) override;

private:
    std::string m_path;
};

} // namespace orbitest
