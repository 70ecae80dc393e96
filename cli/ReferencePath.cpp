#include "ReferencePath.h"

#include "engine/DriveLetters.h"
#include "platform/AnchoredPath.h"
#include "platform/NativeNames.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace orbitest::cli {

namespace {

bool isWindowsForm(const std::string& path)
{
    return path.size() >= 3 && isDriveLetter(path[0]) && path[1] == ':' && path[2] == '\\';
}

// One trailing backslash at most, and only on a drive root.
std::string treeForm(std::string path)
{
    path[0] = upperDriveLetter(path[0]);
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    return path;
}

// The Windows-form path with its "." and ".." worked out among the drive's own folders ('/'
// separates as '\\' does, since the native form would take it as a separator). nullopt when a
// ".." would lead above the drive's root: the reference is a folder of its drive, never a
// place beside the drive's root.
std::optional<std::string> withinDrive(const std::string& windows)
{
    std::vector<std::string> folders;
    std::string name;
    const auto takeName = [&] {
        if (name == "..") {
            if (folders.empty())
                return false;
            folders.pop_back();
        } else if (!name.empty() && name != ".") {
            folders.push_back(name);
        }
        name.clear();
        return true;
    };
    for (std::size_t i = 3; i < windows.size(); ++i) {
        if (windows[i] == '\\' || windows[i] == '/') {
            if (!takeName())
                return std::nullopt;
        } else {
            name += windows[i];
        }
    }
    if (!takeName())
        return std::nullopt;
    std::string path = windows.substr(0, 3);
    for (std::size_t i = 0; i < folders.size(); ++i)
        path += (i ? "\\" : "") + folders[i];
    return path;
}

// At any depth: a disc may nest deeper than PATH_MAX, and the scan reaches such a reference.
bool isDirectory(const std::string& nativePath)
{
    struct stat st { };
    return AnchoredPath::stat(nativePath, st) && S_ISDIR(st.st_mode);
}

// The real place of an absolute native path: its symbolic links resolved, "." and ".." taken as
// the file system takes them. The system resolves at most PATH_MAX bytes at once; of a longer
// path (a disc may nest deeper), the longest leading part it can resolve is resolved and the
// rest kept as written. nullopt when the path cannot be resolved (it does not exist, a link is
// dangling, a folder on the way may not be searched).
std::optional<std::string> realPlace(const std::string& given)
{
    namespace fs = std::filesystem;
    fs::path head = given;
    while (head.has_relative_path() && !head.has_filename())
        head = head.parent_path(); // "/a/b/" is "/a/b"
    fs::path tail;
    for (;;) {
        std::error_code error;
        const fs::path real = fs::canonical(head, error);
        if (!error)
            return (tail.empty() ? real : real / tail).string();
        if (error != std::errc::filename_too_long || !head.has_relative_path())
            return std::nullopt;
        tail = tail.empty() ? head.filename() : head.filename() / tail;
        head = head.parent_path();
    }
}

bool holds(std::string_view root, std::string_view path)
{
    return root == "/" || path == root
        || (path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/');
}

// The Windows form of a real place, on the drive whose root is its longest prefix. A drive's
// root is taken at its real place too (a --map may name a link).
std::optional<std::string> windowsFormOfReal(const DriveTable& drives, const std::string& real)
{
    return drives.toWindows(real, [](const std::string& root) { return realPlace(root).value_or(root); });
}

std::string leaves(const std::string& what, const std::string& given, char letter)
{
    return what + " '" + given + "' leaves drive " + std::string(1, letter) + ":";
}

} // namespace

bool staysOnDrive(const Drive& drive, const std::string& native)
{
    const std::string root = realPlace(drive.root).value_or(drive.root);
    std::optional<std::string> real = realPlace(native);
    if (!real)
        real = realPlace(std::filesystem::path(native).parent_path().string());
    return !real || holds(root, *real);
}

ResolvedReference resolveReference(const DriveTable& drives, const std::string& given)
{
    std::string windows;
    if (isWindowsForm(given)) {
        windows = treeForm(given);
        if (!drives.find(windows[0]))
            return { {}, "reference '" + given + "': unknown drive " + windows.substr(0, 2) };
        const auto inside = withinDrive(windows);
        if (!inside)
            return { {}, leaves("reference", given, windows[0]) };
        windows = *inside;
        const NativePath native = drives.toNative(windows);
        if (native.error == 0 && !staysOnDrive(*drives.find(windows[0]), native.path))
            return { {}, leaves("reference", given, windows[0]) + " through a symbolic link" };
    } else if (!given.empty() && given.front() == '/') {
        // Links resolved first: the reference is read where it really is.
        const auto real = realPlace(given);
        if (!real)
            return { {}, "reference '" + given + "' is not a directory" };
        const auto found = windowsFormOfReal(drives, *real);
        if (!found)
            return { {}, "reference '" + given + "': no drive of the table holds it" };
        windows = treeForm(*found);
    } else {
        return { {}, "reference '" + given + "': give it in Windows form (C:\\Data) or as an absolute path" };
    }
    const NativePath native = drives.toNative(windows);
    if (native.error != 0 || !isDirectory(native.path))
        return { {}, "reference '" + given + "' is not a directory" };
    return { windows, {} };
}

ResolvedFile resolveFile(const DriveTable& drives, const std::string& option, const std::string& given)
{
    ResolvedFile file;
    if (isWindowsForm(given)) {
        ResolvedFile failed;
        failed.windowsForm = true;
        const char letter = upperDriveLetter(given[0]);
        const auto inside = withinDrive(given);
        if (!inside) {
            failed.error = leaves(option, given, letter);
            return failed;
        }
        file.windowsPath = *inside;
        file.windowsPath[0] = letter;
        const NativePath native = drives.toNative(file.windowsPath);
        if (native.error != 0) {
            failed.error = option + " '" + given + "': no ready drive " + given.substr(0, 2) + " holds it";
            return failed;
        }
        if (!staysOnDrive(*drives.find(letter), native.path)) {
            failed.error = leaves(option, given, letter) + " through a symbolic link";
            return failed;
        }
        file.nativePath = native.path;
        file.windowsForm = true;
        return file;
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(given, error);
    // The file need not exist yet: its folder is read where it really is.
    std::optional<std::string> windows;
    if (!error) {
        const std::filesystem::path normal = absolute.lexically_normal();
        const auto folder = realPlace(normal.parent_path().string());
        std::string real = folder ? *folder : normal.parent_path().string();
        if (real != "/")
            real += '/';
        windows = windowsFormOfReal(drives, real + normal.filename().string());
    }
    if (!windows) {
        ResolvedFile failed;
        failed.error = option + " '" + given + "': no drive of the table holds it";
        return failed;
    }
    file.windowsPath = *windows;
    file.nativePath = absolute.lexically_normal().string();
    return file;
}

std::optional<std::string> entryOnDrive(const DriveTable& drives, char letter, const std::string& nativePath)
{
    namespace fs = std::filesystem;
    const Drive* drive = drives.find(letter);
    struct stat root { };
    if (drive == nullptr || drive->root.empty() || !AnchoredPath::stat(drive->root, root))
        return std::nullopt;
    const fs::path given = fs::path(nativePath).lexically_normal();
    const auto folder = realPlace(given.parent_path().string());
    if (!folder || !given.has_filename())
        return std::nullopt;
    // From the folder upwards to the first directory that is the drive's root.
    std::string below = given.filename().string();
    for (fs::path at = *folder;; at = at.parent_path()) {
        struct stat st { };
        if (::stat(at.c_str(), &st) == 0 && st.st_dev == root.st_dev && st.st_ino == root.st_ino)
            return driveRoot(drive->letter) + windowsRelativePath(below);
        if (!at.has_relative_path())
            return std::nullopt;
        below = at.filename().string() + "/" + below;
    }
}

} // namespace orbitest::cli
