// The content commands: the full scan with a content check beside its reads (ContentPipeline),
// then, where the pass ended normally, what should be there but is not. The steps of each:
//   1. the command's own input (verify: the checksum list), before anything else;
//   2. "STOP!"; the directory walk; the command's activity; the file pass with the check;
//   3. stopRequested := false; the counters, as the full scan's;
//   4. unless stopped: the files that should be there but are not, below the compare marker;
//   5. the summary box; "Done."; "Scaning ...".
#include "ContentCommands.h"

#include "ContentTexts.h"
#include "ContentVerdicts.h"
#include "checksums/BagIt.h"
#include "checksums/ChecksumListFile.h"
#include "checksums/ListNames.h"
#include "commands/CommandTexts.h"
#include "commands/Counters.h"
#include "engine/AsciiCase.h"
#include "engine/DriveLetters.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace orbitest {

namespace {

// The entries that failed before the after-pass phase, by list name ("dir/sub"; the scan
// root's is ""), for telling a listed file below one of them (unreadable) from one that is not
// there (missing). A directory whose type the listing did not give and that could not be asked
// fails as a file, without its trailing '\': any failed entry above a listed name counts.
class FailedAbove {
public:
    FailedAbove(const ScanState& state, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            const std::string entry(state.failed[i]);
            if (!isBelow(entry, state.scanRoot))
                continue;
            std::string name = listName(entry, state.scanRoot);
            if (!name.empty() && name.back() == '/')
                name.pop_back();
            m_names.push_back(std::move(name));
        }
        m_index.reserve(m_names.size());
        for (const std::string& name : m_names)
            m_index.insert(name);
    }

    // True when a failed entry stands above name: costs one lookup a part of name.
    [[nodiscard]] bool holdsAbove(std::string_view name) const
    {
        if (m_index.empty())
            return false;
        if (m_index.count(std::string_view()))
            return true;
        for (std::size_t slash = name.find('/'); slash != std::string_view::npos; slash = name.find('/', slash + 1))
            if (m_index.count(name.substr(0, slash)))
                return true;
        return false;
    }

private:
    std::vector<std::string> m_names;
    std::unordered_set<std::string_view> m_index; // over m_names
};

// The file name at the end of a Windows-form entry.
std::string_view fileNameOf(std::string_view entry)
{
    const std::size_t slash = entry.rfind('\\');
    return slash == std::string_view::npos ? entry : entry.substr(slash + 1);
}

// The full scan's counters, from the lists as the file pass left them.
void writeCounters(CommandFrame::Run& run, const ScanState& state, long long directoryFailures, long long failed)
{
    run.writeCounters(fileScanCounters({ .workList = static_cast<long long>(state.workList.count()),
        .passed = static_cast<long long>(state.passed.count()),
        .failed = failed,
        .failedInWalk = directoryFailures }));
}

} // namespace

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

char ContentCommands::scannedDrive() const
{
    return m_commands.frame().scannedDrive();
}

ContentCommands::PassCounts ContentCommands::scanWithContent(ContentVerdicts& verdicts, const char* activity)
{
    ContentPipeline pipeline(verdicts);
    m_engine.scanDirectoryStructure();
    m_state.setActivity(activity);
    PassCounts counts;
    counts.directoryFailures = static_cast<long long>(m_state.failed.count());
    m_engine.scanFiles(pipeline);
    counts.failedAfterPass = static_cast<long long>(m_state.failed.count());
    return counts;
}

