#pragma once

#include "CaseFoldResolver.h"
#include "DriveTable.h"
#include "engine/FileSystem.h"

#include <memory>
#include <string_view>

namespace orbitest {

class DriveRoot;
struct SearchedDirectory;
class LinuxOpenFile;

// The engine's file system on Linux, over a drive table: Windows-form paths in, POSIX calls out.
//
// Listing (listFirst / listNext / listClose) keeps the Windows contract:
// - pattern is a directory path ending with '\' followed by "*.*" or "*": every entry (the walks
//   list nothing else; any other pattern matches nothing, FileNotFound);
// - a subdirectory delivers "." then ".." first; a drive root ("L:\" itself) delivers neither,
//   and a root without a single entry fails listFirst with FileNotFound (2);
// - entries come in the order the file system delivers them (getdents64); nothing sorts;
// - a native name holding '\' is reported with U+F05C in its place (NativeNames.h). A native
//   name holding U+F05C itself cannot be told apart from one holding '\': every operation on a
//   Windows-form path whose name may stand for either fails (listFirst with InvalidName, 123;
//   openRead with nullptr), so neither is ever taken for the other.
//
// Attribute bits, without a stat per entry (a walk of many thousand files must cost little more
// than reading the directory itself):
// - Directory ($10) from d_type; a symbolic link has its own type, so it is never a directory
//   and no walk descends through a link (no loops); fstatat(AT_SYMLINK_NOFOLLOW) only when the
//   file system leaves d_type as DT_UNKNOWN (iso9660, udf). An entry whose type cannot be asked
//   that way is delivered without any attribute bit, as a file: the file pass fails its open,
//   and the entries after it are delivered as usual;
// - Archive ($20) for everything that is not a directory: files, links, FIFOs, devices;
// - Hidden ($02) for a name starting with '.', except "." and "..";
// - ReadOnly ($01) for every entry of a volume mounted read-only (a CD, a DVD), taken once per
//   listing with fstatvfs. On a writable volume the bit is NOT reported for read-only files:
//   it would cost a stat per entry, and no walk reads it.
//
// Errors, as Windows codes (WinErrors.h): an unknown drive or a path not of the form "L:\..."
// gives PathNotFound (3); a drive without a disc or mount NotReady (21); opening the directory
// maps errno (ENOENT, ENOTDIR, EXDEV -> 3, EACCES, EPERM -> 5, ENOMEDIUM -> 21, ENAMETOOLONG -> 206,
// EIO and anything else -> 1117). listNext gives 18 at the end of the directory and the mapped
// errno when reading the directory fails part-way; one entry's trouble never fails the listing.
// listNext without an open search gives 6 (invalid handle).
//
// Access times are left alone where the kernel allows it (O_NOATIME on directories and files
// the caller owns, or with CAP_FOWNER; not asked at all on read-only and noatime volumes).
//
// Every operation takes native paths of any length (AnchoredPath, DriveRoot): a tree nested
// deeper than PATH_MAX is listed, checked and read like any other, and a name longer than
// NAME_MAX fails with FilenameTooLong (206).
//
// A disc is untrusted input: nothing is ever opened outside the drive a path names. Directories
// are listed and files opened beneath the drive root (DriveRoot): a link on the way, or the
// entry itself, is followed only while it stays on the drive; one that leaves it makes the
// directory unlistable (PathNotFound) and the file an entry not followed (openRead).
// True when a name of windowsPath (native: its translation) holds U+F05C and the directory it lies
// in holds, beside the native name with a backslash that translation leads to, a native name with
// U+F05C itself at that place (or cannot be asked whether it does). The Windows form cannot tell
// the two apart, so neither is opened under it: the entry fails instead of being taken for its twin.
[[nodiscard]] bool ambiguousName(std::string_view windowsPath, const NativePath& native);

class LinuxFileSystem final : public FileSystem {
public:
    // Over a drive table of its own.
    explicit LinuxFileSystem(DriveTable drives);
    // Over the table at drives, shared read-only: its owner keeps it for as long as this file
    // system lives and changes it only while no call of this one runs (the window's one table,
    // read by the walks' file system and the content commands', changed between commands).
    // Changing it while a search is open leaves that search as it is.
    explicit LinuxFileSystem(const DriveTable* drives);
    LinuxFileSystem(const LinuxFileSystem&) = delete;
    LinuxFileSystem& operator=(const LinuxFileSystem&) = delete;

