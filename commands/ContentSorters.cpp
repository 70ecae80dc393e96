#include "ContentSorters.h"

#include "ContentNames.h"

#include <algorithm>

namespace orbitest {

void sortByContent(ScanState& state, ContentOutcome& outcome, const std::string& entry, bool readPassed,
    ContentVerdict verdict, bool notCoveredFails)
{
    // A file the pass failed counts as unreadable whatever its work found, unless it failed for
    // being empty under "Mark 0 Length": that file was read, and is named for what it is.
    if (!readPassed && verdict != ContentVerdict::ZeroLength)
        verdict = ContentVerdict::Unreadable;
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
    case ContentVerdict::ZeroLength:
        outcome.zeroLength.push_back(entry);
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
    const auto it = m_expected.find(listName(entry, m_root));
    if (it == m_expected.end())
        return nullptr;
    return std::make_unique<VerifyTask>(m_digests, it->second);
}

void VerifySorter::sort(const std::string& entry, bool readPassed, const ContentResult& result)
{
    m_met.insert(listName(entry, m_root));
    if (entry == m_listEntry && readPassed) {
        m_state.passed.append(entry);
        m_state.passed.selectLast();
        return;
    }
    sortByContent(m_state, m_outcome, entry, readPassed, result.verdict, m_strict);
}

std::vector<std::string> VerifySorter::namesNotMet() const
{
    std::vector<std::string> names;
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
    return std::make_unique<HashTask>(m_digests.create(m_algorithm));
}

void ChecksumListSorter::sort(const std::string& entry, bool readPassed, const ContentResult& result)
{
    if (entry == m_listEntry && readPassed) {
        m_state.passed.append(entry);
        m_state.passed.selectLast();
        return;
    }
    if (readPassed && result.verdict == ContentVerdict::Ok)
        m_lines.emplace_back(listName(entry, m_root), result.digest);
    sortByContent(m_state, m_outcome, entry, readPassed, result.verdict, true);
}

std::string ChecksumListSorter::listText()
{
    std::sort(m_lines.begin(), m_lines.end());
    std::string text;
    for (const auto& [name, digest] : m_lines)
        text += checksumLine(digest, name);
    return text;
}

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
    return std::make_unique<ReferenceCompareTask>(
        m_referenceFs, m_referenceRoot + entry.substr(m_root.size()), m_scratch);
}

void ContentCompareSorter::sort(const std::string& entry, bool readPassed, const ContentResult& result)
{
    m_met.insert(entry.substr(m_root.size()));
    sortByContent(m_state, m_outcome, entry, readPassed, result.verdict, true);
}

} // namespace orbitest
