// The test trees as real temporary directories, served through the platform layer as X:.

#include "Backend.h"
#include "platform/LinuxFileSystem.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <stdlib.h>
#include <unistd.h>

namespace orbitest::test {
namespace {

class RealBackend final : public Backend {
public:
    RealBackend()
    {
        char name[] = "/tmp/orbitest-tree-XXXXXX";
        if (!mkdtemp(name))
            throw std::runtime_error("mkdtemp failed");
        m_root = name;
        DriveTable table = DriveTable::build({});
        table.map('X', m_root.string());
        m_fs = std::make_unique<LinuxFileSystem>(std::move(table));
    }
    ~RealBackend() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    void build(const std::vector<TreeItem>& tree) override
    {
        for (const auto& item : tree) {
            std::string native = item.path;
            for (char& c : native)
                if (c == '\\')
                    c = '/';
            const auto path = m_root / native;
            if (item.path.back() == '\\') {
                std::filesystem::create_directory(path);
            } else {
                std::ofstream(path).close();
                if (truncate(path.c_str(), item.size) != 0)
                    throw std::runtime_error("truncate failed");
            }
        }
    }
    FileSystem& fs() override { return *m_fs; }
    bool keepsOrder() const override { return false; }

private:
    std::filesystem::path m_root;
    std::unique_ptr<LinuxFileSystem> m_fs;
};

} // namespace

std::unique_ptr<Backend> makeRealBackend()
{
    return std::make_unique<RealBackend>();
}

} // namespace orbitest::test
