#pragma once

#include "commands/ReferenceDirectory.h"

#include <mutex>

namespace orbitest {

// The directory tree's current directory as the compare commands read it on the worker: the
// window's thread copies it in whenever it may have changed, the worker reads the copy, so the
// worker never touches the tree itself.
class ReferenceSnapshot final : public ReferenceDirectory {
public:
    void set(std::string directory, char drive)
    {
        std::lock_guard lock(m_mutex);
        m_directory = std::move(directory);
        m_drive = drive;
    }
    [[nodiscard]] std::string currentDirectory() const override
    {
        std::lock_guard lock(m_mutex);
        return m_directory;
    }
    [[nodiscard]] char currentDrive() const override
    {
        std::lock_guard lock(m_mutex);
        return m_drive;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_directory;
    char m_drive = '\0';
};

} // namespace orbitest
