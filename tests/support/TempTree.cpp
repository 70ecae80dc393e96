/*
 * Builds and removes throw-away directory trees on the real disk. The constructor makes a fresh
 * root, the building methods add entries below it and return the tree so calls can be chained, and
 * the destructor empties the root before removing it. Removal walks down by directory descriptors
 * and single names, so no path grows with the depth. Building steps throw on failure, while
 * removal passes over what it cannot open.
 */
#include "TempTree.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orbitest::test {
namespace {

// Removes everything below the directory fd refers to. A directory a test made unreadable or
// unsearchable is opened up first, so a test run by another user than root can remove it too.
void removeBelow(int fd)
{
    // closedir also closes the descriptor given to fdopendir, so the listing gets its own; fd
    // stays open for the calls below and remains the caller's to close.
    const int listFd = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    DIR* dir = ::fdopendir(listFd);
    if (dir == nullptr) {
        ::close(listFd);
        return;
    }
    // The names are collected first, so nothing is removed while the directory is being read and
    // the listing is closed before the recursion.
    std::vector<std::pair<std::string, bool>> entries;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st { };
        // A link to a directory counts as no directory here, so the link itself is unlinked and
        // its target stays untouched.
        const bool directory = ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        entries.emplace_back(name, directory);
    }
    ::closedir(dir);
    for (const auto& [name, directory] : entries) {
        if (directory) {
            ::fchmodat(fd, name.c_str(), 0700, 0);
            const int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) {
                removeBelow(child);
                ::close(child);
            }
        }
        ::unlinkat(fd, name.c_str(), directory ? AT_REMOVEDIR : 0);
    }
}

} // namespace

std::string patternBytes(std::size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    // With seed 1 the bytes start 17, 148, 23. The i / 251 term keeps the pattern from repeating
    // every 256 bytes: byte 256 is 18, not 17.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 251 + seed * 17) & 0xFF);
    return bytes;
}

void removeBelow(const std::string& root)
{
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        removeBelow(fd);
        ::close(fd);
    }
}

TempTree::TempTree()
{
    // mkdtemp replaces the six X's in place, so the string must be writable and holds the real
    // name afterwards.
    std::string templ = (std::filesystem::temp_directory_path() / "orbitest-tree-XXXXXX").string();
    if (!mkdtemp(templ.data()))
        throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    m_root = templ;
    // mkdtemp makes it 0700; checks run as nobody must get in.
    if (::chmod(templ.c_str(), 0755) != 0)
        throw std::runtime_error(std::string("chmod: ") + std::strerror(errno));
}

TempTree::~TempTree()
{
    ::chmod(m_root.c_str(), 0700);
    removeBelow(m_root.string());
    ::rmdir(m_root.c_str());
}

TempTree& TempTree::dir(const std::string& relative)
{
    std::filesystem::create_directories(m_root / relative);
    return *this;
}

TempTree& TempTree::file(const std::string& relative, const std::string& content)
{
    const auto target = m_root / relative;
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + target.string());
    return *this;
}

TempTree& TempTree::sparseFile(const std::string& relative, std::uintmax_t size)
{
    file(relative);
    // The file was just created empty or truncated, so growing it adds zeros without writing data.
    std::filesystem::resize_file(m_root / relative, size);
    return *this;
}

TempTree& TempTree::link(const std::string& relative, const std::string& target)
{
    const auto at = m_root / relative;
    std::filesystem::create_directories(at.parent_path());
    // The target is stored as given, not resolved against the root, so a link may dangle.
    std::filesystem::create_symlink(target, at);
    return *this;
}

std::string TempTree::read(const std::string& relative) const
{
    std::ifstream in(m_root / relative, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace orbitest::test
