#pragma once

#include "platform/DriveTable.h"
#include "platform/LinuxFileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orbitest::test {

// A real directory tree under /tmp, built by the test and removed afterwards, with a file system
// whose drive X: is mapped to the tree's root.
class TempTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        char templ[] = "/tmp/orbitest-platform-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        m_root = templ;
        // mkdtemp makes it 0700; permission tests run their checks as nobody, who must get in.
        ASSERT_EQ(::chmod(templ, 0755), 0);
    }

    void TearDown() override
    {
        // Directories made unreadable by a test must be opened up again before they can go.
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(
                 m_root, std::filesystem::directory_options::skip_permission_denied, error);
             it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_directory(error) && !it->is_symlink(error))
                ::chmod(it->path().c_str(), 0755);
        }
        ::chmod(m_root.c_str(), 0755);
        std::filesystem::remove_all(m_root, error);
    }

    std::string native(const std::string& relative) const
    {
        return relative.empty() ? m_root : m_root + "/" + relative;
    }

    void makeDir(const std::string& relative) { ASSERT_EQ(::mkdir(native(relative).c_str(), 0755), 0) << relative; }

    void makeFile(const std::string& relative, const std::string& content = {})
    {
        const int fd = ::open(native(relative).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << relative;
        ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        ASSERT_EQ(::close(fd), 0);
    }

    void makeLink(const std::string& target, const std::string& relative)
    {
        ASSERT_EQ(::symlink(target.c_str(), native(relative).c_str()), 0) << relative;
    }

    // A file system whose X: is the tree's root (or relative directory in it).
    LinuxFileSystem fileSystem(const std::string& relativeRoot = {}) const
    {
        DriveSources sources;
        sources.codeMappings.push_back({ 'X', native(relativeRoot) });
        return LinuxFileSystem(DriveTable::build(std::move(sources)));
    }

    std::string m_root;
};

struct Listed {
    std::string name;
    int attr;
    bool operator==(const Listed&) const = default;
};

inline void PrintTo(const Listed& entry, std::ostream* out)
{
    *out << '"' << entry.name << "\" attr " << entry.attr;
}

// The whole listing of pattern: the entries delivered and the code that ended it (18 at a normal
// end, the listFirst code when the listing cannot start).
struct Listing {
    std::vector<Listed> entries;
    int endCode = 0;
};

inline Listing listAll(FileSystem& fs, const std::string& pattern, int mask = FileAttr::AnyFile)
{
    Listing result;
    ListedEntry rec;
    int code = fs.listFirst(pattern, mask, rec);
    while (code == 0) {
        result.entries.push_back({ rec.name, rec.attributes });
        code = fs.listNext(rec);
    }
    fs.listClose(rec);
    result.endCode = code;
    return result;
}

} // namespace orbitest::test