ContentSummaryFacts ContentCommands::summaryFacts() const
{
    ContentSummaryFacts facts;
    facts.scannedDrive = scannedDrive();
    facts.totalBytes = m_state.totalBytes;
    // The damage line counts what the fail list holds of the disc, below the marker line too
    // (missing and unreadable listed files), but never a fault of the list itself: a line that is
    // no checksum line, a bag's own fault.
    for (const std::string_view entry : m_state.failed) {
        if (entry == CompareMarker)
            continue;
        ++(isDirectoryEntry(entry) ? facts.directoryFailures : facts.fileFailures);
    }
    facts.fileFailures -= m_listProblems;
    facts.notAChecksumList = m_outcome.notAChecksumList;
    facts.audit = m_audit;
    facts.bag = m_outcome.bag ? &*m_outcome.bag : nullptr;
    facts.completed = m_outcome.completed;
    facts.ok = m_outcome.ok;
    facts.mismatched = static_cast<long long>(m_outcome.mismatched.size());
    facts.unreadable = static_cast<long long>(m_outcome.unreadable.size());
    facts.missing = static_cast<long long>(m_outcome.missing.size());
    facts.notCovered = static_cast<long long>(m_outcome.notCovered.size());
    facts.badLines = m_outcome.badLineCount;
    facts.noChecksumLines = m_outcome.noChecksumLines;
    facts.zeroLength = static_cast<long long>(m_outcome.zeroLength.size());
    facts.unfinished = m_state.unfinished;
    return facts;
}

void ContentCommands::addNote(std::string note)
{
    if (!note.empty())
        m_state.notes.push_back(std::move(note));
}

void ContentCommands::appendBelowMarker(const std::vector<std::string>& entries)
{
    if (entries.empty())
        return;
    m_state.failed.append(CompareMarker);
    for (const std::string& entry : entries) {
        m_state.yield();
        m_state.fail(entry, { .kind = FailureKind::Missing });
        m_state.failed.selectLast();
    }
}

bool ContentCommands::refuses(HashAlgorithm algorithm, const std::string& listEntry)
{
    const std::string reason = m_digests.refusal(algorithm);
    if (reason.empty())
        return false;
    m_outcome.error = refusedDigestText(algorithm, reason);
    if (!listEntry.empty())
        m_outcome.error.insert(m_outcome.error.find(':'), ", which the checksum list " + listEntry + " holds");
    return true;
}

void ContentCommands::noteUncheckedColumns(const std::vector<std::string>& columns, const std::string& listEntry)
{
    if (columns.empty())
        return;
    std::string names;
    for (const std::string& column : columns)
        names.append(names.empty() ? "" : ", ").append(column);
    m_state.notes.push_back("The checksum list " + listEntry + " also holds " + names
        + " checksums, which this program does not compute: the others were checked.");
}

void ContentCommands::noteAssumedAlgorithms(const std::vector<HashAlgorithm>& assumed, const std::string& listEntry)
{
    for (const HashAlgorithm algorithm : assumed)
        m_state.notes.push_back("The checksum list " + listEntry
            + " does not name its algorithm: " + std::string(tagName(algorithm)) + " was assumed for its checksums of "
            + std::to_string(hexLength(algorithm)) + " hex digits.");
}

