#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace orbitest::test {

// The bytes of a test file: a pattern that differs from byte to byte and from file to file,
// so a read from a wrong offset or of a wrong file shows.
std::string patternBytes(std::size_t size, unsigned seed);

// A directory tree built by a test in a fresh temporary directory and removed with it, at any
// depth and whatever permissions the test left on it. The root can be searched by everyone, so
// a check run as nobody gets in. Paths are relative to the tree's root (an absolute path, as
// made from root(), is taken as it is); missing parent directories are created. A step that fails throws
// (std::runtime_error or std::filesystem::filesystem_error), which fails the test.
class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    [[nodiscard]] const std::filesystem::path& root() const { return m_root; }
    // The native path of relative; the root itself when relative is empty.
    [[nodiscard]] std::string path(const std::string& relative = {}) const
    {
        return relative.empty() ? m_root.string() : (m_root / relative).string();
    }

    TempTree& dir(const std::string& relative);
    TempTree& file(const std::string& relative, const std::string& content = {});
    TempTree& file(const std::string& relative, std::size_t size, unsigned seed)
    {
        return file(relative, patternBytes(size, seed));
    }
    // A file of size bytes that holds no data (a hole), so reading it costs time but no disk.
    TempTree& sparseFile(const std::string& relative, std::uintmax_t size);
    TempTree& link(const std::string& relative, const std::string& target);
    // The content of a file of the tree (or of any path when absolute).
    [[nodiscard]] std::string read(const std::string& relative) const;

private:
    std::filesystem::path m_root;
};

// Removes everything below the directory root, at any depth (descriptor by descriptor, so also
// below PATH_MAX) and whatever its permissions; links are removed, never followed.
void removeBelow(const std::string& root);

} // namespace orbitest::test
