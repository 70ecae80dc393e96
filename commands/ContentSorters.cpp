/*
 * Turns the outcome of each scanned file into an entry in passed or failed and a record in the
 * command's ContentOutcome. Each sorter supplies the work for an entry through taskFor and takes
 * the outcome through sort, or through sortUnread for an entry that was not read. Along the way
 * the sorters gather what the command asks for after the pass: names met, checksum lines or
 * entries left out. Those answers are complete only once the pass has ended.
 */
#include "ContentSorters.h"

#include "ContentNames.h"

#include <algorithm>

namespace orbitest {

void sortByContent(ScanState& state, ContentOutcome& outcome, const std::string& entry, bool readPassed,
    ContentVerdict verdict, bool notCoveredFails)
{
    if (!readPassed)
        verdict = ContentVerdict::Unreadable;
    // Stays false for Mismatched, Unreadable and Missing, so those go to failed. NotCovered is
    // recorded in outcome either way; notCoveredFails only decides which list shows it.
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
    StringList& list = passes ? state.passed : state.failed;
    list.append(entry);
    list.selectLast();
}

VerifySorter::VerifySorter(ScanState& state, ContentOutcome& outcome, DigestFactory& digests, const ChecksumList& list,
    std::string listEntry, bool strict)
    : m_state(state)
    , m_outcome(outcome)
    , m_digests(digests)
    , m_root(state.scanRoot)
    , m_listEntry(std::move(listEntry))
    , m_strict(strict)
{
    // Groups the list by name, then by algorithm. Two SHA-256 lines and one MD5 line for "a.iso"
    // give one name in m_order and two groups, the SHA-256 one holding both digests. The map has
    // no order of its own, so m_order keeps that of the list.
    for (const ChecksumEntry& e : list.entries) {
        auto [it, added] = m_expected.try_emplace(e.name);
        if (added)
            m_order.push_back(e.name);
        auto& byAlgorithm = it->second;
        auto same = std::find_if(byAlgorithm.begin(), byAlgorithm.end(),
            [&](const ExpectedDigests& x) { return x.algorithm == e.algorithm; });
        if (same == byAlgorithm.end())
            byAlgorithm.push_back({ e.algorithm, { e.digest } });
        else
            same->digests.push_back(e.digest);
    }
}

std::unique_ptr<ContentTask> VerifySorter::taskFor(const std::string& entry)
{
    if (entry == m_listEntry)
        return nullptr; // a list cannot hold its own checksum
    // Entries are in Windows form and the list's names are not, so the entry is converted before
    // the lookup; an unlisted file gets no task.
    const auto it = m_expected.find(listName(entry, m_root));
    if (it == m_expected.end())
        return nullptr;
    return std::make_unique<VerifyTask>(m_digests, it->second);
}

void VerifySorter::sort(const std::string& entry, bool readPassed, const ContentResult& result)
{
    // Recorded before the early return, so that a checksum list naming itself is not reported as
    // missing.
    m_met.insert(listName(entry, m_root));
    // The list passes without being counted in outcome; if it could not be read, it falls through
    // and is sorted as unreadable.
    if (entry == m_listEntry && readPassed) {
        m_state.passed.append(entry);
        m_state.passed.selectLast();
        return;
    }
    sortByContent(m_state, m_outcome, entry, readPassed, result.verdict, m_strict);
}

void VerifySorter::sortUnread(const std::string& entry, OpenedAs kind)
{
    const std::string name = listName(entry, m_root);
    m_met.insert(name);
    // A listed entry that was not read fails as unreadable, and being in m_met it is not reported
    // as missing as well. Anything unlisted, and the list itself, passes without a record in
    // outcome.
    if (entry != m_listEntry && m_expected.count(name) != 0) {
        m_unreadListed.add(entry, kind);
        sortByContent(m_state, m_outcome, entry, false, ContentVerdict::Unreadable, m_strict);
        return;
    }
    m_state.passed.append(entry);
    m_state.passed.selectLast();
}

std::string VerifySorter::unreadNote() const
{
    return m_unreadListed.note(" is listed but was not read: ", " listed entries were not read:");
}

std::vector<std::string> VerifySorter::namesNotMet() const
{
    std::vector<std::string> names;
    // Walks m_order rather than the map, so the result follows the list and holds each name once.
    for (const std::string& name : m_order)
        if (!m_met.count(name))
            names.push_back(name);
    return names;
}

ChecksumListSorter::ChecksumListSorter(
    ScanState& state, ContentOutcome& outcome, DigestFactory& digests, HashAlgorithm algorithm, std::string listEntry)
    : m_state(state)
    , m_outcome(outcome)
    , m_digests(digests)
    , m_algorithm(algorithm)
    , m_root(state.scanRoot)
    , m_listEntry(std::move(listEntry))
{
}

std::unique_ptr<ContentTask> ChecksumListSorter::taskFor(const std::string& entry)
{
    if (entry == m_listEntry)
        return nullptr; // the list being made is never in itself
    // Each file gets a digest object of its own, so no state carries over from one file to the
    // next.
    return std::make_unique<HashTask>(m_digests.create(m_algorithm));
}

void ChecksumListSorter::sort(const std::string& entry, bool readPassed, const ContentResult& result)
{
    if (entry == m_listEntry && readPassed) {
        m_state.passed.append(entry);
        m_state.passed.selectLast();
        return;
    }
    // Both conditions are needed: a digest from a read that failed would cover only part of the
    // file.
    if (readPassed && result.verdict == ContentVerdict::Ok)
        m_lines.emplace_back(listName(entry, m_root), result.digest);
    sortByContent(m_state, m_outcome, entry, readPassed, result.verdict, true);
}

void ChecksumListSorter::sortUnread(const std::string& entry, OpenedAs kind)
{
    // The entry still goes to passed; the note is what tells the user that it has no line in the
    // list.
    if (entry != m_listEntry)
        m_leftOut.add(entry, kind);
    m_state.passed.append(entry);
    m_state.passed.selectLast();
}

std::string ChecksumListSorter::unreadNote() const
{
    return m_leftOut.note(" is not in the checksum list, as it is no regular file: ",
        " entries are not in the checksum list, as they are no regular files:");
}

std::string ChecksumListSorter::listText()
{
    // Sorts m_lines in place, comparing names first, so the text does not depend on the order of
    // the scan. Uppercase sorts before lowercase: "B.txt" comes before "a.txt". Without any lines
    // the text is empty.
    std::sort(m_lines.begin(), m_lines.end());
    std::string text;
    for (const auto& [name, digest] : m_lines)
        text += checksumLine(digest, name);
    return text;
}

// The 262144-byte scratch buffer is allocated once and handed to every task, so two tasks must not
// use it at the same time.
ContentCompareSorter::ContentCompareSorter(
    ScanState& state, ContentOutcome& outcome, FileSystem& referenceFs, std::string referenceRoot)
    : m_state(state)
    , m_outcome(outcome)
    , m_referenceFs(referenceFs)
    , m_root(state.scanRoot)
    , m_referenceRoot(std::move(referenceRoot))
    , m_scratch(std::size_t { 1 } << 18)
{
}

std::unique_ptr<ContentTask> ContentCompareSorter::taskFor(const std::string& entry)
{
    // Swaps one root for the other: with roots "E:\" and "D:\ref\", "E:\a\b.txt" is compared with
    // "D:\ref\a\b.txt". Both roots must end in a backslash for this to fit.
    return std::make_unique<ReferenceCompareTask>(
        m_referenceFs, m_referenceRoot + entry.substr(m_root.size()), m_scratch);
}

void ContentCompareSorter::sortUnread(const std::string& entry, OpenedAs)
{
    // Marks the path as met although nothing was compared; otherwise compareContent would list the
    // reference's file as missing from the disc.
    m_met.insert(entry.substr(m_root.size()));
    m_state.passed.append(entry);
    m_state.passed.selectLast();
}

void ContentCompareSorter::sort(const std::string& entry, bool readPassed, const ContentResult& result)
{
    // Recorded whatever the verdict, so a file that differs or cannot be read is not also reported
    // as missing.
    m_met.insert(entry.substr(m_root.size()));
    sortByContent(m_state, m_outcome, entry, readPassed, result.verdict, true);
}

} // namespace orbitest
