// DriveTable::fromSystem: gathering the facts of the running system. Kept apart from the pure
// table logic so that the logic can be tested with facts written down.
//
// QtCore's QStorageInfo offers mounts and labels, but it is not used here. It asks every mounted
// file system for its size (statvfs), so one FUSE or network mount whose server no longer answers
// blocks it for good (a stopped FUSE server: no answer in 5 s, where this reading takes 0.9 ms);
// and it reads the mount table again for every volume, so its time grows with the square of the
// mounts (1,000 mounts: 9.3 s against 47 ms here; bench/DriveTableBench.cpp). The table is read
// before each command, so neither is acceptable. It also hides what the table needs: the mounted
// device's number (an optical drive's mount is found however its device node was named) and the
// mounted part of the file system (a bind mount of one folder is not the disc). Labels come from
// the udev links that QStorageInfo itself reads on this Qt, gathered in one pass for all drives.
#include "ConfigDirectory.h"
#include "DriveTable.h"
#include "RetryOnEintr.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace orbitest {

namespace {

// The whole content of a file; read in a loop because /proc files report a size of 0.
// nullopt with errno set when the file cannot be opened or read.
std::optional<std::string> readTextFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t count = retryOnEintr([&] { return ::read(fd, buffer, sizeof buffer); });
        if (count < 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return std::nullopt;
        }
        if (count == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return text;
}

// The drives file is a short text written by hand.
constexpr std::size_t DrivesFileLimit = std::size_t(1) << 20;

// The drives file's text. Only a regular file of at most DrivesFileLimit bytes is read: a
// device such as /dev/zero would be read without end, a FIFO could block the start-up, and
// anything larger is no drives file. nullopt with the warning set (empty when there is no file).
std::optional<std::string> readDrivesText(const std::string& path, std::string& warning)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT)
            warning = "cannot read " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat st { };
    std::optional<std::string> text;
    if (::fstat(fd, &st) != 0) {
        warning = "cannot read " + path + ": " + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        warning = path + ": not a regular file, ignored";
    } else {
        // One byte more than allowed tells a file that grew past the limit since fstat.
        std::string read(DrivesFileLimit + 1, '\0');
        std::size_t filled = 0;
        while (filled < read.size()) {
            const ssize_t count = retryOnEintr([&] { return ::read(fd, read.data() + filled, read.size() - filled); });
            if (count <= 0) {
                if (count < 0)
                    warning = "cannot read " + path + ": " + std::strerror(errno);
                break;
            }
            filled += static_cast<std::size_t>(count);
        }
        if (filled > DrivesFileLimit) {
            warning = path + ": larger than 1 MiB, ignored";
        } else if (warning.empty()) {
            read.resize(filled);
            text = std::move(read);
        }
    }
    ::close(fd);
    return text;
}

void readDrivesFile(DriveSources& sources, std::vector<std::string>& warnings)
{
    const std::string directory = orbitestConfigDirectory();
    if (directory.empty())
        return;
    const std::string path = directory + "/drives";
    std::string warning;
    const auto text = readDrivesText(path, warning);
    if (!text) {
        if (!warning.empty())
            warnings.push_back(warning);
        return;
    }
    DrivesFile file = parseDrivesFile(*text);
    sources.fileMappings = std::move(file.mappings);
    for (std::string& fileWarning : file.warnings)
        warnings.push_back(path + ": " + fileWarning);
}

std::string trimmedLine(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

void readOpticalDevices(DriveSources& sources)
{
    DIR* dir = ::opendir("/sys/block");
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() < 3 || name.compare(0, 2, "sr") != 0
            || name.find_first_not_of("0123456789", 2) != std::string::npos)
            continue;
        const auto dev = readTextFile("/sys/block/" + name + "/dev");
        sources.opticalDevices.push_back({ name, dev ? trimmedLine(*dev) : std::string() });
    }
    ::closedir(dir);
}

// udev writes unsafe bytes of a label as \xNN in the link's name.
std::string decodeUdevLabel(std::string_view name)
{
    std::string label;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x'
            && std::isxdigit(static_cast<unsigned char>(name[i + 2]))
            && std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
            label += static_cast<char>(std::stoi(std::string(name.substr(i + 2, 2)), nullptr, 16));
            i += 3;
        } else {
            label += name[i];
        }
    }
    return label;
}

void readLabels(DriveSources& sources)
{
    const std::string directory = "/dev/disk/by-label";
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        struct stat target { };
        if (::fstatat(::dirfd(dir), entry->d_name, &target, 0) != 0 || !S_ISBLK(target.st_mode))
            continue;
        const std::string device = std::to_string(major(target.st_rdev)) + ":" + std::to_string(minor(target.st_rdev));
        sources.labelsByDevice[device] = decodeUdevLabel(entry->d_name);
    }
    ::closedir(dir);
}

} // namespace

DriveTable DriveTable::fromSystem()
{
    DriveSources sources;
    std::vector<std::string> warnings;
    readDrivesFile(sources, warnings);
    readOpticalDevices(sources);
    if (const auto mountInfo = readTextFile("/proc/self/mountinfo"))
        sources.mounts = parseMountInfo(*mountInfo);
    readLabels(sources);

    DriveTable table = build(std::move(sources));
    table.m_warnings = std::move(warnings);
    return table;
}

} // namespace orbitest
