#include "LinuxFileSystem.h"

#include "AnchoredPath.h"
#include "CertainlyMissing.h"
#include "DriveRoot.h"
#include "LinuxOpenFile.h"
#include "NativeNames.h"
#include "RetryOnEintr.h"
#include "SystemErrors.h"
#include "WinErrors.h"

#include "engine/FailureRecord.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <typeinfo>
#include <unistd.h>

namespace orbitest {

// The directory of an open search, owned by its handle and seen weakly by the file system.
struct SearchedDirectory {
    std::string nativePath; // ends with '/'
    std::size_t rootSize = 0; // nativePath[0, rootSize) is the drive root
    int fd = -1; // the listing's own descriptor: open exactly as long as this lives
    std::string lastName; // the native name of the entry read last, empty before the first
    // The last entry's type (DT_REG, DT_LNK, ...) as the listing gave it or, where it gave none,
    // as the entry itself told; DT_UNKNOWN when it could not be asked.
    unsigned char lastType = DT_UNKNOWN;
    // The drive root the directory was opened beneath, kept while the listing lives: the
    // entries' lookups and the next listing of the walk take it instead of opening it again.
    std::shared_ptr<DriveRoot> root;
    // Whether the directory's files are opened with O_NOATIME: not on a volume that updates no
    // access times anyway (read-only, noatime).
    bool leaveAccessTimes = true;
    // The device of the directory when it lies on tmpfs or ramfs, whose files have no pages to
    // drop (a file of another device mounted onto one of its entries is not taken for one).
    std::optional<dev_t> memoryDevice;
};

namespace {

constexpr int InvalidHandle = 6;

// statfs(2) sets this bit of f_flags when f_flags holds the mount flags (ST_VALID in the
// kernel's own headers, which no user-space header exports).
constexpr unsigned long StatfsFlagsValid = 0x0020;

// What a lookup found: a directory, something else, certainly nothing, or nothing it could tell
// (no search permission, an I/O error).
enum class Lookup { Directory, Other, Missing, CannotTell };

Lookup lookupResult(int result, const struct stat& st)
{
    if (result == 0)
        return S_ISDIR(st.st_mode) ? Lookup::Directory : Lookup::Other;
    return certainlyMissing(errno) ? Lookup::Missing : Lookup::CannotTell;
}

// As much of a directory as one getdents64 call delivers; glibc's readdir uses the same.
constexpr std::size_t EntryBufferSize = 32768;

// The state of one search. It reads the directory with getdents64 itself: opendir and readdir
// would add three system calls per directory (two fcntl and an fstat) to check what the open
// with O_DIRECTORY has already made sure of.
class LinuxSearchHandle final : public SearchHandle {
public:
    LinuxSearchHandle(int fd, std::string nativePath, std::size_t rootSize)
        : m_fd(fd)
        , m_directory(std::make_shared<SearchedDirectory>())
        , m_buffer(new char[EntryBufferSize])
    {
        if (nativePath.empty() || nativePath.back() != '/')
            nativePath += '/';
        m_directory->nativePath = std::move(nativePath);
        m_directory->rootSize = rootSize;
        m_directory->fd = fd;
    }
    ~LinuxSearchHandle() override { ::close(m_fd); }
    LinuxSearchHandle(const LinuxSearchHandle&) = delete;
    LinuxSearchHandle& operator=(const LinuxSearchHandle&) = delete;

    // The next raw entry; nullptr with errno 0 at the end of the directory, or with errno set
    // when reading it fails. Entries without an inode (deleted ones some file systems still
    // report) are skipped, as readdir skips them.
    const dirent64* nextEntry()
    {
        for (;;) {
            if (m_next >= m_filled && !fill())
                return nullptr;
            const auto* entry = reinterpret_cast<const dirent64*>(m_buffer.get() + m_next);
            m_next += entry->d_reclen;
            if (entry->d_ino != 0)
                return entry;
        }
    }

    int m_fd;
    std::shared_ptr<SearchedDirectory> m_directory;

    int m_pendingDots = 0; // how many of ".", ".." are still to come (2 in a subdirectory)
    int m_volumeAttr = 0; // ReadOnly on a read-only volume, else 0
    std::string m_name; // the entry being examined

private:
    // Reads the next batch of entries: false with errno 0 at the end, with errno set on failure.
    bool fill()
    {
        const ssize_t count = retryOnEintr([&] { return ::getdents64(m_fd, m_buffer.get(), EntryBufferSize); });
        // A directory removed while it is listed has simply no more entries, as readdir has it
        // (Linux says ENOENT).
        if (count == 0 || (count < 0 && errno == ENOENT)) {
            errno = 0;
            return false;
        }
        if (count < 0)
            return false;
        m_next = 0;
        m_filled = static_cast<std::size_t>(count);
        return true;
    }

