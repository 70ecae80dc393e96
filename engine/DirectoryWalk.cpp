// The directory-structure walk: breadth-first over scanRoot, directories only.
//
// Step by step, for each position of workList (which grows while it is walked):
//   ListFirst; a failed start fails the directory. The first entry is accepted without name
//   check or counting (in a subdirectory it is always "."). Then ListNext until 18 or an error;
//   an error, or a "failure due" marked by too many failed existence checks, fails the
//   directory. Each next entry that is a directory, whose name does not end in ".", whose path
//   is printable ASCII and that exists under its upper-cased path joins passed and workList.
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
    const ListedEntry& rec = m_state.currentEntry;
    if (!(rec.attributes & FileAttr::Directory) || endsWithDot(rec.name))
        return;
    const std::string& dir = m_state.workList[static_cast<std::size_t>(position)];
    if (!m_fs.isDirectory(dir + rec.name))
        return;
    std::string entry = dir + rec.name + '\\';
    m_state.passed.append(entry);
    m_state.workList.append(std::move(entry));
}

void ScanEngine::handleNextDirectoryEntry(long position, int& failureCount, bool& counting, bool& failureDue)
{
    const ListedEntry& rec = m_state.currentEntry;
    m_state.yield();
    if (!(rec.attributes & FileAttr::Directory))
        return;
    m_state.yield();
    if (rec.name.empty() || endsWithDot(rec.name))
        return;
    m_state.yield();
    const std::string& dir = m_state.workList[static_cast<std::size_t>(position)];
    std::string entry = dir + rec.name;
    const std::string testPath = checkEntryName(entry);
    if (testPath == RefusedName)
        return;
    if (m_fs.isDirectory(testPath)) {
        entry += '\\';
        m_state.passed.append(entry);
        m_state.workList.append(std::move(entry));
        return;
    }
    m_state.yield();
    countFailedCheck(failureCount, counting, failureDue, m_state.settings.turns);
}

void ScanEngine::scanDirectoryStructure()
{
    ScanState& s = m_state;
    s.workList.clear();
    s.passed.clear();
    s.failed.clear();
    s.setActivity("Scaning directory structure ...");
    s.yield();

    s.workList.append(s.scanRoot);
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
    s.gauge.setProgress(0);
    s.yield();
}

} // namespace orbitest
