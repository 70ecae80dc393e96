#include "ScanEngine.h"

namespace orbitest {

ScanEngine::ScanEngine(ScanState& state, FileSystem& fs, Clock& clock, MessageBoxes& boxes)
    : m_state(state)
    , m_fs(fs)
    , m_clock(clock)
    , m_boxes(boxes)
    , m_block {}
{
}

long ScanEngine::FailDirectory(long position)
{
    const std::string& dir = m_state.PathBox[static_cast<std::size_t>(position)];
    m_state.Netested.append(dir);
    const long found = m_state.Tested.indexOf(dir);
    if (found < 0)
        return position; // only the scan root is missing from Tested
    m_state.yield();
    m_state.Tested.removeAt(static_cast<std::size_t>(found));
    m_state.PathBox.removeAt(static_cast<std::size_t>(position));
    return position - 1;
}

std::string CheckEntryName(const std::string& path)
{
    std::string upper(path);
    for (char& c : upper) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code > 126)
            return RefusedName;
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

} // namespace orbitest
