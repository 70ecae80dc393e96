#pragma once

#include "BagVerdict.h"
#include "ContentPipeline.h"
#include "ContentSummaries.h"
#include "checksums/ChecksumList.h"
#include "checksums/Digest.h"
#include "commands/scan/ScanCommands.h"

#include "engine/ScanEngine.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace orbitest {

class VerifyVerdicts;

// Where the list that Hash makes goes: a file the user chose, or standard output.
class ChecksumListWriter {
public:
    virtual ~ChecksumListWriter() = default;
    // Writes text whole (replacing what was there); empty when it did, else what went wrong.
    [[nodiscard]] virtual std::string write(const std::string& text) = 0;
};

struct VerifyOptions {
    std::string checksumList; // the list's path in Windows form; empty: look for one in the scan root
    bool strict = false; // files the list does not name fail
    // The list's text when the caller has read it (a list of the user's own, outside the scanned
    // drive's rules); checksumList then only names it. nullptr: read checksumList through the
    // file system. Must outlive the call.
    const std::string* listText = nullptr;
};

struct HashOptions {
    HashAlgorithm algorithm = HashAlgorithm::Sha256;
    // coreutils' lines, or a hashdeep list (of md5, sha1 or sha256 only: canWriteHashdeep).
    ChecksumListForm format = ChecksumListForm::Coreutils;
    ChecksumListWriter* writer = nullptr; // required
    std::string listEntry; // where the written list will stand (Windows form), if known: never in itself
};

// What a content command found besides its lists, counters and summary. Entries have the
// Windows form of the lists.
struct ContentFindings {
    std::string checksumList; // verify: the list's entry
    long long ok = 0; // files whose content is as expected (hash: in the list made)
    std::vector<std::string> mismatched;
    std::vector<std::string> unreadable; // files that could not be read to their end
    std::vector<std::string> missing; // listed (or reference) files the disc does not hold, and
                                      // disc files the reference does not hold
    std::vector<std::string> notCovered; // verify: files the list does not name
    std::vector<std::string> zeroLength; // empty files that "Mark 0 Length" failed
    std::vector<std::size_t> badLines; // verify: the first lines of the list that are not checksum lines
    long long badLineCount = 0; // verify: all lines of the list that are not checksum lines
    bool noChecksumLines = false; // verify: the list holds not one checksum line, so it fails
    bool notAChecksumList = false; // verify: ... though it has lines: none of a form this program reads
    std::optional<BagVerdict> bag; // verify: what it found of the bag it checked
    bool listWritten = false; // hash
};

// What the last content command found, and how it ended.
struct ContentOutcome : ContentFindings {
    bool stopped = false; // stopRequested was set when the walks had ended
    bool completed = false; // every file was checked, and every file that should be there looked for
    std::string summary; // as shown, CR LF between its lines
    std::string error; // why the command did not start: no checksum list, or one that cannot be read
    bool listUnreadable = false; // the error is a list that exists but cannot be read
};

// The content commands over one scan state, in the same command frame as the scan commands.
//
// Each runs like the full scan (the directory walk, then every file read in 2048-byte blocks
// under the time limit), with a content check beside the reads (ContentPipeline): a file passes
// when it reads cleanly and its content is as expected, and fails otherwise. Files are sorted in
// the order of the pass; what should be there but is not is appended to failed, below the marker
// line of the compare commands, once the pass has ended (not after a stop). The counters are the
// full scan's, taken before that. Each entry point returns false and does nothing when the frame
// refuses to start (a command runs, no drive) or, with an error in lastOutcome(), when its input
// is not there (verify's list); true when the command ran, its summary box included.
class ContentCommands {
public:
    // Everything given must outlive this object. The frame and the reference directory are the
    // scan commands' (commands), so one guard serves all commands. fs is the engine's file system
    // (the list is found and read with it); referenceFs is used only on the pipeline's thread, to
    // read reference files, so it must be an object of its own over the same drives.
    ContentCommands(ScanState& state, ScanEngine& engine, ScanCommands& commands, FileSystem& fs,
        FileSystem& referenceFs, DigestFactory& digests);

