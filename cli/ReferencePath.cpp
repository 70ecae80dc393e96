#include "ReferencePath.h"

#include "platform/AnchoredPath.h"

#include <filesystem>
#include <sys/stat.h>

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

ResolvedFile resolveFile(const DriveTable& drives, const std::string& option, const std::string& given)
{
    ResolvedFile file;
    if (isWindowsForm(given)) {
        file.windowsPath = given;
        file.windowsPath[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(given[0])));
        const NativePath native = drives.toNative(file.windowsPath);
        if (native.error != 0) {
            ResolvedFile failed;
            failed.error = option + " '" + given + "': no ready drive " + given.substr(0, 2) + " holds it";
            return failed;
        }
        file.nativePath = native.path;
        return file;
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(given, error);
    const auto windows = error ? std::nullopt : windowsFormOfNative(drives, absolute.string());
    if (!windows) {
        ResolvedFile failed;
        failed.error = option + " '" + given + "': no drive of the table holds it";
        return failed;
    }
    file.windowsPath = *windows;
    file.nativePath = absolute.lexically_normal().string();
    return file;
}

} // namespace orbitest::cli
