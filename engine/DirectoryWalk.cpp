// The directory-structure walk: breadth-first below a root, directories only.
//
// Step by step, for each position of workList (which grows while it is walked):
//   ListFirst; a failed start fails the directory. The first entry is accepted without name
//   check or counting (in a subdirectory it is always "."). Then ListNext until 18 or an error;
//   an error, or a "failure due" marked by too many failed existence checks, fails the
//   directory. Each next entry that is a directory other than "." and "..", whose path is
//   printable UTF-8 and that exists under its path with a..z upper-cased joins passed and
//   workList; a directory whose path the name check refuses goes to the fail list, as its
//   subtree goes unchecked. An entry listed as a directory whose existence check fails is
//   dropped and counted; the count runs across the whole walk (see FailedChecks).
#include "WorkListLoop.h"

namespace orbitest {

namespace {

// "." and ".." are the only names a walk skips: on Linux "draft." is a directory like any other.
bool isDotEntry(const std::string& name)
{
    return name == "." || name == "..";
}

} // namespace

bool ScanEngine::FailedChecks::countOne(std::int32_t turns)
{
    // The first failure starts the count; Turns more are tolerated; the one after them marks
    // the directory being listed, which fails at the walk's next step.
    if (!counting) {
        counting = true;
        count = 0;
        return false;
    }
    bool due = false;
    if (count >= turns) {
        counting = false;
        due = true;
    }
    ++count;
    return due;
}

void ScanEngine::countListedFile()
{
    m_state.walked.filesListed.fetch_add(1, std::memory_order_relaxed);
}

ScanEngine::EntryOutcome ScanEngine::handleFirstDirectoryEntry(long position)
{
    const ListedEntry& rec = m_state.currentEntry;
    if (!(rec.attributes & FileAttr::Directory))
        countListedFile();
    if (!(rec.attributes & FileAttr::Directory) || isDotEntry(rec.name))
        return EntryOutcome::GoOn;
    std::string entry = joined(m_state.workList[static_cast<std::size_t>(position)], rec.name);
    if (!m_fs.isDirectory(entry))
        return EntryOutcome::GoOn;
    entry += '\\';
    m_state.passed.append(entry);
    m_state.workList.append(std::move(entry));
    return EntryOutcome::GoOn;
}

ScanEngine::EntryOutcome ScanEngine::handleNextDirectoryEntry(long position, FailedChecks& failedChecks)
{
    const ListedEntry& rec = m_state.currentEntry;
    m_state.yield();
    if (!(rec.attributes & FileAttr::Directory)) {
        countListedFile();
        return EntryOutcome::GoOn;
    }
    m_state.yield();
    if (rec.name.empty() || isDotEntry(rec.name))
        return EntryOutcome::GoOn;
    m_state.yield();
    std::string entry = joined(m_state.workList[static_cast<std::size_t>(position)], rec.name);
    const std::string testPath = checkEntryName(entry);
    if (testPath == RefusedName) {
        m_state.fail(entry + '\\', { .kind = FailureKind::Name });
        return EntryOutcome::GoOn;
    }
    if (m_fs.isDirectory(testPath)) {
        entry += '\\';
        m_state.passed.append(entry);
        m_state.workList.append(std::move(entry));
        return EntryOutcome::GoOn;
    }
    m_state.yield();
    return failedChecks.countOne(m_state.settings.turns) ? EntryOutcome::FailDirectory : EntryOutcome::GoOn;
}

void ScanEngine::scanDirectoryStructure(const std::string& root)
{
    ScanState& s = m_state;
    s.clearRun();
    s.setActivity("Scaning directory structure ...");
    s.yield();

    s.workList.append(root);
    FailedChecks failedChecks;
    walkWorkList([&](long position, bool first) {
        return first ? handleFirstDirectoryEntry(position) : handleNextDirectoryEntry(position, failedChecks);
    });
    s.walked.everythingListed.store(!s.stopRequested, std::memory_order_relaxed);

    s.setActivity("Done.");
    s.gauge.setProgress(0);
    s.yield();
}

} // namespace orbitest
