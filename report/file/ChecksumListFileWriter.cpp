/*
 * Forwards the list to OutputFile; the stored stop callback is handed to each write.
 */
#include "ChecksumListFileWriter.h"

namespace orbitest {

std::string ChecksumListFileWriter::check()
{
    return m_file.prepare();
}

std::string ChecksumListFileWriter::write(const std::string& text)
{
    return m_file.write(text, m_stop);
}

} // namespace orbitest
