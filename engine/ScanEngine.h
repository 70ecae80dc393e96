#pragma once

#include "ContentCheck.h"
#include "FileSystem.h"
#include "ScanState.h"
#include "SectorSize.h"

#include <memory>
#include <string>
#include <vector>

namespace orbitest {

// The three walks over the file system that fill the scan state's lists.
//
// Every walk runs to its end in one call on the calling thread. It yields (ScanState::yield)
// at fixed points so a window stays alive, and reads stopRequested at the heads of its loops
// and, in the file pass, before each block of a read: a stop ends the entry in hand (a file being
// read at its next block, in neither list), closes the directory's search, moves the gauge as
// usual and then runs the walk's closing steps. No walk clears stopRequested.
// No failure of a single directory or file leaves a walk: it becomes an entry of failed.
class ScanEngine {
public:
    ScanEngine(ScanState& state, FileSystem& fs, Clock& clock, MessageBoxes& boxes);

    // Breadth-first walk of the directories below root (Windows form, ending with "\"). Clears
    // the three lists, then leaves workList = root + every accepted directory still standing,
    // passed = the same without the root, failed = the directories that failed; activity
    // "Done.", gauge 0. Without a root it walks scanRoot; a compare walks the reference's path
    // below it, and scanRoot stays as it is.
    void scanDirectoryStructure(const std::string& root);
    void scanDirectoryStructure() { scanDirectoryStructure(m_state.scanRoot); }

    // Lists every directory of workList again and checks each file: open and size, and with
    // fullRead a read to the end in 2048-byte blocks under the per-block time limit, from the
    // medium (the file's cached pages dropped first). Each file goes to passed or failed;
    // totalBytes sums the sizes. Expects the directory walk's lists. Files that had to be read
    // from memory after all are named in one entry of notes. A stop request ends the read of the
    // file in hand at its next block: that file goes to neither list, has no failure record and
    // is left in unfinished.
    // Only regular files are read (FileSystem::openRead): a link that leaves the drive, a link to
    // a directory and a FIFO, device or socket pass without being read, whatever the setting for
    // files of length 0 says (they are not empty files), and count 0 bytes. The links not
    // followed are named in one entry of notes, the FIFOs, devices and sockets in another.
    void scanFiles(bool fullRead);
    // The full-read pass with a content check, which sorts every file the pass meets (see
    // ContentCheck). When it returns, every file is sorted.
    void scanFiles(ContentCheck& content);

    // Lists the reference directory root (ending with "\") into workList: every directory
    // breadth-first, then every file grouped by directory. A listing failure shows a plain
    // message box naming root and sets stopRequested.
    void listCompareTree(const std::string& root);

    static constexpr std::size_t BlockSize = static_cast<std::size_t>(SectorSize);

private:
    // What the work-list loop does after an entry: go on, or fail the directory being listed at
    // its next step.
    enum class EntryOutcome { GoOn, FailDirectory };
    // The directory walk's count of failed existence checks; it runs across the whole walk.
    struct FailedChecks {
        int count = 0;
        bool counting = false;
        // Counts one failed check; true when it marks the directory being listed to fail.
        [[nodiscard]] bool countOne(std::int32_t turns);
    };

    // Moves the directory at workList[position] to failed. Returns the position from which
    // the walk goes on: position - 1 when it left passed and workList, position otherwise.
    // why: the reason recorded beside it.
    long failDirectory(long position, const Failure& why = { .kind = FailureKind::Listing });

    template <typename OnEntry> void walkWorkList(OnEntry&& onEntry);
    // The disc was taken out while the walk was at workList[position] (with the entry in hand,
    // when one is): the run ends, naming them and every directory after position as not checked.
    void takeOutAt(long position, const std::string& inHand = {});
    EntryOutcome handleFirstDirectoryEntry(long position);
    // A file the directory walk listed (it walks only directories), for the time to go.
    void countListedFile();
    EntryOutcome handleNextDirectoryEntry(long position, FailedChecks& failedChecks);
    void checkFileEntry(long position, bool fullRead, const std::string& savedActivity);
    // Opens the entry into file and measures it. A file the read step is to read is left open
    // in file and its size returned; anything else is sorted (or failed) here, file is empty
    // afterwards and the result 0.
    std::int64_t sizeStep(const std::string& entry, bool fullRead, std::unique_ptr<OpenFile>& file);
    // Reads the file the size step left open to its end and sorts it; closes it.
    void readStep(const std::string& entry, std::int64_t fileSize, OpenFile& file);
    void passFile(const std::string& entry);
    void failFile(const std::string& entry, const Failure& why);
    // Why the open of the entry in hand failed: vanished, could not be looked at, or the open.
    [[nodiscard]] Failure openFailure() const;
    // Why a listing failed with code after listed entries: a refused name, or the listing.
    [[nodiscard]] Failure failedListing(int code, std::int64_t listed) const;
    void passUnread(const std::string& entry, OpenedAs kind);
    void listReferenceDirectory(const std::string& root, std::size_t index, bool directories);

    // The files of the file pass whose cached pages could not be dropped before their read.
    struct ReadFromMemory {
        long long count = 0;
        std::string first;
        void note(const std::string& entry);
        [[nodiscard]] std::string text() const;
    };
    void examineReferenceEntry(std::size_t index, bool directories, bool fromNext);
    // The files of the pass with blocks far slower than the run's median: a warning each, and
    // their places marked in the profile.
    void warnOfSlowAreas();

    ScanState& m_state;
    FileSystem& m_fs;
    Clock& m_clock;
    MessageBoxes& m_boxes;
    ReadFromMemory m_readFromMemory;
    BlockTimes m_blockTimes; // every block read of the file pass
    std::vector<SlowFile> m_slowFiles; // files with weak-area candidates
    // The entries of the file pass passed without being read, for its notes.
    std::vector<std::string> m_linksNotFollowed;
    std::vector<std::string> m_notOpened;
    ContentCheck* m_content = nullptr; // during a pass with a content check
    long m_position = 0; // the file pass's position in the work list
    char m_block[BlockSize];
};

// The directory walk's name check: "_?_" when the path is not printable text (a control
// character, or bytes that are not UTF-8: see printableCharacterLength), the path with a..z
// upper-cased otherwise (every other byte stays as it is).
[[nodiscard]] std::string checkEntryName(const std::string& path);

inline constexpr char RefusedName[] = "_?_";

} // namespace orbitest
