/*
 * Turns the result of each file's content work into passed and failed entries of the scan state
 * and into the lists of the outcome. VerifyVerdicts, ChecksumListVerdicts and
 * ContentCompareVerdicts each hand out a task for an entry in taskFor, then take its result in
 * sort, or in sortUnread for an entry that was not read as a regular file. Their common end is
 * sortByContent, which files an entry under its verdict. They also remember the names met or the
 * lines made, so the questions about missing files and the list's text belong after the last entry
 * has been sorted.
 */
#include "ContentVerdicts.h"

#include "checksums/ListNames.h"

#include <algorithm>

namespace orbitest {

namespace {

// Why a file the pass read cleanly fails by its content's verdict.
Failure contentFailure(const ContentResult& result, FailureKind differenceKind)
{
    switch (result.verdict) {
    case ContentVerdict::Mismatched:
        return { .kind = differenceKind, .offset = result.offset };
    // Only a compare passes Differs as differenceKind, and there the failed read was the
    // reference's. For the checksum commands the same verdict becomes a Read failure.
    case ContentVerdict::Unreadable:
        // The bytes read; what could not be read is the reference's, or the work broke down.
        return { .kind = differenceKind == FailureKind::Differs ? FailureKind::Differs : FailureKind::Read,
            .error = result.error };
    case ContentVerdict::Missing:
        return { .kind = FailureKind::Missing };
    case ContentVerdict::NotCovered:
        return { .kind = FailureKind::Unmatched };
    // An Ok result gives a default Failure. sortByContent does not get here with one, as such an
    // entry has already passed.
    case ContentVerdict::Ok:
        break;
    }
    return {};
}

} // namespace

// Files one entry under exactly one verdict and appends it to either the passed or the failed
// entries. notCoveredFails decides the one verdict that can go both ways, and differenceKind is
// the failure kind that a Mismatched result gets.
void sortByContent(ScanState& state, ContentOutcome& outcome, const std::string& entry, bool readPassed,
    const Failure& readFailure, const ContentResult& result, bool notCoveredFails, FailureKind differenceKind)
{
    // An empty file the pass failed under "Mark 0 Length" was read: it is named for what it is,
    // not as unreadable.
    if (!readPassed && readFailure.kind == FailureKind::ZeroLength) {
        outcome.zeroLength.push_back(entry);
        state.fail(entry, readFailure);
        state.failed.selectLast();
        return;
    }
    // When the pass failed, the task's result is ignored and the reason comes from readFailure,
    // both here and in the call of fail below.
    ContentVerdict verdict = readPassed ? result.verdict : ContentVerdict::Unreadable;
    bool passes = false;
    switch (verdict) {
    case ContentVerdict::Ok:
        ++outcome.ok;
        passes = true;
        break;
    case ContentVerdict::NotCovered:
        outcome.notCovered.push_back(entry);
        passes = !notCoveredFails;
        break;
    case ContentVerdict::Mismatched:
        outcome.mismatched.push_back(entry);
        break;
    case ContentVerdict::Unreadable:
        outcome.unreadable.push_back(entry);
        break;
    case ContentVerdict::Missing:
        outcome.missing.push_back(entry);
        break;
    }
    if (passes) {
        state.passed.append(entry);
        state.passed.selectLast();
        return;
    }
    state.fail(entry, readPassed ? contentFailure(result, differenceKind) : readFailure);
    state.failed.selectLast();
}

std::string refusedDigestText(HashAlgorithm algorithm, const std::string& reason)
{
    return "Cannot compute " + std::string(tagName(algorithm)) + " checksums: " + reason + ".";
}

// Ends the command when a checksum cannot be computed. It has to run before an entry is sorted:
// the verdict of such a result is Unreadable, and the file would be counted as damaged although
// nothing is known against it. The entry goes into neither the passed nor the failed ones.
bool stopOnRefusedDigest(ScanState& state, ContentOutcome& outcome, DigestFactory& digests, const ContentResult& result)
{
    if (!result.refused)
        return false;
    // Keeps the first reason if several results are refused before the stop takes effect.
    if (outcome.error.empty())
        outcome.error = refusedDigestText(*result.refused, digests.refusal(*result.refused));
    state.stopRequested = true;
    return true;
}

namespace {

// Holds for 0-9 and a-f only: '7' gives 7 and 'f' gives 15. Upper-case digits would give wrong
// values.
int hexValue(char c)
{
    return c <= '9' ? c - '0' : c - 'a' + 10;
}

// Appends a record of Listed::digests: the algorithm, then the bytes of hex (lower-case hex, as
// the list's parser leaves it).
void appendDigestRecord(std::string& records, HashAlgorithm algorithm, const std::string& hex)
{
    records += static_cast<char>(algorithm);
    // Two digits make one byte, so "3f" becomes 3 * 16 + 15 = 63. A checksum of 64 digits thus
    // takes 33 bytes with its algorithm byte.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        records += static_cast<char>(hexValue(hex[i]) * 16 + hexValue(hex[i + 1]));
}

// The records as a task expects them: by algorithm, in hex.
std::vector<ExpectedDigests> expectedDigests(std::string_view records)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::vector<ExpectedDigests> expected;
    while (!records.empty()) {
        const auto algorithm = static_cast<HashAlgorithm>(records.front());
        // A record stores no length; the algorithm alone tells where the next one begins. Each
        // stored checksum must therefore have exactly hexLength digits, or all records after it
        // would be read out of step.
        const std::size_t bytes = hexLength(algorithm) / 2;
        std::string hex;
        hex.reserve(2 * bytes);
        for (const char c : records.substr(1, bytes)) {
            // The casts to unsigned char keep bytes from 128 up from becoming negative indexes
            // where char is signed.
            hex += Hex[static_cast<unsigned char>(c) >> 4];
            hex += Hex[static_cast<unsigned char>(c) & 15];
        }
        // The limit matters for a record that is cut short, as removing more than the view holds
        // is undefined.
        records.remove_prefix(std::min(records.size(), 1 + bytes));
        // Checksums of one algorithm are gathered in one entry, so VerifyTask computes each
        // algorithm once per file however many lines name it.
        auto same = std::find_if(
            expected.begin(), expected.end(), [&](const ExpectedDigests& x) { return x.algorithm == algorithm; });
        if (same == expected.end())
            expected.push_back({ algorithm, { std::move(hex) } });
        else
            same->digests.push_back(std::move(hex));
    }
    return expected;
}

} // namespace