// Step 4 of verify: the entries below the marker. The faults of the list itself first (a list
// that holds no checksum line, a bag's own faults, the lines that are not checksum lines), then
// every listed name the pass never met: unreadable below an entry that failed, missing otherwise
// (a name of a bag's fetch.txt: never fetched). Yields at every name, as the walks do at every
// entry; false when a stop ended it there.
bool ContentCommands::appendWhatIsNotThere(const VerifyVerdicts& verdicts, const std::string& listEntry,
    const std::vector<std::size_t>& badLines, const std::vector<BagProblem>& bagProblems, std::size_t failedInPass)
{
    bool markerWritten = false;
    const auto append = [&](const std::string& entry, const Failure& why) {
        if (!markerWritten)
            m_state.failed.append(CompareMarker);
        markerWritten = true;
        m_state.fail(entry, why);
        m_state.failed.selectLast();
    };
    const auto appendListFault = [&](const std::string& entry, const Failure& why) {
        append(entry, why);
        ++m_listProblems;
    };
    if (m_outcome.notAChecksumList)
        appendListFault(listEntry,
            { .kind = FailureKind::UnreadableList,
                .error = "it is not a checksum list of a form this program reads (" + checksumListFormsText() + ")",
                .listed = 0 });
    else if (m_outcome.noChecksumLines)
        appendListFault(listEntry, { .kind = FailureKind::UnreadableList, .listed = 0 }); // not one checksum line
    for (const BagProblem& problem : bagProblems)
        appendListFault(problem.file.empty() ? listEntry : entryOfListName(m_outcome.bag->root, problem.file),
            { .kind = FailureKind::InvalidBag, .error = problem.text });
    if (!m_outcome.notAChecksumList)
        for (const std::size_t line : badLines) {
            m_outcome.badLines.push_back(line);
            appendListFault(listEntry + ':' + std::to_string(line), { .kind = FailureKind::UnreadableList });
        }
    const FailedAbove failed(m_state, failedInPass);
    std::vector<std::string> notFetched = verdicts.fetchedNotMet();
    const auto fetched = [&](const std::string& name) {
        return std::find(notFetched.begin(), notFetched.end(), name) != notFetched.end();
    };
    const std::string neverFetched = "named in the bag's fetch.txt, which is never fetched";
    for (const std::string& name : verdicts.namesNotMet()) {
        m_state.yield();
        if (m_state.stopRequested)
            return false;
        std::string entry = entryOfListName(m_state.scanRoot, name);
        // Below an entry that failed, a listed file was never reached: it could not be looked at.
        const bool below = failed.holdsAbove(name);
        append(entry,
            { .kind = below ? FailureKind::Lookup : FailureKind::Missing,
                .error = !below && fetched(name) ? neverFetched : std::string() });
        (below ? m_outcome.unreadable : m_outcome.missing).push_back(std::move(entry));
    }
    if (m_outcome.bag) {
        for (const std::string& name : notFetched) {
            std::string entry = entryOfListName(m_state.scanRoot, name);
            if (!verdicts.isListed(name))
                append(entry, { .kind = FailureKind::Missing, .error = neverFetched });
            m_outcome.bag->notFetched.push_back(std::move(entry));
        }
    }
    return true;
}

namespace {

bool isBagDeclaration(std::string_view entry)
{
    return equalIgnoringAsciiCase(fileNameOf(entry), BagDeclarationName);
}

std::string oxumText(const PayloadOxum& oxum)
{
    return std::to_string(oxum.files) + (oxum.files == 1 ? " file of " : " files of ") + std::to_string(oxum.bytes)
        + (oxum.bytes == 1 ? " byte" : " bytes");
}

} // namespace

// What verify checks: a plain list's lines, or a bag's manifests with what the bag says of
// itself. The bag's names are taken relative to the scan root, as the pass names files.
struct ContentCommands::ListToCheck {
    ChecksumList list;
    std::optional<BagRules> bagRules;
    std::optional<Bag> bag;
};

std::optional<ContentCommands::ListToCheck> ContentCommands::listToCheck(
    const VerifyOptions& options, const std::string& listEntry)
{
    ListToCheck toCheck;
    if (isBagDeclaration(listEntry) && !options.listText) {
        Bag bag = readBag(m_fs, listEntry);
        if (!isBelow(bag.root, m_state.scanRoot)) {
            m_outcome.error = "The bag " + bag.root + " holds more than the scan root " + m_state.scanRoot
                + ": verify it from the bag's own folder.";
            return std::nullopt;
        }
        const std::string folder = listName(bag.root, m_state.scanRoot);
        toCheck.list = std::move(bag.list);
        for (ChecksumEntry& entry : toCheck.list.entries)
            entry.name.insert(0, folder);
        BagRules rules { folder, {} };
        for (const std::string& name : bag.toBeFetched)
            rules.toBeFetched.push_back(folder + name);
        toCheck.bagRules = std::move(rules);
        toCheck.bag = std::move(bag);
        return toCheck;
    }
    ChecksumListText text;
    if (!options.listText)
        text = readChecksumListFile(m_fs, listEntry);
    if (!text.error.empty()) {
        m_outcome.error = text.error;
        m_outcome.listUnreadable = true;
        return std::nullopt;
    }
    toCheck.list = parseChecksumList(options.listText ? *options.listText : text.text, fileNameOf(listEntry));
    return toCheck;
}

