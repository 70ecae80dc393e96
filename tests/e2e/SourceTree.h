#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace orbitest::e2e {

// The bytes of a test file: a pattern that differs from byte to byte and from file to file,
// so a read from a wrong offset or of a wrong file shows.
std::string patternBytes(std::size_t size, unsigned seed);

// A directory tree built by a test in a fresh temporary directory and removed with it.
// Paths are relative to the tree's root; missing parent directories are created.
class SourceTree {
public:
    SourceTree();
    ~SourceTree();
    SourceTree(const SourceTree&) = delete;
    SourceTree& operator=(const SourceTree&) = delete;

    [[nodiscard]] const std::filesystem::path& root() const { return m_root; }
    [[nodiscard]] std::string path(const std::string& relative) const { return (m_root / relative).string(); }

    SourceTree& dir(const std::string& relative);
    SourceTree& file(const std::string& relative, const std::string& content);
    SourceTree& file(const std::string& relative, std::size_t size, unsigned seed)
    {
        return file(relative, patternBytes(size, seed));
    }
    SourceTree& link(const std::string& relative, const std::string& target);
    // The content of a file of the tree (or of any path when absolute).
    [[nodiscard]] std::string read(const std::string& relative) const;

private:
    std::filesystem::path m_root;
};

} // namespace orbitest::e2e
