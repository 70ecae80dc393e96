#include "ReferencePath.h"

#include "platform/AnchoredPath.h"

#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace orbitest::cli {

namespace {

bool isWindowsForm(const std::string& path)
{
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '\\';
}

// One trailing backslash at most, and only on a drive root.
std::string treeForm(std::string path)
{
    path[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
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

std::optional<std::string> windowsFormOfNative(const DriveTable& drives, const std::string& given)
{
    const std::string lexical = std::filesystem::path(given).lexically_normal().string();
    if (auto windows = drives.toWindows(lexical))
        return windows;
    // Reached through a link, say: try the real place too.
    std::error_code error;
    const auto canonical = std::filesystem::canonical(given, error);
    if (error)
        return std::nullopt;
    return drives.toWindows(canonical.string());
}

} // namespace

ResolvedReference resolveReference(const DriveTable& drives, const std::string& given)
{
    std::string windows;
    if (isWindowsForm(given)) {
        windows = treeForm(given);
        if (!drives.find(windows[0]))
            return { {}, "reference '" + given + "': unknown drive " + windows.substr(0, 2) };
        const auto inside = withinDrive(windows);
        if (!inside)
            return { {}, "reference '" + given + "' leaves drive " + windows.substr(0, 2) };
        windows = *inside;
    } else if (!given.empty() && given.front() == '/') {
        const auto found = windowsFormOfNative(drives, given);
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

} // namespace orbitest::cli