// Builds the index of the list: one element per name, with all its checksums packed into one
// string of records. They stay packed until taskFor needs them, which keeps long lists small in
// memory.
VerifyVerdicts::VerifyVerdicts(ScanState& state, ContentOutcome& outcome, DigestFactory& digests,
    std::vector<ChecksumEntry> entries, std::string listEntry, bool strict, std::optional<BagRules> bag)
    : m_state(state)
    , m_outcome(outcome)
    , m_digests(digests)
    , m_root(state.scanRoot)
    , m_listEntry(std::move(listEntry))
    , m_strict(strict)
    , m_bag(std::move(bag))
{
    m_listed.reserve(entries.size());
    for (ChecksumEntry& e : entries) {
        // A name listed twice adds its checksum to the element already there and does not enter
        // m_order again. m_order points at the index's own elements in the list's order, so these
        // must not be erased or moved while it is in use.
        auto [it, added] = m_listed.try_emplace(std::move(e.name));
        if (added)
            m_order.push_back(&*it);
        appendDigestRecord(it->second.digests, e.algorithm, e.digest);
        // A line without a size leaves an earlier one in place; of several sizes the last counts.
        if (e.size >= 0)
            it->second.size = e.size;
        e = {}; // the list's memory goes as the index grows
    }
    entries = {};
    m_order.shrink_to_fit();
    if (m_bag) {
        m_payloadFolder = m_bag->folder + std::string(BagPayloadFolder);
        for (const std::string& name : m_bag->toBeFetched)
            m_fetched.try_emplace(name, false);
    }
}

// Compares only the beginning of the name with the payload folder. Without a bag no name is
// payload.
bool VerifyVerdicts::isPayload(std::string_view name) const
{
    return m_bag && name.substr(0, m_payloadFolder.size()) == m_payloadFolder;
}

// True for a file in the bag's folder that is neither payload nor listed. sort lets such a file
// pass when it could be read, as only payload has to be in a manifest.
bool VerifyVerdicts::isUnlistedTagFile(const std::string& name) const
{
    return m_bag && !isPayload(name) && std::string_view(name).substr(0, m_bag->folder.size()) == m_bag->folder
        && m_listed.count(name) == 0;
}

void VerifyVerdicts::countPayload(const std::string& name, bool measured)
{
    if (!isPayload(name))
        return;
    ++m_payload.payload.files;
    if (!measured)
        ++m_payload.unmeasured;
}

// Returns no task for the list itself and for files the list does not name. Payload bytes are
// added before the lookup, so unlisted payload is part of the total, while the number of files is
// counted later, in countPayload.
std::unique_ptr<ContentTask> VerifyVerdicts::taskFor(const std::string& entry, std::int64_t size)
{
    if (entry == m_listEntry)
        return nullptr; // a list cannot hold its own checksum
    const std::string name = listName(entry, m_root);
    if (isPayload(name))
        m_payload.payload.bytes += size;
    const auto it = m_listed.find(name);
    if (it == m_listed.end())
        return nullptr;
    return std::make_unique<VerifyTask>(m_digests, expectedDigests(it->second.digests), it->second.size);
}

