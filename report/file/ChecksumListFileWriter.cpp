#include "ChecksumListFileWriter.h"

#include "ReportFile.h"

namespace orbitest {

namespace {

constexpr std::string_view What = "the checksum list";

} // namespace

std::string ChecksumListFileWriter::check() const
{
    return checkReportFile(m_path, What);
}

std::string ChecksumListFileWriter::write(const std::string& text)
{
    return saveReportFile(m_path, text, What);
}

} // namespace orbitest
