#pragma once

#include "engine/AsciiCase.h"

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orbitest {

// Finds a directory the way Windows does, ignoring the case of ASCII letters.
//
// The directory walk checks every subdirectory under its upper-cased path, so on Linux nearly
// every check comes here. To keep that cheap the resolver remembers the folded listings of the
// most recently used directories and, for the parent of every path it resolved, where that
// parent was found. A remembered listing only proposes names: every candidate is still looked
// up with stat, so an entry that is listed but cannot be looked up fails. When the remembered
// facts find nothing, the check runs once more on fresh listings, so a stale memory can cost
// time but never a wrong answer about the tree as it stands.
class CaseFoldResolver {
public:
    explicit CaseFoldResolver(std::size_t capacity = 16);

    // True when root/relative names a directory, each component of relative ('/'-separated)
    // matched exactly or, failing that, by ASCII case folding; at every step the exact name is
    // tried first, and any case-fold match that is a directory counts. root itself is taken as
    // it is. Symbolic links are followed, as stat does.
    // Also true when a lookup or a listing on the way could not tell (no permission, an I/O
    // error): false means that, as far as could be seen, no such directory is there.
    [[nodiscard]] bool isDirectory(const std::string& root, std::string_view relative);

    // Forgets every remembered listing and resolution.
    void clear();

private:
    struct Listing {
        std::string directory;
        std::unordered_multimap<std::string, std::string> namesByFolded;
    };

    [[nodiscard]] bool resolves(const std::string& root, std::string_view relative);
    [[nodiscard]] bool statIsDirectory(const std::string& path);
    [[nodiscard]] bool resolve(const std::string& directory, const std::vector<std::string>& components,
        std::size_t index, bool fresh, const std::string& parentKey);
    [[nodiscard]] bool findDirectoryIn(const std::string& directory, const std::string& name, bool fresh,
        const std::vector<std::string>& components, std::size_t index, const std::string& parentKey);
    [[nodiscard]] const Listing* listing(const std::string& directory, bool fresh);
    void rememberParent(const std::string& parentKey, const std::string& directory);

    std::size_t m_capacity;
    bool m_cannotTell = false; // a lookup of the check in hand failed for another reason than ENOENT/ENOTDIR
    std::list<Listing> m_listings; // most recently used first
    std::unordered_map<std::string, std::string> m_parents; // root + '\0' + relative parent -> native parent
};

} // namespace orbitest