void VerifyVerdicts::sort(
    const std::string& entry, bool readPassed, const Failure& readFailure, const ContentResult& result)
{
    if (stopOnRefusedDigest(m_state, m_outcome, m_digests, result))
        return;
    const std::string name = listName(entry, m_root);
    // Marked before the verdict is looked at, so a listed file that failed is not reported a
    // second time as missing.
    markMet(name);
    if (!readPassed && hasEscapedBackslash(entry))
        markMet(literalListName(entry, m_root)); // the name may hold U+F05C itself: one failure, not two
    // A file the pass failed before reading it was not measured.
    countPayload(name, readPassed || readFailure.kind == FailureKind::ZeroLength);
    // These pass without being counted as ok, which keeps them out of the number of matched files.
    // The list itself passes only if it could be read; otherwise it fails below like any other
    // file.
    if ((entry == m_listEntry && readPassed) || (readPassed && isUnlistedTagFile(name))) {
        m_state.passed.append(entry);
        m_state.passed.selectLast();
        return;
    }
    if (readPassed && isPayload(name) && !isListed(name)) {
        // The bag is incomplete without it, whatever --strict says.
        ++m_payload.unlisted;
        m_outcome.notCovered.push_back(entry);
        m_state.fail(entry, { .kind = FailureKind::Unmatched, .error = "in no manifest of the bag" });
        m_state.failed.selectLast();
        return;
    }
    sortByContent(m_state, m_outcome, entry, readPassed, readFailure, result, m_strict, FailureKind::Mismatch);
}

// A name can stand in the list, in fetch.txt, in both or in neither, so both indexes are tried and
// an unknown name changes nothing.
void VerifyVerdicts::markMet(const std::string& name)
{
    if (const auto it = m_listed.find(name); it != m_listed.end())
        it->second.met = true;
    if (const auto it = m_fetched.find(name); it != m_fetched.end())
        it->second = true;
}

