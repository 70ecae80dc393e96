#pragma once

#include <string>

namespace orbitest {

// Where the compare commands read the reference directory: the window's directory tree, or
// the command line's --reference. Read anew at each use, because the tree stays usable while
// a command runs.
class ReferenceDirectory {
public:
    virtual ~ReferenceDirectory() = default;
    // The current directory in Windows form: "C:\" for a drive root, "C:\Data\Disc1" (no
    // trailing backslash) below it.
    [[nodiscard]] virtual std::string currentDirectory() const = 0;
    // The current drive letter ('C').
    [[nodiscard]] virtual char currentDrive() const = 0;
};

// A reference directory that stays where it was put; the command line's, and the tests'.
class FixedReferenceDirectory final : public ReferenceDirectory {
public:
    FixedReferenceDirectory() = default;
    explicit FixedReferenceDirectory(std::string directory)
        : m_directory(std::move(directory))
    {
    }
    void set(std::string directory) { m_directory = std::move(directory); }
    [[nodiscard]] std::string currentDirectory() const override { return m_directory; }
    [[nodiscard]] char currentDrive() const override { return m_directory.empty() ? '\0' : m_directory.front(); }

private:
    std::string m_directory;
};

} // namespace orbitest
