// The directory-structure walk: breadth-first over ScanRoot, directories only.
//
// Step by step, for each position of PathBox (which grows while it is walked):
//   ListFirst; a failed start fails the directory. The first entry is accepted without name
//   check or counting (in a subdirectory it is always "."). Then ListNext until 18 or an error;
//   an error, or a "failure due" marked by too many failed existence checks, fails the
//   directory. Each next entry that is a directory, whose name does not end in ".", whose path
//   is printable ASCII and that exists under its upper-cased path joins Tested and PathBox.
//   An entry listed as a directory whose existence check fails is dropped and counted; the
//   count runs across the whole walk (see countFailedCheck).
#include "WorkListLoop.h"

namespace orbitest {

namespace {

bool endsWithDot(const std::string& name)
{
    return !name.empty() && name.back() == '.';
}

// A failed existence check. The first one starts the count; Turns more are tolerated; the
// one after them marks the directory being listed, which fails at the walk's next step.
void countFailedCheck(int& failureCount, bool& counting, bool& failureDue, std::int32_t turns)
{
    if (!counting) {
        counting = true;
        failureCount = 0;
        return;
    }
    if (failureCount >= turns) {
        counting = false;
        failureDue = true;
    }
    ++failureCount;
}

} // namespace

void ScanEngine::handleFirstDirectoryEntry(long position)
{
    const SearchRec& rec = m_state.SearchRec;
    if (!(rec.Attr & FileAttr::Directory) || endsWithDot(rec.Name))
        return;
    const std::string& dir = m_state.PathBox[static_cast<std::size_t>(position)];
    if (!m_fs.isDirectory(dir + rec.Name))
        return;
    std::string entry = dir + rec.Name + '\\';
    m_state.Tested.append(entry);
    m_state.PathBox.append(std::move(entry));
}

void ScanEngine::handleNextDirectoryEntry(long position, int& failureCount, bool& counting, bool& failureDue)
{
    const SearchRec& rec = m_state.SearchRec;
    m_state.yield();
    if (!(rec.Attr & FileAttr::Directory))
        return;
    m_state.yield();
    if (rec.Name.empty() || endsWithDot(rec.Name))
        return;
    m_state.yield();
    const std::string& dir = m_state.PathBox[static_cast<std::size_t>(position)];
    std::string entry = dir + rec.Name;
    const std::string testPath = CheckEntryName(entry);
    if (testPath == RefusedName)
        return;
    if (m_fs.isDirectory(testPath)) {
        entry += '\\';
        m_state.Tested.append(entry);
        m_state.PathBox.append(std::move(entry));
        return;
    }
    m_state.yield();
    countFailedCheck(failureCount, counting, failureDue, m_state.ScanSettings.Turns);
}

void ScanEngine::ScanDirectoryStructure()
{
    ScanState& s = m_state;
    s.PathBox.clear();
    s.Tested.clear();
    s.Netested.clear();
    s.setActivity("Scaning directory structure ...");
    s.yield();

    s.PathBox.append(s.ScanRoot);
    int failureCount = 0;
    bool counting = false;
    bool failureDue = false;
    walkWorkList(
        [&](long position, bool first) {
            if (first)
                handleFirstDirectoryEntry(position);
            else
                handleNextDirectoryEntry(position, failureCount, counting, failureDue);
        },
        failureDue);

    s.setActivity("Done.");
    s.Gauge1.setProgress(0);
    s.yield();
}

} // namespace orbitest