// Gives the names in the order of fetch.txt. The search in names keeps one that stands there twice
// from being returned twice.
std::vector<std::string> VerifyVerdicts::fetchedNotMet() const
{
    std::vector<std::string> names;
    if (!m_bag)
        return names;
    for (const std::string& name : m_bag->toBeFetched)
        if (const auto it = m_fetched.find(name);
            it != m_fetched.end() && !it->second && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    return names;
}

void VerifyVerdicts::sortUnread(const std::string& entry, OpenedAs kind)
{
    const std::string name = listName(entry, m_root);
    markMet(name);
    countPayload(name, false);
    // Only a listed entry fails for not being read, because its checksum could not be checked.
    // Others pass with a warning, and so does the list's own entry.
    if (entry != m_listEntry && m_listed.count(name) != 0) {
        m_unreadListed.add(entry, kind);
        const Failure why = kind == OpenedAs::LinkNotFollowed
            ? Failure { .kind = FailureKind::Link }
            : Failure { .kind = FailureKind::Open, .error = unreadReason(kind) };
        sortByContent(
            m_state, m_outcome, entry, false, why, { ContentVerdict::Unreadable, {} }, m_strict, FailureKind::Mismatch);
        return;
    }
    warnOfUnread(m_state, entry, kind);
    m_state.passed.append(entry);
    m_state.passed.selectLast();
}

std::string VerifyVerdicts::unreadNote() const
{
    return m_unreadListed.note(" is listed but was not read: ", " listed entries were not read:");
}

// Walks m_order rather than the index, so the names come in the list's order. Called before all
// entries are sorted, it would also return files that are still to come.
std::vector<std::string> VerifyVerdicts::namesNotMet() const
{
    std::vector<std::string> names;
    for (const auto* listed : m_order)
        if (!listed->second.met)
            names.push_back(listed->first);
    return names;
}

ChecksumListVerdicts::ChecksumListVerdicts(ScanState& state, ContentOutcome& outcome, DigestFactory& digests,
    HashAlgorithm algorithm, std::string listEntry, ChecksumListForm format)
    : m_state(state)
    , m_outcome(outcome)
    , m_digests(digests)
    , m_algorithm(algorithm)
    , m_root(state.scanRoot)
    , m_listEntry(std::move(listEntry))
    , m_format(format)
{
}

std::unique_ptr<ContentTask> ChecksumListVerdicts::taskFor(const std::string& entry, std::int64_t)
{
    if (entry == m_listEntry)
        return nullptr; // the list being made is never in itself
    return std::make_unique<HashTask>(m_digests.create(m_algorithm), m_algorithm);
}

// Collects a line for each file that was read and hashed. An older list at the path of the new one
// passes without a line, since taskFor gives it no task.
void ChecksumListVerdicts::sort(
    const std::string& entry, bool readPassed, const Failure& readFailure, const ContentResult& result)
{
    if (stopOnRefusedDigest(m_state, m_outcome, m_digests, result))
        return;
    if (entry == m_listEntry && readPassed) {
        m_state.passed.append(entry);
        m_state.passed.selectLast();
        return;
    }
    if (readPassed && result.verdict == ContentVerdict::Ok) {
        std::string name = listName(entry, m_root);
        // The hashdeep form holds one file per line, so a name with a line break is set aside for
        // unwritableNote. The other form takes the name as it is.
        if (m_format == ChecksumListForm::Hashdeep && hasLineBreak(name))
            m_unwritable.push_back(entry);
        else
            m_lines.push_back({ std::move(name), result.digest, result.size });
    }
    sortByContent(m_state, m_outcome, entry, readPassed, readFailure, result, true, FailureKind::Mismatch);
}

void ChecksumListVerdicts::sortUnread(const std::string& entry, OpenedAs kind)
{
    if (entry != m_listEntry)
        m_leftOut.add(entry, kind);
    warnOfUnread(m_state, entry, kind);
    m_state.passed.append(entry);
    m_state.passed.selectLast();
}

std::string ChecksumListVerdicts::unreadNote() const
{
    return m_leftOut.note(" is not in the checksum list, as it is no regular file: ",
        " entries are not in the checksum list, as they are no regular files:");
}

// Sorts m_lines in place before writing, so the lines do not follow the order in which files were
// sorted into them. Without lines the result is just the header for hashdeep and an empty text
// otherwise.
std::string ChecksumListVerdicts::listText()
{
    std::sort(m_lines.begin(), m_lines.end());
    const bool hashdeep = m_format == ChecksumListForm::Hashdeep;
    std::string text = hashdeep ? hashdeepHeader(m_algorithm, "Made by Orbitest; names relative to " + m_root) : "";
    for (const Line& line : m_lines)
        text += hashdeep ? hashdeepLine(line.size, line.digest, line.name) : checksumLine(line.digest, line.name);
    return text;
}

std::string ChecksumListVerdicts::unwritableNote() const
{
    if (m_unwritable.empty())
        return {};
    std::string note = "Not in the hashdeep list, as a name with a line break cannot stand in one:";
    for (const std::string& entry : m_unwritable)
        note += "\r\n" + entry;
    return note;
}

// The scratch buffer of 1 << 18 = 262144 bytes is handed by reference to every compare task, so it
// must outlive them and no two tasks may use it at the same time.
ContentCompareVerdicts::ContentCompareVerdicts(
    ScanState& state, ContentOutcome& outcome, FileSystem& referenceFs, std::string referenceRoot)
    : m_state(state)
    , m_outcome(outcome)
    , m_referenceFs(referenceFs)
    , m_root(state.scanRoot)
    , m_referenceRoot(std::move(referenceRoot))
    , m_scratch(std::size_t { 1 } << 18)
{
}

std::unique_ptr<ContentTask> ContentCompareVerdicts::taskFor(const std::string& entry, std::int64_t)
{
    // Swaps the scanned root for the reference's. With the roots "L:\" and "C:\Ref\", the entry
    // "L:\Docs\a.txt" is compared with "C:\Ref\Docs\a.txt". Each entry must begin with m_root, and
    // both roots must agree in having a closing backslash.
    return std::make_unique<ReferenceCompareTask>(
        m_referenceFs, m_referenceRoot + entry.substr(m_root.size()), m_scratch);
}

void ContentCompareVerdicts::sortUnread(const std::string& entry, OpenedAs kind)
{
    // Noted as met although its content was not compared: the entry does exist on the disc.
    m_met.insert(entry.substr(m_root.size()));
    warnOfUnread(m_state, entry, kind);
    m_state.passed.append(entry);
    m_state.passed.selectLast();
}

void ContentCompareVerdicts::sort(
    const std::string& entry, bool readPassed, const Failure& readFailure, const ContentResult& result)
{
    // Kept without the root, as in sortUnread, and also for files that fail. No refused checksum
    // has to be looked for here, since a compare computes none.
    m_met.insert(entry.substr(m_root.size()));
    sortByContent(m_state, m_outcome, entry, readPassed, readFailure, result, true, FailureKind::Differs);
}

} // namespace orbitest
