/*
 * Answers each question about a checksum algorithm from one table, so the lengths and names can't
 * drift apart. Lookups from an algorithm go through namesOf, which yields a row for whatever value
 * it gets; lookups from text or a length go through find, which may yield nullopt.
 */
#include "HashAlgorithm.h"

#include <array>

namespace orbitest {

namespace {

struct AlgorithmNames {
    HashAlgorithm algorithm;
    std::size_t hexLength;
    std::string_view tag;
    std::string_view option;
};

// find returns the first match, so each column must stay free of duplicates: a second row with 64
// digits would never be found by its length.
constexpr std::array<AlgorithmNames, 4> Algorithms { {
    { HashAlgorithm::Md5, 32, "MD5", "md5" },
    { HashAlgorithm::Sha1, 40, "SHA1", "sha1" },
    { HashAlgorithm::Sha256, 64, "SHA256", "sha256" },
    { HashAlgorithm::Sha512, 128, "SHA512", "sha512" },
} };

const AlgorithmNames& namesOf(HashAlgorithm algorithm)
{
    for (const auto& names : Algorithms)
        if (names.algorithm == algorithm)
            return names;
    // A value without a row gets the SHA256 one; the index depends on the row order.
    return Algorithms[2];
}

template <typename Matches> std::optional<HashAlgorithm> find(Matches&& matches)
{
    for (const auto& names : Algorithms)
        if (matches(names))
            return names.algorithm;
    return std::nullopt;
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
    return find([tag](const AlgorithmNames& names) { return names.tag == tag; });
}

std::optional<HashAlgorithm> algorithmOfHexLength(std::size_t length)
{
    return find([length](const AlgorithmNames& names) { return names.hexLength == length; });
}

std::optional<HashAlgorithm> algorithmNamed(std::string_view name)
{
    return find([name](const AlgorithmNames& names) { return names.option == name; });
}

} // namespace orbitest
