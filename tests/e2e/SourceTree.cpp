/*
 * Builds a test's input files under one mkdtemp directory, kept in m_root, to which the
 * path-taking methods join their argument. The building calls return the tree so that they chain,
 * and they throw on failure.
 */
#include "SourceTree.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orbitest::e2e {

std::string patternBytes(std::size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    // The i / 251 term stops the bytes repeating every 256: with seed 0, byte 0 is 0 but byte 256
    // is 1.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 251 + seed * 17) & 0xFF);
    return bytes;
}

SourceTree::SourceTree()
{
    std::string templ = (std::filesystem::temp_directory_path() / "orbitest-source-XXXXXX").string();
    if (!mkdtemp(templ.data()))
        throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    m_root = templ;
}

SourceTree::~SourceTree()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the process.
    std::filesystem::remove_all(m_root, ignored);
}

SourceTree& SourceTree::dir(const std::string& relative)
{
    std::filesystem::create_directories(m_root / relative);
    return *this;
}

SourceTree& SourceTree::file(const std::string& relative, const std::string& content)
{
    const auto target = m_root / relative;
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + target.string());
    return *this;
}

SourceTree& SourceTree::link(const std::string& relative, const std::string& target)
{
    const auto at = m_root / relative;
    std::filesystem::create_directories(at.parent_path());
    // The target is stored as given, not joined to m_root, and need not exist.
    std::filesystem::create_symlink(target, at);
    return *this;
}

std::string SourceTree::read(const std::string& relative) const
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(m_root / relative, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace orbitest::e2e
