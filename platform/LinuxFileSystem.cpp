#include "LinuxFileSystem.h"

#include "LinuxOpenFile.h"
#include "NativeNames.h"
#include "WinErrors.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace orbitest {

namespace {

constexpr int InvalidHandle = 6;

class LinuxSearchHandle final : public SearchHandle {
public:
    explicit LinuxSearchHandle(DIR* dir)
        : m_dir(dir)
    {
    }
    ~LinuxSearchHandle() override { ::closedir(m_dir); }
    LinuxSearchHandle(const LinuxSearchHandle&) = delete;
    LinuxSearchHandle& operator=(const LinuxSearchHandle&) = delete;

    DIR* m_dir;
    int m_pendingDots = 0; // how many of ".", ".." are still to come (2 in a subdirectory)
    int m_volumeAttr = 0; // ReadOnly on a read-only volume, else 0
    int m_excludeAttr = 0; // entries with any of these bits are skipped
    std::string m_pattern; // empty: every name matches
    bool m_sawEntry = false;
    std::string m_name; // the entry being examined
};

bool matchesEverything(std::string_view pattern)
{
    return pattern == "*.*" || pattern == "*";
}

// Attributes of one directory entry from its d_type. 0 and errno set when the entry's type is
// unknown and cannot be examined.
int entryAttributes(const LinuxSearchHandle& search, const dirent& entry, bool& failed)
{
    failed = false;
    bool directory = entry.d_type == DT_DIR;
    if (entry.d_type == DT_UNKNOWN) {
        struct stat st { };
        if (::fstatat(::dirfd(search.m_dir), entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            directory = S_ISDIR(st.st_mode);
        } else if (errno != ENOENT) {
            failed = true;
            return 0;
        }
    }
    int attr = search.m_volumeAttr | (directory ? FileAttr::Directory : FileAttr::Archive);
    if (entry.d_name[0] == '.')
        attr |= FileAttr::Hidden;
    return attr;
}

// Puts the next admitted entry of search into rec: 0, NoMoreFiles, or a mapped error.
int deliverNext(LinuxSearchHandle& search, SearchRec& rec)
{
    for (;;) {
        std::string& name = search.m_name;
        int attr = 0;
        if (search.m_pendingDots > 0) {
            name = search.m_pendingDots == 2 ? "." : "..";
            attr = FileAttr::Directory | search.m_volumeAttr;
            --search.m_pendingDots;
        } else {
            errno = 0;
            const dirent* entry = ::readdir(search.m_dir);
            if (entry == nullptr)
                return errno == 0 ? WinError::NoMoreFiles : winErrorFromErrno(errno);
            const std::string_view rawName = entry->d_name;
            if (rawName == "." || rawName == "..")
                continue;
            bool failed = false;
            attr = entryAttributes(search, *entry, failed);
            if (failed)
                return winErrorFromErrno(errno);
            assignListedName(name, rawName);
        }
        // The pattern is the system's match (nothing matching: FileNotFound), the mask the
        // caller's filter over what matched (all filtered out: NoMoreFiles), as with FindFirst.
        if (!search.m_pattern.empty() && ::fnmatch(search.m_pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0)
            continue;
        search.m_sawEntry = true;
        if ((attr & search.m_excludeAttr) != 0)
            continue;
        // Swapped, not copied: the two buffers are reused from entry to entry, and rec keeps its
        // last entry when the listing ends or fails.
        rec.Name.swap(name);
        rec.Attr = attr;
        return WinError::Success;
    }
}

int openDirectory(const std::string& nativePath, DIR*& dir)
{
    int fd;
    do {
        fd = ::open(nativePath.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return winErrorFromErrno(errno);
    dir = ::fdopendir(fd);
    if (dir == nullptr) {
        const int error = errno;
        ::close(fd);
        return winErrorFromErrno(error);
    }
    return WinError::Success;
}

} // namespace

LinuxFileSystem::LinuxFileSystem(DriveTable drives)
    : m_drives(std::move(drives))
{
}

int LinuxFileSystem::listFirst(const std::string& pattern, int mask, SearchRec& rec)
{
    listClose(rec);
    const std::size_t lastSeparator = pattern.rfind('\\');
    if (lastSeparator == std::string::npos)
        return WinError::PathNotFound;
    const std::string directory = pattern.substr(0, lastSeparator + 1);
    const std::string namePattern = pattern.substr(lastSeparator + 1);
    // A pattern without a name (the directory itself) matches nothing, as on Windows.
    if (namePattern.empty())
        return WinError::FileNotFound;

    const NativePath native = m_drives.toNative(directory);
    if (native.error != 0)
        return native.error;
    DIR* dir = nullptr;
    if (const int error = openDirectory(native.path, dir); error != 0)
        return error;

    auto search = std::make_unique<LinuxSearchHandle>(dir);
    const bool driveRoot = directory.size() == 3;
    search->m_pendingDots = driveRoot ? 0 : 2;
    struct statvfs volume { };
    if (::fstatvfs(::dirfd(dir), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0)
        search->m_volumeAttr = FileAttr::ReadOnly;
    search->m_excludeAttr = ~mask & (FileAttr::Hidden | FileAttr::System | FileAttr::VolumeId | FileAttr::Directory);
    if (!matchesEverything(namePattern))
        search->m_pattern = namePattern;

    const int result = deliverNext(*search, rec);
    if (result == WinError::NoMoreFiles)
        return search->m_sawEntry ? WinError::NoMoreFiles : WinError::FileNotFound;
    if (result != WinError::Success)
        return result;
    rec.Handle = std::move(search);
    return WinError::Success;
}

int LinuxFileSystem::listNext(SearchRec& rec)
{
    auto* search = dynamic_cast<LinuxSearchHandle*>(rec.Handle.get());
    if (search == nullptr)
        return InvalidHandle;
    return deliverNext(*search, rec);
}

void LinuxFileSystem::listClose(SearchRec& rec)
{
    rec.Handle.reset();
}

bool LinuxFileSystem::isDirectory(const std::string& path)
{
    const NativePath native = m_drives.toNative(path);
    if (native.error != 0)
        return false;
    struct stat st { };
    if (::stat(native.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    const std::string root = native.path.substr(0, native.rootSize);
    return m_resolver.isDirectory(root, std::string_view(native.path).substr(native.rootSize));
}

std::unique_ptr<OpenFile> LinuxFileSystem::openRead(const std::string& path)
{
    const NativePath native = m_drives.toNative(path);
    if (native.error != 0)
        return nullptr;
    return LinuxOpenFile::open(native.path);
}

} // namespace orbitest
