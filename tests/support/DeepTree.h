#pragma once

// A chain of directories nested deeper than PATH_MAX. Whole paths cannot make, list or remove
// such a tree, so everything here goes from descriptor to descriptor (mkdirat, openat,
// unlinkat); TempTree removes it the same way.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orbitest::test {

struct DeepTreeShape {
    int levels = 60;
    std::size_t nameLength = 100; // 60 levels of 100 bytes: far beyond PATH_MAX (4096)
};

// The name of a level: "level07_ddd...", lower case, nameLength bytes.
inline std::string deepLevelName(int level, const DeepTreeShape& shape)
{
    std::string name = "level";
    name += std::to_string(100 + level).substr(1);
    name += '_';
    name.append(shape.nameLength - name.size(), 'd');
    return name;
}

// The content of f.txt at a level: its own length and letter, so a mix-up shows.
inline std::string deepFileContent(int level)
{
    return std::string(static_cast<std::size_t>(1000 + 37 * level), static_cast<char>('a' + level % 26));
}

// Makes the chain below the directory root: every level holds f.txt and the next level.
// Returns the Windows path of each level below "X:\", each ending with '\'.
inline std::vector<std::string> makeDeepTree(const std::string& root, const DeepTreeShape& shape)
{
    std::vector<std::string> levels;
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << root;
    std::string windows = "X:\\";
    for (int level = 0; fd >= 0 && level < shape.levels; ++level) {
        const std::string name = deepLevelName(level, shape);
        EXPECT_EQ(::mkdirat(fd, name.c_str(), 0755), 0) << level;
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        EXPECT_GE(fd, 0) << level;
        if (fd < 0)
            break;
        const int file = ::openat(fd, "f.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(file, 0) << level;
        const std::string content = deepFileContent(level);
        EXPECT_EQ(::write(file, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        ::close(file);
        windows += name;
        windows += '\\';
        levels.push_back(windows);
    }
    if (fd >= 0)
        ::close(fd);
    return levels;
}

} // namespace orbitest::test
