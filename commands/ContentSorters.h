#pragma once

// The content commands' sorters: what each does with a file's outcome. Internal to the commands.

#include "ChecksumList.h"
#include "ContentCommands.h"
#include "ContentTasks.h"

#include <unordered_map>
#include <unordered_set>

namespace orbitest {

// Sorts entry by its outcome: Ok (and NotCovered, unless notCoveredFails) to passed, everything
// else to failed, each list's last entry selected; records it in outcome. A file the pass could
// not read counts as unreadable whatever its work found; an empty file "Mark 0 Length" failed
// counts as ZeroLength.
void sortByContent(ScanState& state, ContentOutcome& outcome, const std::string& entry, bool readPassed,
    ContentVerdict verdict, bool notCoveredFails);

// verify: every listed file against its checksums.
class VerifySorter final : public ContentSorter {
public:
    VerifySorter(ScanState& state, ContentOutcome& outcome, DigestFactory& digests, const ChecksumList& list,
        std::string listEntry, bool strict);
    [[nodiscard]] std::unique_ptr<ContentTask> taskFor(const std::string& entry) override;
    void sort(const std::string& entry, bool readPassed, const ContentResult& result) override;
    // Listed names the pass never met, in the list's order.
    [[nodiscard]] std::vector<std::string> namesNotMet() const;

private:
    ScanState& m_state;
    ContentOutcome& m_outcome;
    DigestFactory& m_digests;
    std::string m_root;
    std::string m_listEntry;
    bool m_strict;
    std::unordered_map<std::string, std::vector<ExpectedDigests>> m_expected;
    std::vector<std::string> m_order; // listed names, each once, in the list's order
    std::unordered_set<std::string> m_met;
};

// hash: a checksum of every file.
class ChecksumListSorter final : public ContentSorter {
public:
    ChecksumListSorter(ScanState& state, ContentOutcome& outcome, DigestFactory& digests, HashAlgorithm algorithm,
        std::string listEntry);
    [[nodiscard]] std::unique_ptr<ContentTask> taskFor(const std::string& entry) override;
    void sort(const std::string& entry, bool readPassed, const ContentResult& result) override;
    // The list of every file that passed, sorted by name byte for byte.
    [[nodiscard]] std::string listText();

private:
    ScanState& m_state;
    ContentOutcome& m_outcome;
    DigestFactory& m_digests;
    HashAlgorithm m_algorithm;
    std::string m_root;
    std::string m_listEntry;
    std::vector<std::pair<std::string, std::string>> m_lines; // name, digest
};

// compare-content: every file against the reference's file of the same relative path.
class ContentCompareSorter final : public ContentSorter {
public:
    ContentCompareSorter(ScanState& state, ContentOutcome& outcome, FileSystem& referenceFs, std::string referenceRoot);
    [[nodiscard]] std::unique_ptr<ContentTask> taskFor(const std::string& entry) override;
    void sort(const std::string& entry, bool readPassed, const ContentResult& result) override;
    // True when the pass met a file at this path relative to the scan root (Windows form).
    [[nodiscard]] bool met(const std::string& relative) const { return m_met.count(relative) != 0; }

private:
    ScanState& m_state;
    ContentOutcome& m_outcome;
    FileSystem& m_referenceFs;
    std::string m_root;
    std::string m_referenceRoot;
    std::vector<char> m_scratch; // the reference's bytes; used on the pipeline's thread only
    std::unordered_set<std::string> m_met;
};

} // namespace orbitest
