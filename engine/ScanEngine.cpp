/*
 * Holds steps the walks share: ending a run when the disc is gone, failing a directory and
 * describing why, plus the name check. failDirectory edits the lists while a walk stands at a
 * position in them, so the walk has to go on from the position it returns.
 */
#include "ScanEngine.h"

#include "AsciiCase.h"
#include "PrintableText.h"

#include <algorithm>

namespace orbitest {

void ScanEngine::takeOutAt(long position, const std::string& inHand)
{
    ScanState& s = m_state;
    if (s.mediumGone)
        return;
    std::vector<std::string> entries;
    if (!inHand.empty())
        entries.push_back(inHand);
    // The directory at position counts as not checked too; a negative position starts at 0.
    for (auto i = static_cast<std::size_t>(std::max(position, 0L)); i < s.workList.count(); ++i)
        entries.emplace_back(s.workList[i]);
    s.takeOut(std::move(entries));
}

ScanEngine::ScanEngine(ScanState& state, FileSystem& fs, Clock& clock, MessageBoxes& boxes)
    : m_state(state)
    , m_fs(fs)
    , m_clock(clock)
    , m_boxes(boxes)
    , m_block {}
{
}

long ScanEngine::failDirectory(long position, const Failure& why)
{
    if (m_content)
        m_content->settle(); // the directory's files stand in the lists before it fails
    const std::string dir(m_state.workList[static_cast<std::size_t>(position)]);
    m_state.fail(dir, why);
    const long found = m_state.passed.indexOf(dir);
    if (found < 0)
        return position; // only the scan root is missing from passed
    m_state.yield();
    m_state.passed.removeAt(static_cast<std::size_t>(found));
    m_state.workList.removeAt(static_cast<std::size_t>(position));
    // With workList[3] removed, the old entry 4 stands at 3, and a step of one from the returned 2
    // reaches it.
    return position - 1;
}

Failure ScanEngine::failedListing(int code, std::int64_t listed) const
{
    std::string error = m_fs.lastError().text;
    if (error.empty())
        error = windowsErrorText(code);
    return { .kind = code == WinError::InvalidName ? FailureKind::Name : FailureKind::Listing,
        .error = std::move(error),
        .listed = listed };
}

std::string checkEntryName(const std::string& path)
{
    std::string upper(path);
    for (std::size_t i = 0; i < upper.size();) {
        // One unprintable character refuses the whole path. Stepping by whole characters leaves
        // the later bytes of a multi-byte one untouched.
        const std::size_t length = printableCharacterLength(upper, i);
        if (length == 0)
            return RefusedName;
        upper[i] = asciiUpper(upper[i]);
        i += length;
    }
    return upper;
}

} // namespace orbitest
