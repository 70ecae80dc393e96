#pragma once

// The content commands' verdicts: what each makes of a file's outcome, and which list it goes to.
// Internal to the commands.

#include "ContentCommands.h"
#include "ContentTasks.h"
#include "checksums/BagIt.h"
#include "checksums/ChecksumList.h"

#include "engine/UnreadEntries.h"

#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace orbitest {

// Sorts entry by its outcome: Ok (and NotCovered, unless notCoveredFails) to passed, everything
// else to failed, each list's last entry selected; records it in outcome. A file the pass could
// not read counts as unreadable whatever its work found, and fails with readFailure as its
// reason, unless it failed for being empty under "Mark 0 Length": that one is recorded in
// outcome.zeroLength; otherwise the reason follows the verdict: differenceKind (Mismatch, Differs) where the
// bytes differ, Missing, Unmatched for a file not covered.
void sortByContent(ScanState& state, ContentOutcome& outcome, const std::string& entry, bool readPassed,
    const Failure& readFailure, const ContentResult& result, bool notCoveredFails, FailureKind differenceKind);

// The error of a checksum that cannot be computed: "Cannot compute MD5 checksums: REASON."
[[nodiscard]] std::string refusedDigestText(HashAlgorithm algorithm, const std::string& reason);

// What the verdicts do with a result whose checksum could not be computed (result.refused): the
// error goes to outcome (the first one only), the walks are asked to stop, and the entry goes to
// neither list, so no file counts as damaged for a digest the system refuses. False, doing
// nothing, for any other result.
bool stopOnRefusedDigest(
    ScanState& state, ContentOutcome& outcome, DigestFactory& digests, const ContentResult& result);

// Where verify checks a bag: its folder and payload as the list names them (relative to the scan
// root), and what fetch.txt names.
struct BagRules {
    std::string folder; // "" for a bag in the scan root, else "name/"
    std::vector<std::string> toBeFetched; // relative to the scan root
};

// What the pass met of a bag's payload.
struct PayloadMet {
    PayloadOxum payload; // the payload files sorted, and the bytes of those measured
    long long unmeasured = 0; // payload files whose size the pass did not take
    long long unlisted = 0; // payload files no manifest names
};

// verify: every listed file against its checksums (and its size, where the list gives one). An
// entry the pass did not read (a link that leaves the drive, a link to a directory, a FIFO, device
// or socket) fails as unreadable when the list names it, as it may not be read; otherwise it
// passes, and is not counted as not covered: a list holds files only.
//
// In a bag (BagRules), a payload file no manifest names fails as not covered, strict or not (the
// bag is incomplete); the bag's other files, its tag files, pass without being counted as not
// covered unless a tag manifest names them.
class VerifyVerdicts final : public ContentVerdicts {
public:
    // entries: the list's, taken over.
    VerifyVerdicts(ScanState& state, ContentOutcome& outcome, DigestFactory& digests,
        std::vector<ChecksumEntry> entries, std::string listEntry, bool strict,
        std::optional<BagRules> bag = std::nullopt);
    [[nodiscard]] std::unique_ptr<ContentTask> taskFor(const std::string& entry, std::int64_t size) override;
    void sort(
        const std::string& entry, bool readPassed, const Failure& readFailure, const ContentResult& result) override;
    void sortUnread(const std::string& entry, OpenedAs kind) override;
    // Listed names the pass never met, in the list's order.
    [[nodiscard]] std::vector<std::string> namesNotMet() const;
    // Names of fetch.txt the pass never met, in its order (a bag's only).
    [[nodiscard]] std::vector<std::string> fetchedNotMet() const;
    [[nodiscard]] const PayloadMet& payloadMet() const { return m_payload; }
    [[nodiscard]] bool isListed(const std::string& name) const { return m_listed.count(name) != 0; }
    // The note naming the listed entries that were not read, and why; empty when there are none.
    [[nodiscard]] std::string unreadNote() const;

private:
    ScanState& m_state;
    ContentOutcome& m_outcome;
    DigestFactory& m_digests;
    std::string m_root;
    std::string m_listEntry;
    bool m_strict;
    // What the list expects of one name, kept small: a list may hold millions of names.
    struct Listed {
        std::string digests; // one record a line: the algorithm's number, then the digest's bytes
        std::int64_t size = -1; // the size the list gives; -1: it gives none
        bool met = false; // the pass has sorted a file of this name
    };
    void markMet(const std::string& name);
    // A bag's file that is no payload file and that no manifest names: a tag file, passed.
    [[nodiscard]] bool isUnlistedTagFile(const std::string& name) const;
    [[nodiscard]] bool isPayload(std::string_view name) const;
    void countPayload(const std::string& name, bool measured);

    std::unordered_map<std::string, Listed> m_listed;
    std::vector<const std::pair<const std::string, Listed>*> m_order; // m_listed's entries, in the list's order
    UnreadEntries m_unreadListed;
    std::optional<BagRules> m_bag;
    std::string m_payloadFolder; // the bag's payload folder as the list names it: "data/", "bag/data/"
    std::unordered_map<std::string, bool> m_fetched; // fetch.txt's names, whether the pass met them
    PayloadMet m_payload;
};

// hash: a checksum of every regular file (and link on the drive to one). An entry the pass did
// not read (a link that leaves the drive, a link to a directory, a FIFO, device or socket)
// passes and is left out of the list, as a checksum tool run on the list would refuse it or
// wait on it forever.
class ChecksumListVerdicts final : public ContentVerdicts {
public:
    ChecksumListVerdicts(ScanState& state, ContentOutcome& outcome, DigestFactory& digests, HashAlgorithm algorithm,
        std::string listEntry, ChecksumListForm format = ChecksumListForm::Coreutils);
    [[nodiscard]] std::unique_ptr<ContentTask> taskFor(const std::string& entry, std::int64_t size) override;
    void sort(
        const std::string& entry, bool readPassed, const Failure& readFailure, const ContentResult& result) override;
    void sortUnread(const std::string& entry, OpenedAs kind) override;
    // The list of every file that passed, sorted by name byte for byte, in the form asked for.
    [[nodiscard]] std::string listText();
    // The note naming the entries left out of the list as they are no files, and why; empty when
    // there are none.
    [[nodiscard]] std::string unreadNote() const;
    // The note naming the files a hashdeep list cannot hold; empty when there are none.
    [[nodiscard]] std::string unwritableNote() const;

private:
    ScanState& m_state;
    ContentOutcome& m_outcome;
    DigestFactory& m_digests;
    HashAlgorithm m_algorithm;
    std::string m_root;
    std::string m_listEntry;
    ChecksumListForm m_format;
    struct Line {
        std::string name;
        std::string digest;
        std::int64_t size;
        bool operator<(const Line& other) const { return name < other.name; }
    };
    std::vector<Line> m_lines;
    UnreadEntries m_leftOut;
    std::vector<std::string> m_unwritable; // hashdeep: entries whose name holds a line break
};

// compare-content: every file against the reference's file of the same relative path. An entry
// of the disc the pass did not read passes without a compare (the reference's entry of that path
// counts as met).
class ContentCompareVerdicts final : public ContentVerdicts {
public:
    ContentCompareVerdicts(
        ScanState& state, ContentOutcome& outcome, FileSystem& referenceFs, std::string referenceRoot);
    [[nodiscard]] std::unique_ptr<ContentTask> taskFor(const std::string& entry, std::int64_t size) override;
    void sort(
        const std::string& entry, bool readPassed, const Failure& readFailure, const ContentResult& result) override;
    void sortUnread(const std::string& entry, OpenedAs kind) override;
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