void ContentCommands::checkOxum(const VerifyVerdicts& verdicts, Bag& bag)
{
    BagVerdict& verdict = *m_outcome.bag;
    verdict.payload = verdicts.payloadMet().payload;
    verdict.oxumChecked = bag.oxum && verdicts.payloadMet().unmeasured == 0;
    if (verdict.oxumChecked && (bag.oxum->files != verdict.payload.files || bag.oxum->bytes != verdict.payload.bytes))
        bag.addProblem(bag.infoFile,
            "its Payload-Oxum says " + oxumText(*bag.oxum) + ", the payload holds " + oxumText(verdict.payload));
}

void ContentCommands::judgeBag(const VerifyVerdicts& verdicts)
{
    BagVerdict& verdict = *m_outcome.bag;
    verdict.unlisted = verdicts.payloadMet().unlisted;
    verdict.complete = m_outcome.completed && m_outcome.missing.empty() && verdict.notFetched.empty()
        && verdicts.payloadMet().unlisted == 0;
    verdict.valid
        = verdict.complete && verdict.problemCount == 0 && m_outcome.mismatched.empty() && m_outcome.unreadable.empty();
}

bool ContentCommands::verify(const VerifyOptions& options)
{
    if (!canStart())
        return false;
    m_outcome = {};
    m_listProblems = 0;
    m_audit = false;
    const std::string listEntry
        = options.checksumList.empty() ? findChecksumList(m_fs, m_state.scanRoot) : options.checksumList;
    if (listEntry.empty()) {
        m_outcome.error = "No checksum list in " + m_state.scanRoot + " (" + checksumListNamesText() + ").";
        return false;
    }
    std::optional<ListToCheck> toCheck = listToCheck(options, listEntry);
    if (!toCheck)
        return false;
    ChecksumList& list = toCheck->list;
    std::vector<bool> used(HashAlgorithmCount);
    for (const ChecksumEntry& entry : list.entries)
        used[static_cast<std::size_t>(entry.algorithm)] = true;
    for (std::size_t i = 0; i < HashAlgorithmCount; ++i)
        if (used[i] && refuses(static_cast<HashAlgorithm>(i), listEntry))
            return false;
    m_outcome.checksumList = listEntry;
    if (toCheck->bag) {
        const Bag& bag = *toCheck->bag;
        m_outcome.bag.emplace();
        m_outcome.bag->root = bag.root;
        m_outcome.bag->version = bag.version;
        m_outcome.bag->manifests = bag.manifests;
        m_outcome.bag->tagManifests = bag.tagManifests;
        m_outcome.bag->oxum = bag.oxum;
    } else {
        m_outcome.noChecksumLines = list.entries.empty();
        m_outcome.notAChecksumList = list.entries.empty() && list.unparsableCount > 0;
        m_outcome.badLineCount = static_cast<long long>(list.unparsableCount);
    }

    CommandFrame::Run run(m_commands.frame());
    // hashdeep's audit fails a file its list does not name, as --strict does.
    m_audit = list.form == ChecksumListForm::Hashdeep;
    VerifyVerdicts verdicts(m_state, m_outcome, m_digests, std::move(list.entries),
        toCheck->bag ? std::string() : listEntry, options.strict || m_audit, std::move(toCheck->bagRules));
    const PassCounts counts = scanWithContent(verdicts, VerifyActivity);
    noteAssumedAlgorithms(list.assumedByLength, listEntry);
    noteUncheckedColumns(list.uncheckedColumns, listEntry);
    addNote(verdicts.unreadNote());
    m_outcome.stopped = run.clearStop();
    writeCounters(run, m_state, counts.directoryFailures, counts.failedAfterPass);
    // A disc taken out leaves the rest not checked: nothing is missing, no list is written.
    if (!m_outcome.stopped && !m_state.mediumGone) {
        m_state.setActivity(LookingForMissingActivity);
        if (toCheck->bag)
            checkOxum(verdicts, *toCheck->bag);
        const std::vector<BagProblem> noProblems;
        m_outcome.completed = appendWhatIsNotThere(verdicts, listEntry, list.unparsable,
            toCheck->bag ? toCheck->bag->problems : noProblems, static_cast<std::size_t>(counts.failedAfterPass));
        m_outcome.stopped = run.clearStop();
    }
    if (m_outcome.bag) {
        for (const BagProblem& problem : toCheck->bag->problems)
            m_outcome.bag->problems.push_back(problem.file.empty() ? problem.text : problem.file + ": " + problem.text);
        m_outcome.bag->problemCount = toCheck->bag->problemCount;
        judgeBag(verdicts);
    }
    m_outcome.summary = verifySummary(summaryFacts(), listEntry, options.strict);
    run.end(m_outcome.summary, m_outcome.stopped);
    return true;
}

