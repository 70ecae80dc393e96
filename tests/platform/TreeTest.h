#pragma once

#include "platform/DriveTable.h"
#include "platform/LinuxFileSystem.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orbitest::test {

// A real directory tree, built by the test and removed afterwards (support/TempTree.h), with a
// file system whose drive X: is mapped to the tree's root.
class TreeTest : public ::testing::Test {
protected:
    // A file system whose X: is the tree's root (or relative directory in it).
    LinuxFileSystem fileSystem(const std::string& relativeRoot = {}) const
    {
        DriveSources sources;
        sources.codeMappings.push_back({ 'X', tree.path(relativeRoot) });
        return LinuxFileSystem(DriveTable::build(std::move(sources)));
    }

    TempTree tree;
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

inline Listing listAll(FileSystem& fs, const std::string& pattern)
{
    Listing result;
    ListedEntry rec;
    int code = fs.listFirst(pattern, rec);
    while (code == 0) {
        result.entries.push_back({ rec.name, rec.attributes });
        code = fs.listNext(rec);
    }
    fs.listClose(rec);
    result.endCode = code;
    return result;
}

} // namespace orbitest::test