    [[nodiscard]] bool canStart() const { return m_commands.canStart(); }
    [[nodiscard]] bool canStartCompare() const { return m_commands.canStartCompare(); }

    // Checks every file against the list (VerifyOptions). A listed file passes when it reads
    // cleanly and hashes to every value the list gives it; it fails when a value differs, when it
    // cannot be read (also when it lies below a directory that failed), or when it is missing.
    // Lines of the list that are not checksum lines fail too, as "LIST:LINE" entries (the first
    // KeptUnparsableLines of them; the summary counts them all), and a list without a single
    // checksum line fails as the entry LIST. Files the list does not name pass as not covered
    // (strict: fail); the list itself is never expected to name itself. Where the list does not
    // say its algorithm and only a checksum's length told it, a note says which was assumed. A
    // listed entry that may not be read (a link that leaves the drive, a link to a directory, a
    // FIFO, device or socket) fails as unreadable, and a note names it with the reason; such an
    // entry the list does not name passes, and is not counted as not covered.
    //
    // A checksum the digest factory cannot compute is never taken for damage: when the list
    // holds one, the command does not start (lastOutcome().error names the algorithm); when one
    // fails during the pass, the pass stops there with that error, and the file is in no list.
    bool verify(const VerifyOptions& options);

    // Reads every file and, unless stopped, writes a list of every file that passed, sorted by
    // name, in coreutils' form or hashdeep's (options.format), through options.writer; a hashdeep
    // list leaves out a name that holds a line break, and a note names it. Files that fail are left out of it, and
    // so is every entry that is no regular file on the drive (a link that leaves it, a link to a
    // directory, a FIFO, device or socket): those pass, and a note names them. An algorithm the
    // digest factory cannot compute is refused as verify's is.
    bool hash(const HashOptions& options);

    // Reads every file of the disc and compares its bytes with the file of the same relative path
    // below the reference directory; then lists the reference directory and appends every file the
    // disc does not hold. A file fails when its bytes differ or it is missing on either side.
    bool compareContent();

    [[nodiscard]] const ContentOutcome& lastOutcome() const { return m_outcome; }

private:
    struct PassCounts {
        long long directoryFailures = 0;
        long long failedAfterPass = 0;
    };
    struct ListToCheck;
    [[nodiscard]] std::optional<ListToCheck> listToCheck(const VerifyOptions& options, const std::string& listEntry);
    PassCounts scanWithContent(ContentVerdicts& verdicts, const char* activity);
    [[nodiscard]] bool refuses(HashAlgorithm algorithm, const std::string& listEntry);
    void noteUncheckedColumns(const std::vector<std::string>& columns, const std::string& listEntry);
    void noteAssumedAlgorithms(const std::vector<HashAlgorithm>& assumed, const std::string& listEntry);
    bool appendWhatIsNotThere(const VerifyVerdicts& verdicts, const std::string& listEntry,
        const std::vector<std::size_t>& badLines, const std::vector<BagProblem>& bagProblems, std::size_t failedInPass);
    void checkOxum(const VerifyVerdicts& verdicts, Bag& bag);
    void judgeBag(const VerifyVerdicts& verdicts);
    void appendBelowMarker(const std::vector<std::string>& entries);
    void addNote(std::string note);
    [[nodiscard]] char scannedDrive() const;
    [[nodiscard]] ContentSummaryFacts summaryFacts() const;

    ScanState& m_state;
    ScanEngine& m_engine;
    ScanCommands& m_commands;
    FileSystem& m_fs;
    FileSystem& m_referenceFs;
    DigestFactory& m_digests;
    ContentOutcome m_outcome;
    long long m_listProblems = 0; // entries of failed that are faults of the list, not of the disc
    bool m_audit = false; // verify against a hashdeep list: its audit's verdicts and words
};

} // namespace orbitest
