/*
 * Checks whether a relative path names a directory when the case of its ASCII letters may differ
 * from what is on disk. A check splits the path and tries the remembered parent, then a walk from
 * the root over remembered listings, then the same walk over listings read anew. Listings and
 * parents outlive a check to speed up the next one, while the flag for undecided lookups is reset
 * at the start of each.
 */
#include "CaseFoldResolver.h"

#include "AccessTimes.h"
#include "AnchoredPath.h"
#include "CertainlyMissing.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitest {

namespace {

// Empty pieces are dropped, so "a//b/" gives "a" and "b"; "." and ".." are kept as ordinary names.
std::vector<std::string> splitComponents(std::string_view relative)
{
    std::vector<std::string> components;
    std::size_t pos = 0;
    while (pos <= relative.size()) {
        std::size_t slash = relative.find('/', pos);
        if (slash == std::string_view::npos)
            slash = relative.size();
        if (slash > pos)
            components.emplace_back(relative.substr(pos, slash - pos));
        pos = slash + 1;
    }
    return components;
}

std::string joined(const std::string& directory, const std::string& name)
{
    std::string path;
    path.reserve(directory.size() + 1 + name.size());
    path = directory;
    if (directory != "/")
        path += '/';
    path += name;
    return path;
}

DIR* openDirectory(const std::string& path)
{
    const int fd = openLeavingAccessTimes([&](int flags) { return AnchoredPath::open(path, flags); },
        O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_NOCTTY, true);
    if (fd < 0)
        return nullptr;
    // On success the stream owns the descriptor and closedir closes it; on failure it is still
    // ours to close.
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr)
        ::close(fd);
    return dir;
}

} // namespace

// At least one listing must fit: listing() trims to the capacity and then returns a pointer to the
// front one.
CaseFoldResolver::CaseFoldResolver(std::size_t capacity)
    : m_capacity(capacity == 0 ? 1 : capacity)
{
}

void CaseFoldResolver::clear()
{
    m_listings.clear();
    m_parents.clear();
}

bool CaseFoldResolver::statIsDirectory(const std::string& path)
{
    struct stat st { };
    if (AnchoredPath::stat(path, st))
        return S_ISDIR(st.st_mode);
    if (!certainlyMissing(errno))
        m_cannotTell = true;
    return false;
}

bool CaseFoldResolver::isDirectory(const std::string& root, std::string_view relative)
{
    // resolves() must run before the flag is read, and a doubt raised in an early pass still
    // counts if later passes find nothing.
    m_cannotTell = false;
    return resolves(root, relative) || m_cannotTell;
}

bool CaseFoldResolver::resolves(const std::string& root, std::string_view relative)
{
    const std::vector<std::string> components = splitComponents(relative);
    if (components.empty())
        return statIsDirectory(root);

    // No path can hold a NUL, so root and parent cannot run together: "/mnt" with "USERS/BOB/DOCS"
    // gives "/mnt", NUL, "USERS/BOB/".
    std::string parentKey = root;
    parentKey += '\0';
    for (std::size_t i = 0; i + 1 < components.size(); ++i)
        parentKey += components[i] + "/";

    // The walk checks the subdirectories of one directory one after the other: look in the
    // parent found last time before resolving the whole path again.
    const auto parent = m_parents.find(parentKey);
    if (parent != m_parents.end()) {
        // Copied, because a success calls rememberParent, which may clear the map that holds the
        // original.
        const std::string directory = parent->second;
        if (findDirectoryIn(directory, components.back(), false, components, components.size() - 1, parentKey))
            return true;
    }
    if (findDirectoryIn(root, components.front(), false, components, 0, parentKey))
        return true;
    return findDirectoryIn(root, components.front(), true, components, 0, parentKey);
}

// Searches depth first and backtracks; name must be components[index]. For "DATA/SUB" with an
// empty "DATA" beside "Data/Sub", the exact "DATA" leads nowhere, so the directory is listed and
// "Data" is tried next.
bool CaseFoldResolver::findDirectoryIn(const std::string& directory, const std::string& name, bool fresh,
    const std::vector<std::string>& components, std::size_t index, const std::string& parentKey)
{
    const auto tryCandidate = [&](const std::string& candidate) {
        const std::string path = joined(directory, candidate);
        if (!statIsDirectory(path))
            return false;
        if (index + 1 == components.size()) {
            rememberParent(parentKey, directory);
            return true;
        }
        return findDirectoryIn(path, components[index + 1], fresh, components, index + 1, parentKey);
    };

    if (tryCandidate(name))
        return true;
    const Listing* names = listing(directory, fresh);
    if (names == nullptr)
        return false;
    // Copied: resolving deeper may drop this listing from the memory.
    std::vector<std::string> candidates;
    const auto [first, last] = names->namesByFolded.equal_range(asciiUpper(name));
    for (auto it = first; it != last; ++it) {
        if (it->second != name)
            candidates.push_back(it->second);
    }
    for (const std::string& candidate : candidates) {
        if (tryCandidate(candidate))
            return true;
    }
    return false;
}

// The pointer is good only until the next call, which may erase or trim the listing. Null means
// that the directory could not be opened.
const CaseFoldResolver::Listing* CaseFoldResolver::listing(const std::string& directory, bool fresh)
{
    for (auto it = m_listings.begin(); it != m_listings.end(); ++it) {
        if (it->directory != directory)
            continue;
        if (fresh) {
            m_listings.erase(it);
            break;
        }
        // Moves the node to the front without copying the names, which keeps the list in order of
        // use.
        m_listings.splice(m_listings.begin(), m_listings, it);
        return &m_listings.front();
    }

    DIR* dir = openDirectory(directory);
    if (dir == nullptr) {
        if (!certainlyMissing(errno))
            m_cannotTell = true;
        return nullptr;
    }
    Listing listing { directory, {} };
    // A link may lead to a directory and some file systems report no type, so both are kept for
    // stat to decide.
    while (const dirent* entry = ::readdir(dir)) {
        // Only what may be a directory can answer a directory check: this keeps the memory of a
        // directory of many files small.
        if (entry->d_type != DT_DIR && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // Names differing only in case share a key: "Docs" and "DOCS" both stay under "DOCS".
        listing.namesByFolded.emplace(asciiUpper(name), std::string(name));
    }
    ::closedir(dir);

    m_listings.push_front(std::move(listing));
    while (m_listings.size() > m_capacity)
        m_listings.pop_back();
    return &m_listings.front();
}

void CaseFoldResolver::rememberParent(const std::string& parentKey, const std::string& directory)
{
    // A handful of parents is all the walk needs; forgetting them all at once keeps this simple.
    if (m_parents.size() >= 4 * m_capacity)
        m_parents.clear();
    m_parents[parentKey] = directory;
}

} // namespace orbitest
