#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace orbitest {

// The checksums a list can hold, named as coreutils and the BSD tag form name them.
enum class HashAlgorithm { Md5, Sha1, Sha256, Sha512, Blake2b512 };
inline constexpr std::size_t HashAlgorithmCount = 5;

// Hex digits of a digest: 32, 40, 64, 128, 128.
[[nodiscard]] std::size_t hexLength(HashAlgorithm algorithm);
// The BSD tag: "MD5", "SHA1", "SHA256", "SHA512", "BLAKE2b" (as b2sum --tag writes it).
[[nodiscard]] std::string_view tagName(HashAlgorithm algorithm);
// The lower-case name the command line takes: "md5", "sha1", "sha256", "sha512", "blake2b".
[[nodiscard]] std::string_view optionName(HashAlgorithm algorithm);

// The algorithm a BSD tag names, exactly as tagName writes it (BLAKE2b also as "BLAKE2b-512");
// nullopt for any other text.
[[nodiscard]] std::optional<HashAlgorithm> algorithmOfTag(std::string_view tag);
// The algorithm taken for digests of this many hex digits; nullopt for any other length. Two
// algorithms make 128 digits: SHA-512 is taken, as the older and more common one.
[[nodiscard]] std::optional<HashAlgorithm> algorithmOfHexLength(std::size_t length);
// The algorithm of an option value as optionName writes it; nullopt for any other text.
[[nodiscard]] std::optional<HashAlgorithm> algorithmNamed(std::string_view name);
// The algorithm a list's file name says, without regard to case: coreutils' names ("SHA256SUMS",
// "B2SUMS"), with "sum.txt" or "sums.txt" in place of "SUMS", or an ending that names it
// (".sha256", ".md5", ".b2", ".blake2b"). nullopt when the name says none.
[[nodiscard]] std::optional<HashAlgorithm> algorithmOfListName(std::string_view fileName);

} // namespace orbitest
