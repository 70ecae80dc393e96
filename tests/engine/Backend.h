#pragma once

// A file system that a test tree can be built in: in memory, or a real temporary tree
// reached through the platform layer. Both serve the tree as drive X:.

#include "TreeCases.h"
#include "support/MemoryFileSystem.h"

#include <memory>

namespace orbitest::test {

class Backend {
public:
    virtual ~Backend() = default;
    virtual void build(const std::vector<TreeItem>& tree) = 0;
    virtual FileSystem& fs() = 0;
    // Whether listings deliver entries in the order the tree gives them. A real file system
    // delivers its own order, so its results are compared without regard to order.
    [[nodiscard]] virtual bool keepsOrder() const = 0;
};

class MemoryBackend final : public Backend {
public:
    void build(const std::vector<TreeItem>& tree) override
    {
        m_fs.addRoot("X:\\");
        for (const auto& item : tree) {
            if (item.path.back() == '\\')
                m_fs.addDir("X:\\" + item.path);
            else
                m_fs.addFile("X:\\" + item.path, item.size);
        }
    }
    FileSystem& fs() override { return m_fs; }
    bool keepsOrder() const override { return true; }

private:
    MemoryFileSystem m_fs;
};

// The tree as a real temporary directory, served through the platform layer.
std::unique_ptr<Backend> makeRealBackend();

} // namespace orbitest::test