bool ContentCommands::hash(const HashOptions& options)
{
    if (!canStart() || !options.writer)
        return false;
    m_outcome = {};
    if (options.format == ChecksumListForm::Hashdeep && !canWriteHashdeep(options.algorithm)) {
        m_outcome.error = "A hashdeep list holds md5, sha1 or sha256 checksums, not "
            + std::string(tagName(options.algorithm)) + ".";
        return false;
    }
    if (refuses(options.algorithm, {}))
        return false;
    CommandFrame::Run run(m_commands.frame());
    ChecksumListVerdicts verdicts(m_state, m_outcome, m_digests, options.algorithm, options.listEntry, options.format);
    const PassCounts counts = scanWithContent(verdicts, ChecksumListActivity);
    addNote(verdicts.unreadNote());
    addNote(verdicts.unwritableNote());
    m_outcome.stopped = run.clearStop();
    writeCounters(run, m_state, counts.directoryFailures, counts.failedAfterPass);
    std::string writeError;
    // A disc taken out leaves the rest not checked: nothing is missing, no list is written.
    if (!m_outcome.stopped && !m_state.mediumGone) {
        m_outcome.completed = true;
        writeError = options.writer->write(verdicts.listText());
        m_outcome.listWritten = writeError.empty();
    }
    m_outcome.summary = checksumListSummary(summaryFacts(), options.algorithm, m_outcome.listWritten, writeError);
    run.end(m_outcome.summary, m_outcome.stopped);
    return true;
}

bool ContentCommands::compareContent()
{
    if (!canStartCompare())
        return false;
    m_outcome = {};
    ReferenceDirectory& reference = *m_commands.referenceDirectory();
    std::string referenceRoot = reference.currentDirectory();
    if (referenceRoot.empty() || referenceRoot.back() != '\\')
        referenceRoot += '\\';
    CommandFrame::Run run(m_commands.frame());
    ContentCompareVerdicts verdicts(m_state, m_outcome, m_referenceFs, referenceRoot);
    const PassCounts counts = scanWithContent(verdicts, ContentCompareActivity);
    m_outcome.stopped = run.clearStop();
    writeCounters(run, m_state, counts.directoryFailures, counts.failedAfterPass);
    // A disc taken out leaves the rest not checked: nothing is missing, no list is written.
    if (!m_outcome.stopped && !m_state.mediumGone) {
        // The reference's files the disc does not hold; a reference that cannot be listed stops
        // the listing (its own message box) and leaves the compare not completed.
        m_state.setActivity(LoadingCompareActivity);
        m_engine.listCompareTree(referenceRoot);
        m_state.setActivity(ComparingActivity);
        std::vector<std::string> missing;
        for (std::size_t i = 0; i < m_state.workList.count(); ++i) {
            const std::string entry(m_state.workList[i]);
            if (entry.back() != '\\' && !verdicts.met(entry.substr(referenceRoot.size())))
                missing.push_back(entry);
        }
        m_outcome.completed = !run.clearStop();
        if (m_outcome.completed) {
            m_outcome.missing.insert(m_outcome.missing.end(), missing.begin(), missing.end());
            appendBelowMarker(missing);
        }
    }
    m_outcome.summary = contentCompareSummary(summaryFacts(), referenceRoot);
    run.end(m_outcome.summary, m_outcome.stopped, CommandFrame::Run::Gauge::Emptied);
    return true;
}

} // namespace orbitest
