// The content commands: the full scan with a content check beside its reads (ContentPipeline),
// then, where the pass ended normally, what should be there but is not. The steps of each:
//   1. the command's own input (verify: the checksum list), before anything else;
//   2. "STOP!"; the directory walk; the command's activity; the file pass with the check;
//   3. stopRequested := false; the counters, as the full scan's;
//   4. unless stopped: the files that should be there but are not, below the compare marker;
//   5. the summary box; "Done."; "Scaning ...".
#include "ContentCommands.h"

#include "ChecksumListFile.h"
#include "CommandTexts.h"
#include "ContentNames.h"
#include "ContentSorters.h"
#include "ContentTexts.h"
#include "Counters.h"

namespace orbitest {

namespace {

// The failed directories' list names ("dir/sub/"; the scan root's is ""), for telling a listed
// file below one of them (unreadable) from one that is not there (missing).
std::vector<std::string> failedDirectoryNames(const ScanState& state, std::size_t count)
{
    std::vector<std::string> names;
    // Only the first count entries are looked at. The caller passes the number of failures taken
    // right after the walk, so what the file pass added behind them is left out.
    for (std::size_t i = 0; i < count; ++i) {
        // A trailing backslash marks a directory entry; the empty test has to come first because
        // back() on an empty string is undefined.
        const std::string& entry = state.failed[i];
        if (!entry.empty() && entry.back() == '\\' && isBelow(entry, state.scanRoot))
            names.push_back(listName(entry, state.scanRoot));
    }
    return names;
}

// A plain prefix test that relies on the directory names ending in '/': "doc/" covers "doc/a.txt"
// but not "docs/a.txt". A failed scan root has the name "", which is a prefix of every name, so
// every listed file then counts as below it.
bool below(const std::string& name, const std::vector<std::string>& directories)
{
    for (const std::string& directory : directories)
        if (name.compare(0, directory.size(), directory) == 0)
            return true;
    return false;
}

// The full scan's counters, from the lists as the file pass left them.
void writeCounters(CommandFrame::Run& run, const ScanState& state, long long directoryFailures, long long failed)
{
    // With workList 3, passed 12, failed 4 and directoryFailures 1, the files passed are 12 - (3 -
    // 1) = 10 and the files failed 4 - 1 = 3, giving "Files: 10/13" and "Directory: 3/4". The
    // lists must still be as the pass left them, so this runs before marker lines go into failed
    // or a listing replaces workList.
    run.writeCounters(fileScanCounters({ .workList = static_cast<long long>(state.workList.count()),
        .passed = static_cast<long long>(state.passed.count()),
        .failed = failed,
        .failedInWalk = directoryFailures }));
}

} // namespace

const char* commandName(ContentCommand command)
{
    switch (command) {
    case ContentCommand::Verify:
        return "verify";
    case ContentCommand::Hash:
        return "hash";
    case ContentCommand::CompareContent:
        return "compare-content";
    }
    // Reached only for a value that is none of the enumerators.
    return "";
}

ContentCommands::ContentCommands(ScanState& state, ScanEngine& engine, ScanCommands& commands, FileSystem& fs,
    FileSystem& referenceFs, DigestFactory& digests)
    : m_state(state)
    , m_engine(engine)
    , m_commands(commands)
    , m_fs(fs)
    , m_referenceFs(referenceFs)
    , m_digests(digests)
{
}

// True also for a command that was stopped or gave up early, even with failed empty. Entries below
// the compare marker are in failed too, so a missing file alone is enough.
bool ContentCommands::somethingFailed() const
{
    return !m_state.failed.empty() || !m_outcome.completed;
}

// The blank stands in for an empty scan root, on which front() would be undefined.
char ContentCommands::scannedDrive() const
{
    return m_state.scanRoot.empty() ? ' ' : m_state.scanRoot.front();
}

// The order matters: the walk comes first, and its failures are counted before the file pass
// appends its own to the same list. The pipeline ends with this call, so the callers ask the
// sorter for its results only afterwards.
ContentCommands::PassCounts ContentCommands::scanWithContent(ContentSorter& sorter, const char* activity)
{
    ContentPipeline pipeline(sorter);
    m_engine.scanDirectoryStructure();
    m_state.setActivity(activity);
    PassCounts counts;
    counts.directoryFailures = static_cast<long long>(m_state.failed.count());
    m_engine.scanFiles(pipeline);
    counts.failedAfterPass = static_cast<long long>(m_state.failed.count());
    return counts;
}

// File failures are a difference of two readings of one list: 2 after the walk and 5 after the
// pass make 3. The rest is copied from m_outcome, so a command calls this only once completed and
// the lists of m_outcome are final.
ContentSummaryFacts ContentCommands::summaryFacts(const PassCounts& counts) const
{
    ContentSummaryFacts facts;
    facts.scannedDrive = scannedDrive();
    facts.totalBytes = m_state.totalBytes;
    facts.directoryFailures = counts.directoryFailures;
    facts.fileFailures = counts.failedAfterPass - counts.directoryFailures;
    facts.completed = m_outcome.completed;
    facts.ok = m_outcome.ok;
    facts.mismatched = static_cast<long long>(m_outcome.mismatched.size());
    facts.unreadable = static_cast<long long>(m_outcome.unreadable.size());
    facts.missing = static_cast<long long>(m_outcome.missing.size());
    facts.notCovered = static_cast<long long>(m_outcome.notCovered.size());
    facts.badLines = static_cast<long long>(m_outcome.badLines.size());
    return facts;
}

// A sorter's note is empty when it has nothing to tell; such a note is dropped here so that
// callers need no test of their own.
void ContentCommands::addNote(std::string note)
{
    if (!note.empty())
        m_state.notes.push_back(std::move(note));
}

// With no entries the marker is not written either. The entries go straight into failed without
// passing through a sorter, which is why the failure counts have to be taken before this is
// called.
void ContentCommands::appendBelowMarker(const std::vector<std::string>& entries)
{
    if (entries.empty())
        return;
    m_state.failed.append(CompareMarker);
    for (const std::string& entry : entries) {
        m_state.yield();
        m_state.failed.append(entry);
        m_state.failed.selectLast();
    }
}

// Returns false only when nothing was scanned: refused by the guard, or no usable list. A scan
// that was stopped or found bad files still returns true, and m_outcome tells how it went.
bool ContentCommands::verify(const VerifyOptions& options)
{
    if (!canStart())
        return false;
    m_outcome = {};
    // A list named in the options is used as it is; the search in the scan root happens only
    // without one. Both early returns below come before the Run is made, so they leave just an
    // error text, and listUnreadable tells a list that failed to read from one that was not found.
    const std::string listEntry
        = options.checksumList.empty() ? findChecksumList(m_fs, m_state.scanRoot) : options.checksumList;
    if (listEntry.empty()) {
        m_outcome.error = "No checksum list in " + m_state.scanRoot
            + " (SHA256SUMS, SHA512SUMS, SHA1SUMS, MD5SUMS, sha256sum.txt, md5sum.txt, *.sha256, *.md5).";
        return false;
    }
    ChecksumListText text = readChecksumListFile(m_fs, listEntry);
    if (!text.error.empty()) {
        m_outcome.error = text.error;
        m_outcome.listUnreadable = true;
        return false;
    }
    const ChecksumList list = parseChecksumList(text.text);
    // Gives up the raw text before the long pass; the parsed list must therefore not point into
    // it.
    text = {};
    m_outcome.checksumList = listEntry;

    CommandFrame::Run run(m_commands.frame());
    VerifySorter sorter(m_state, m_outcome, m_digests, list, listEntry, options.strict);
    const PassCounts counts = scanWithContent(sorter, VerifyActivity);
    addNote(sorter.unreadNote());
    // Reads the stop request and resets it in one step, so the answer is kept in m_outcome for the
    // branches below.
    m_outcome.stopped = run.clearStop();
    writeCounters(run, m_state, counts.directoryFailures, counts.failedAfterPass);
    if (!m_outcome.stopped) {
        m_state.setActivity(LookingForMissingActivity);
        std::vector<std::string> belowMarker;
        // Lines that could not be parsed are reported by number, as in "SHA256SUMS:7", and share
        // the marker block with the missing files. Their count in the summary stays 0 after a
        // stop, since this block is then skipped.
        for (const std::size_t line : list.unparsable) {
            m_outcome.badLines.push_back(line);
            belowMarker.push_back(listEntry + ':' + std::to_string(line));
        }
        const std::vector<std::string> failedDirectories
            = failedDirectoryNames(m_state, static_cast<std::size_t>(counts.directoryFailures));
        // A name not met is not necessarily missing. If the walk failed on "docs/", then
        // "docs/a.txt" is recorded as unreadable, while "img/b.png" in a directory that was listed
        // is recorded as missing. Both are shown below the marker.
        for (const std::string& name : sorter.namesNotMet()) {
            const std::string entry = entryOfListName(m_state.scanRoot, name);
            (below(name, failedDirectories) ? m_outcome.unreadable : m_outcome.missing).push_back(entry);
            belowMarker.push_back(entry);
        }
        appendBelowMarker(belowMarker);
        m_outcome.completed = true;
    }
    m_outcome.summary = verifySummary(summaryFacts(counts), listEntry, options.strict);
    run.showSummary(m_outcome.summary);
    m_state.setActivity(DoneActivity);
    run.finish();
    return true;
}

bool ContentCommands::hash(const HashOptions& options)
{
    // A missing writer is refused here, since write() is called on it without a further test.
    if (!canStart() || !options.writer)
        return false;
    m_outcome = {};
    CommandFrame::Run run(m_commands.frame());
    ChecksumListSorter sorter(m_state, m_outcome, m_digests, options.algorithm, options.listEntry);
    const PassCounts counts = scanWithContent(sorter, ChecksumListActivity);
    addNote(sorter.unreadNote());
    m_outcome.stopped = run.clearStop();
    writeCounters(run, m_state, counts.directoryFailures, counts.failedAfterPass);
    std::string writeError;
    // After a stop the writer is not called, so no partial list replaces a whole one. A failed
    // write leaves completed true, because the scan did finish; listWritten and the error text
    // carry that failure into the summary.
    if (!m_outcome.stopped) {
        m_outcome.completed = true;
        writeError = options.writer->write(sorter.listText());
        m_outcome.listWritten = writeError.empty();
    }
    m_outcome.summary = checksumListSummary(summaryFacts(counts), options.algorithm, m_outcome.listWritten, writeError);
    run.showSummary(m_outcome.summary);
    m_state.setActivity(DoneActivity);
    run.finish();
    return true;
}

bool ContentCommands::compareContent()
{
    if (!canStartCompare())
        return false;
    m_outcome = {};
    // The guard above has to come first: the pointer is dereferenced without a test.
    ReferenceDirectory& reference = *m_commands.referenceDirectory();
    std::string referenceRoot = reference.currentDirectory();
    // The closing backslash lets a relative path be appended directly and cut off again by length:
    // from "D:\ref\a\b.txt" the 7 characters of "D:\ref\" are removed, leaving "a\b.txt".
    if (referenceRoot.empty() || referenceRoot.back() != '\\')
        referenceRoot += '\\';
    CommandFrame::Run run(m_commands.frame());
    ContentCompareSorter sorter(m_state, m_outcome, m_referenceFs, referenceRoot);
    const PassCounts counts = scanWithContent(sorter, ContentCompareActivity);
    m_outcome.stopped = run.clearStop();
    // Has to come before listCompareTree, which replaces the workList these counters are computed
    // from.
    writeCounters(run, m_state, counts.directoryFailures, counts.failedAfterPass);
    if (!m_outcome.stopped) {
        // The reference's files the disc does not hold; a reference that cannot be listed stops
        // the listing (its own message box) and leaves the compare not completed.
        m_state.setActivity(LoadingCompareActivity);
        m_engine.listCompareTree(referenceRoot);
        m_state.setActivity(ComparingActivity);
        // Collected apart from m_outcome until the listing is known to be whole; a partial listing
        // would give an incomplete set of missing files.
        std::vector<std::string> missing;
        for (std::size_t i = 0; i < m_state.workList.count(); ++i) {
            const std::string& entry = m_state.workList[i];
            // Directories are passed over, so a reference directory without files is not reported.
            // The sorter's paths are relative to the scan root and these to the reference root,
            // which makes them comparable.
            if (entry.back() != '\\' && !sorter.met(entry.substr(referenceRoot.size())))
                missing.push_back(entry);
        }
        // The first clearStop reset the request, so this one answers only for the listing and
        // comparing since then. It does not change stopped; it only withholds completed and the
        // missing files.
        m_outcome.completed = !run.clearStop();
        if (m_outcome.completed) {
            m_outcome.missing.insert(m_outcome.missing.end(), missing.begin(), missing.end());
            appendBelowMarker(missing);
        }
    }
    m_outcome.summary = contentCompareSummary(summaryFacts(counts), reference.currentDrive());
    run.showSummary(m_outcome.summary);
    m_state.gauge.setProgress(0);
    m_state.setActivity(DoneActivity);
    run.finish();
    return true;
}

} // namespace orbitest
