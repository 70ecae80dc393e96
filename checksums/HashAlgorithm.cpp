/*
 * Maps each checksum algorithm to its digest length and its names, and those back to the
 * algorithm. Everything but the BLAKE2b-512 tag alias rests on one table: namesOf goes from the
 * algorithm to its row, and find returns the first row a test accepts. Row order therefore matters
 * wherever two rows can match.
 */
#include "HashAlgorithm.h"

#include "engine/AsciiCase.h"

#include <array>
#include <string>

namespace orbitest {

namespace {

struct AlgorithmNames {
    HashAlgorithm algorithm;
    std::size_t hexLength;
    std::string_view tag;
    std::string_view option;
    std::string_view listStem; // the start of coreutils' list names: "sha256" of SHA256SUMS
};

// In the order algorithmOfHexLength prefers them.
constexpr std::array<AlgorithmNames, HashAlgorithmCount> Algorithms { {
    { HashAlgorithm::Md5, 32, "MD5", "md5", "md5" },
    { HashAlgorithm::Sha1, 40, "SHA1", "sha1", "sha1" },
    { HashAlgorithm::Sha256, 64, "SHA256", "sha256", "sha256" },
    { HashAlgorithm::Sha512, 128, "SHA512", "sha512", "sha512" },
    { HashAlgorithm::Blake2b512, 128, "BLAKE2b", "blake2b", "b2" },
} };

const AlgorithmNames& namesOf(HashAlgorithm algorithm)
{
    for (const auto& names : Algorithms)
        if (names.algorithm == algorithm)
            return names;
    // Reached only by a value outside the enum; the SHA-256 row stands in so that a reference can
    // still be returned. The index depends on the order of the table.
    return Algorithms[2];
}

template <typename Matches> std::optional<HashAlgorithm> find(Matches&& matches)
{
    for (const auto& names : Algorithms)
        if (matches(names))
            return names.algorithm;
    return std::nullopt;
}

// True when name is stem followed by tail.
bool isStemAnd(std::string_view name, std::string_view stem, std::string_view tail)
{
    // The length test comes first, so the two parts meet without gap or overlap: "sha256sum.txt"
    // has 13 characters, 6 for the stem and 7 for the tail.
    return name.size() == stem.size() + tail.size() && name.substr(0, stem.size()) == stem
        && name.substr(stem.size()) == tail;
}

// True when name ends with '.' and ending, with something before.
bool hasEnding(std::string_view name, std::string_view ending)
{
    return name.size() > ending.size() + 1 && name[name.size() - ending.size() - 1] == '.'
        && name.substr(name.size() - ending.size()) == ending;
}

} // namespace

std::size_t hexLength(HashAlgorithm algorithm)
{
    return namesOf(algorithm).hexLength;
}

std::string_view tagName(HashAlgorithm algorithm)
{
    return namesOf(algorithm).tag;
}

std::string_view optionName(HashAlgorithm algorithm)
{
    return namesOf(algorithm).option;
}

std::optional<HashAlgorithm> algorithmOfTag(std::string_view tag)
{
    if (tag == "BLAKE2b-512")
        return HashAlgorithm::Blake2b512;
    return find([tag](const AlgorithmNames& names) { return names.tag == tag; });
}

std::optional<HashAlgorithm> algorithmOfHexLength(std::size_t length)
{
    // For 128 the SHA-512 row is met before the BLAKE2b one, so moving rows would change the
    // answer.
    return find([length](const AlgorithmNames& names) { return names.hexLength == length; });
}

std::optional<HashAlgorithm> algorithmNamed(std::string_view name)
{
    return find([name](const AlgorithmNames& names) { return names.option == name; });
}

std::optional<HashAlgorithm> algorithmOfListName(std::string_view fileName)
{
    const std::string name = asciiLower(fileName);
    return find([&name](const AlgorithmNames& names) {
        for (const std::string_view tail : { "sums", "sum.txt", "sums.txt" })
            if (isStemAnd(name, names.listStem, tail))
                return true;
        // Stem and option differ only for BLAKE2b, where both ".b2" and ".blake2b" count. The name
        // is already in lower case here, as the table is.
        return hasEnding(name, names.listStem) || hasEnding(name, names.option);
    });
}

} // namespace orbitest