    [[nodiscard]] const DriveTable& drives() const { return m_drives; }

    [[nodiscard]] int listFirst(const std::string& pattern, ListedEntry& rec) override;
    [[nodiscard]] int listNext(ListedEntry& rec) override;
    void listClose(ListedEntry& rec) override;

    // True when path names a directory: first as given (stat, links followed), then component by
    // component ignoring ASCII case (CaseFoldResolver). The drive root's own native directory is
    // taken as it is. False only when the path is certainly not a directory: it does not
    // translate, nothing is there (ENOENT, ENOTDIR), or what is there is something else. Where a
    // lookup cannot tell (no search permission on the parent, an I/O error, an ambiguous name)
    // the answer is true: the directory then fails at its own listing and stands in the fail
    // list, instead of vanishing with its subtree.
    // The directory walk checks each subdirectory right after the listing delivered it, under its
    // upper-cased path: when path names, ignoring case, the entry just delivered by the search
    // open last, that entry is looked up relative to the listed directory (one fstatat) before
    // anything else. That only ever finds a directory the full check would find as well.
    [[nodiscard]] bool isDirectory(const std::string& path) override;

    // Opens the file at path, never outside its drive (LinuxOpenFile::openBeneath: a link that
    // leaves the drive, a link to a directory, a FIFO, device or socket give an OpenFile that
    // says so without anything opened), leaving access times alone where allowed; nullptr when
    // the path does not translate, is ambiguous, or the open fails.
    // The entry the search open last delivered costs least, as its listing told its type: a
    // regular file is opened relative to its directory (one openat with O_NOFOLLOW, which spares
    // the kernel the walk down the whole path; still a real open every time), a FIFO, device or
    // socket is not opened at all. Should that directory be renamed or replaced while it is
    // listed, its files are opened where the listing found them. Links, entries of unknown type
    // and every other path are looked up from a descriptor of the drive root (DriveRoot), which
    // is kept while the search lives.
    [[nodiscard]] std::unique_ptr<OpenFile> openRead(const std::string& path) override;

    // The errno of the last listFirst, listNext or openRead that failed, in words; empty where no
    // system call failed (a path that does not translate, an ambiguous name, an empty root).
    [[nodiscard]] SystemError lastError() const override { return m_lastError; }

    // Every file opened from now on counts its calls in calls.
    [[nodiscard]] bool countFileCallsIn(CallCounter& calls) override
    {
        m_fileCalls = &calls;
        return true;
    }

private:
    // file, or with nullptr the open's errno kept for lastError.
    std::unique_ptr<OpenFile> opened(std::unique_ptr<LinuxOpenFile> file);
    // The drive root of native: the one open already, while a search (which keeps the root of the
    // drive it lists) or a caller holds it, else opened anew. nullptr, with errno set, when it
    // cannot be opened.
    std::shared_ptr<DriveRoot> driveRoot(const NativePath& native);

    DriveTable m_ownDrives; // empty when the table is shared
    const DriveTable& m_drives;
    CaseFoldResolver m_resolver;
    // The directory of the search started last, while that search lives. Held weakly: a search
    // handle destroyed without listClose takes its directory along, so its descriptor is never
    // used after it was closed.
    std::weak_ptr<SearchedDirectory> m_searched;
    // The drive root opened last, while some search or open still holds it.
    std::weak_ptr<DriveRoot> m_root;
    // The translation of the path in hand, kept so that its buffer is reused from file to file.
    NativePath m_native;
    SystemError m_lastError;
    CallCounter* m_fileCalls = nullptr; // where the files opened count their calls, if anywhere
};

} // namespace orbitest
