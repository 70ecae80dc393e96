// The test trees as real temporary directories, served through the platform layer as X:.

#include "Backend.h"
#include "platform/LinuxFileSystem.h"
#include "support/TempTree.h"

#include <algorithm>

namespace orbitest::test {
namespace {

class RealBackend final : public Backend {
public:
    RealBackend()
    {
        // X: has to be mapped before the table is moved into the file system, because the local
        // table is given up there.
        DriveTable table = DriveTable::build({});
        table.map('X', m_tree.path());
        m_fs = std::make_unique<LinuxFileSystem>(std::move(table));
    }

    // The trailing backslash decides the kind of entry: "A\" becomes directory "A/", while "A\f"
    // becomes file "A/f" of the item's size.
    void build(const std::vector<TreeItem>& tree) override
    {
        for (const auto& item : tree) {
            std::string native = item.path;
            std::replace(native.begin(), native.end(), '\\', '/');
            if (item.path.back() == '\\')
                m_tree.dir(native);
            else
                m_tree.sparseFile(native, static_cast<std::uintmax_t>(item.size));
        }
    }
    FileSystem& fs() override { return *m_fs; }
    // Linux lists directory entries in no guaranteed order.
    bool keepsOrder() const override { return false; }

private:
    // Declared before m_fs, so the directory tree is destroyed only after the file system serving
    // it.
    TempTree m_tree;
    std::unique_ptr<LinuxFileSystem> m_fs;
};

} // namespace

std::unique_ptr<Backend> makeRealBackend()
{
    return std::make_unique<RealBackend>();
}

} // namespace orbitest::test