    std::unique_ptr<char[]> m_buffer;
    std::size_t m_next = 0; // the next entry's offset in m_buffer
    std::size_t m_filled = 0; // how much of m_buffer the last getdents64 filled
};

bool matchesEverything(std::string_view pattern)
{
    return pattern == "*.*" || pattern == "*";
}

// Attributes of one directory entry from its d_type, and in type the entry's type. Where the
// listing gives none (DT_UNKNOWN: iso9660, udf, ext4 without the filetype feature) the entry
// itself is asked, without following a link. An entry that cannot be asked (gone, unreadable) is
// a file without attributes and of type DT_UNKNOWN: the file pass tries it and fails it, and the
// listing goes on with the entries after it.
int entryAttributes(const LinuxSearchHandle& search, const dirent64& entry, unsigned char& type)
{
    type = entry.d_type;
    if (type == DT_UNKNOWN) {
        struct stat st { };
        if (::fstatat(search.m_fd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return 0;
        type = static_cast<unsigned char>(IFTODT(st.st_mode));
    }
    const bool directory = type == DT_DIR;
    int attr = search.m_volumeAttr | (directory ? FileAttr::Directory : FileAttr::Archive);
    if (entry.d_name[0] == '.')
        attr |= FileAttr::Hidden;
    return attr;
}

// Puts the next admitted entry of search into rec: 0, NoMoreFiles, or a mapped error.
int deliverNext(LinuxSearchHandle& search, ListedEntry& rec)
{
    for (;;) {
        std::string& name = search.m_name;
        int attr = 0;
        if (search.m_pendingDots > 0) {
            name = search.m_pendingDots == 2 ? "." : "..";
            attr = FileAttr::Directory | search.m_volumeAttr;
            --search.m_pendingDots;
        } else {
            const dirent64* entry = search.nextEntry();
            if (entry == nullptr)
                return errno == 0 ? WinError::NoMoreFiles : winErrorFromErrno(errno);
            const std::string_view rawName = entry->d_name;
            if (rawName == "." || rawName == "..")
                continue;
            search.m_directory->lastName.assign(rawName);
            attr = entryAttributes(search, *entry, search.m_directory->lastType);
            assignListedName(name, rawName);
        }
        // Swapped, not copied: the two buffers are reused from entry to entry, and rec keeps its
        // last entry when the listing ends or fails.
        rec.name.swap(name);
        rec.attributes = attr;
        return WinError::Success;
    }
}

// The name of native after the searched directory, when native lies directly in it (one
// component, not empty); else empty. The directory part is compared exactly.
std::string_view nameInDirectory(const SearchedDirectory& searched, const std::string& native)
{
    const std::string& directory = searched.nativePath;
    if (native.size() <= directory.size() || native.compare(0, directory.size(), directory) != 0)
        return {};
    const std::string_view name = std::string_view(native).substr(directory.size());
    return name.find('/') == std::string_view::npos ? name : std::string_view();
}

// True when a name of the native path equals, ignoring ASCII case, the native name the search
// delivered last; name is in native form, where a listed U+F05C stands for a backslash.
bool isLastListed(const SearchedDirectory& searched, std::string_view name)
{
    const std::string& last = searched.lastName;
    if (last.find(EscapedBackslash) == std::string::npos)
        return equalIgnoringAsciiCase(name, last);
    return equalIgnoringAsciiCase(name, nativeRelativePath(last));
}

// The lookup of the entry the search delivered last, when native names it ignoring ASCII case
// below the drive root (links followed, as stat does); Missing when native names another entry.
// A directory found here would be found by the case-folding check of the whole path as well,
// which accepts any match that is a directory; this only gets there with one system call.
// An entry whose native name holds U+F05C cannot be looked at under its listed name at all
// (ambiguousName): CannotTell.
Lookup lookUpLastListed(const SearchedDirectory& searched, const NativePath& native)
{
    const std::string& directory = searched.nativePath;
    const std::string& path = native.path;
    const std::size_t rootSize = searched.rootSize;
    if (searched.lastName.empty() || native.rootSize != rootSize || path.size() <= directory.size()
        || path.compare(0, rootSize, directory, 0, rootSize) != 0)
        return Lookup::Missing;
    const std::string_view below(path.data() + rootSize, directory.size() - rootSize);
    if (!equalIgnoringAsciiCase(below, std::string_view(directory).substr(rootSize)))
        return Lookup::Missing;
    const std::string_view name = std::string_view(path).substr(directory.size());
    if (!isLastListed(searched, name))
        return Lookup::Missing;
    if (searched.lastName.find(EscapedBackslash) != std::string::npos)
        return Lookup::CannotTell;
    struct stat st { };
    return lookupResult(::fstatat(searched.fd, searched.lastName.c_str(), &st, 0), st);
}

} // namespace

bool ambiguousName(std::string_view windowsPath, const NativePath& native)
{
    if (windowsPath.find(EscapedBackslash) == std::string_view::npos)
        return false;
    std::string translated = native.path.substr(0, native.rootSize);
    std::string_view rest = windowsPath.substr(3);
    while (!rest.empty()) {
        const std::size_t separator = rest.find('\\');
        const std::string_view name = rest.substr(0, separator);
        if (!name.empty()) {
            if (translated.back() != '/')
                translated += '/';
            if (name.find(EscapedBackslash) != std::string_view::npos) {
                std::string literal = translated;
                literal += name;
                const AnchoredPath anchored(literal);
                struct stat st { };
                if (anchored.error() == 0
                    && lookupResult(::fstatat(anchored.directory(), anchored.rest(), &st, AT_SYMLINK_NOFOLLOW), st)
                        != Lookup::Missing)
                    return true;
            }
            appendNativeRelativePath(translated, name);
        }
        if (separator == std::string_view::npos)
            break;
        rest.remove_prefix(separator + 1);
    }
    return false;
}

LinuxFileSystem::LinuxFileSystem(DriveTable drives)
    : m_ownDrives(std::move(drives))
    , m_drives(m_ownDrives)
{
}

LinuxFileSystem::LinuxFileSystem(const DriveTable* drives)
    : m_drives(*drives)
{
}

int LinuxFileSystem::listFirst(const std::string& pattern, ListedEntry& rec)
{
    // The drive root of the search before goes on to this one (a walk lists one drive), before
    // closing that search lets go of it.
    const std::shared_ptr<DriveRoot> held = m_root.lock();
    listClose(rec);
    m_lastError = {};
    const std::size_t lastSeparator = pattern.rfind('\\');
    if (lastSeparator == std::string::npos)
        return WinError::PathNotFound;
    const std::string directory = pattern.substr(0, lastSeparator + 1);
    const std::string namePattern = pattern.substr(lastSeparator + 1);
    // A pattern without a name (the directory itself) matches nothing, as on Windows; so does
    // any other than every entry, which no walk asks for.
    if (!matchesEverything(namePattern))
        return WinError::FileNotFound;

    NativePath native = m_drives.toNative(directory);
    if (native.error != 0)
        return native.error;
    if (ambiguousName(directory, native))
        return WinError::InvalidName; // see ambiguousName
    // Listed beneath the drive root, as every file is opened: a directory reached through a link
    // that leaves the drive is not listed (its files would be opened relative to it).
    std::shared_ptr<DriveRoot> root = driveRoot(native);
    if (!root) {
        m_lastError = systemError(errno);
        return winErrorFromErrno(m_lastError.code);
    }
    const int fd = openLeavingAccessTimes(
        [&](int flags) { return root->open(native.path.substr(native.rootSize), flags, true); },
        O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_NOCTTY, true);
    if (fd < 0) {
        m_lastError = systemError(errno);
        return winErrorFromErrno(m_lastError.code);
    }

    auto search = std::make_unique<LinuxSearchHandle>(fd, std::move(native.path), native.rootSize);
    search->m_directory->root = std::move(root);
    const bool driveRoot = directory.size() == 3;
    search->m_pendingDots = driveRoot ? 0 : 2;
    // What the listing and the file pass need to know of the volume, asked once a listing: its
    // type and its mount flags (statfs gives both where the kernel sets ST_VALID, since 2.6.36).
    unsigned long volumeFlags = 0;
    bool flagsKnown = false;
    if (struct statfs volume {}; ::fstatfs(fd, &volume) == 0) {
        if (struct stat self {}; isMemoryMedium(volume) && ::fstat(fd, &self) == 0)
            search->m_directory->memoryDevice = self.st_dev;
        if ((static_cast<unsigned long>(volume.f_flags) & StatfsFlagsValid) != 0) {
            volumeFlags = static_cast<unsigned long>(volume.f_flags);
            flagsKnown = true;
        }
    }
    if (struct statvfs volume {}; !flagsKnown && ::fstatvfs(fd, &volume) == 0)
        volumeFlags = volume.f_flag;
    if ((volumeFlags & ST_RDONLY) != 0)
        search->m_volumeAttr = FileAttr::ReadOnly;
    if ((volumeFlags & (ST_RDONLY | ST_NOATIME)) != 0)
        search->m_directory->leaveAccessTimes = false;

    const int result = deliverNext(*search, rec);
    // Only a drive root can be without a single entry: the others deliver "." first.
    if (result == WinError::NoMoreFiles)
        return WinError::FileNotFound;
    if (result != WinError::Success) {
        m_lastError = systemError(errno);
        return result;
    }
    m_searched = search->m_directory;
    rec.handle = std::move(search);
    return WinError::Success;
}

int LinuxFileSystem::listNext(ListedEntry& rec)
{
    // A handle of another file system is refused; typeid is a pointer comparison for this
    // final class, where dynamic_cast would search the class tree for every entry.
    SearchHandle* handle = rec.handle.get();
    if (handle == nullptr || typeid(*handle) != typeid(LinuxSearchHandle)) {
        m_lastError = {};
        return InvalidHandle;
    }
    const int result = deliverNext(*static_cast<LinuxSearchHandle*>(handle), rec);
    if (result != WinError::Success && result != WinError::NoMoreFiles)
        m_lastError = systemError(errno);
    return result;
}

void LinuxFileSystem::listClose(ListedEntry& rec)
{
    rec.handle.reset();
}

bool LinuxFileSystem::isDirectory(const std::string& path)
{
    NativePath& native = m_native;
    m_drives.toNative(path, native);
    if (native.error != 0)
        return false;
    if (const auto searched = m_searched.lock()) {
        const Lookup last = lookUpLastListed(*searched, native);
        if (last == Lookup::Directory || last == Lookup::CannotTell)
            return true;
    }
    if (ambiguousName(path, native))
        return true; // there, but not to be looked at under this name: its listing fails
    struct stat st { };
    const Lookup exact = lookupResult(AnchoredPath::stat(native.path, st) ? 0 : -1, st);
    if (exact == Lookup::Directory || exact == Lookup::CannotTell)
        return true;
    const std::string root = native.path.substr(0, native.rootSize);
    return m_resolver.isDirectory(root, std::string_view(native.path).substr(native.rootSize));
}

std::unique_ptr<OpenFile> LinuxFileSystem::openRead(const std::string& path)
{
    NativePath& native = m_native;
    m_drives.toNative(path, native);
    if (native.error != 0 || ambiguousName(path, native)) {
        m_lastError = { .text = windowsErrorText(native.error != 0 ? native.error : WinError::InvalidName) };
        return nullptr;
    }
    bool knownLink = false;
    bool leaveAccessTimes = true;
    const std::shared_ptr<SearchedDirectory> searched = m_searched.lock();
    if (searched) {
        // The name runs to the end of native.path, so it ends with a NUL.
        if (const std::string_view name = nameInDirectory(*searched, native.path); !name.empty()) {
            leaveAccessTimes = searched->leaveAccessTimes;
            // The entry the listing delivered last, whose type it knows: a plain file opens with
            // one system call, a FIFO, device or socket with none at all.
            if (name == searched->lastName) {
                switch (searched->lastType) {
                case DT_REG:
                    if (auto file = LinuxOpenFile::openListedFile(
                            searched->fd, name.data(), leaveAccessTimes, searched->memoryDevice);
                        file || errno != ELOOP)
                        return opened(std::move(file));
                    knownLink = true; // it has become a link since it was listed
                    break;
                case DT_FIFO:
                case DT_CHR:
                case DT_BLK:
                case DT_SOCK:
                    return LinuxOpenFile::notOpened(OpenedAs::NotOpened);
                case DT_LNK:
                    knownLink = true;
                    break;
                default:
                    break;
                }
            }
        }
    }
    const std::shared_ptr<DriveRoot> root = driveRoot(native);
    if (!root) {
        m_lastError = systemError(errno);
        return nullptr;
    }
    return opened(LinuxOpenFile::openBeneath(*root, native.path.substr(native.rootSize), knownLink, leaveAccessTimes));
}

std::unique_ptr<OpenFile> LinuxFileSystem::opened(std::unique_ptr<LinuxOpenFile> file)
{
    if (!file)
        m_lastError = systemError(errno);
    else
        file->countCallsIn(m_fileCalls);
    return file;
}

std::shared_ptr<DriveRoot> LinuxFileSystem::driveRoot(const NativePath& native)
{
    const std::string_view rootPath = std::string_view(native.path).substr(0, native.rootSize);
    std::shared_ptr<DriveRoot> root = m_root.lock();
    if (root && root->path() == rootPath)
        return root;
    root = std::make_shared<DriveRoot>(std::string(rootPath));
    if (!root->valid())
        return nullptr;
    m_root = root;
    return root;
}

} // namespace orbitest
