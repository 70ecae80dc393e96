/*
 * Generates a tree of files for benchmarks and reuses it when the stamp beside it names the same
 * shape. ensureTree first plans everything in memory, directories and then file sizes, so the
 * total is known without measuring the disk. Only a missing or different stamp leads to deleting
 * and rewriting the tree, and a file that cannot be created or written ends that with an
 * exception.
 */
#include "BenchTree.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace orbitest::bench {

namespace fs = std::filesystem;

namespace {

// The default shape gives "15 19 60 50000".
std::string stampOf(const TreeShape& s)
{
    std::ostringstream out;
    out << s.topDirectories << ' ' << s.subDirectories << ' ' << s.filesPerDirectory << ' ' << s.meanFileSize;
    return out.str();
}

void writeFile(const fs::path& path, std::int64_t size, const std::vector<char>& pattern)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path.string());
    std::int64_t left = size;
    while (left > 0) {
        // With the 1 MiB pattern, a size of 2.5 MiB takes three writes: two whole ones and a half.
        const auto n
            = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(pattern.size())));
        if (::write(fd, pattern.data(), n) != static_cast<ssize_t>(n)) {
            ::close(fd);
            throw std::runtime_error("cannot write " + path.string());
        }
        left -= static_cast<std::int64_t>(n);
    }
    ::close(fd);
}

} // namespace

std::int64_t ensureTree(const std::string& dir, const TreeShape& shape)
{
    const fs::path root(dir);
    const fs::path stamp = root.string() + ".stamp"; // beside the tree, so no walk counts it
    // The fixed seed makes repeated calls with one shape plan the same sizes, so the total also
    // holds for a kept tree.
    std::mt19937_64 random(42);
    std::uniform_int_distribution<std::int64_t> sizes(0, 2 * shape.meanFileSize);

    std::vector<fs::path> dirs { root };
    for (int t = 0; t < shape.topDirectories; ++t) {
        const fs::path top = root / ("dir" + std::to_string(t));
        dirs.push_back(top);
        for (int s = 0; s < shape.subDirectories; ++s)
            dirs.push_back(top / ("sub" + std::to_string(s)));
    }
    std::vector<std::int64_t> fileSizes;
    std::int64_t total = 0;
    // Sizes are drawn in the order in which the writing loop takes them through next; both loops
    // must match.
    for (std::size_t d = 0; d < dirs.size(); ++d)
        for (int f = 0; f < shape.filesPerDirectory; ++f)
            total += fileSizes.emplace_back(sizes(random));

    if (std::ifstream in(stamp); in) {
        std::string line;
        std::getline(in, line);
        if (line == stampOf(shape))
            return total;
    }
    fs::remove_all(root);
    std::vector<char> pattern(1 << 20);
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<char>('a' + i % 26);
    std::size_t next = 0;
    for (const auto& d : dirs) {
        fs::create_directories(d);
        for (int f = 0; f < shape.filesPerDirectory; ++f)
            writeFile(d / ("file" + std::to_string(f) + ".dat"), fileSizes[next++], pattern);
    }
    // Written last, so a build that throws does not record the new shape.
    std::ofstream(stamp) << stampOf(shape) << '\n';
    return total;
}

} // namespace orbitest::bench
