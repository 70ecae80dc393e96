#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace orbitest {

// The checksums a list can hold, named as coreutils and the BSD tag form name them.
enum class HashAlgorithm { Md5, Sha1, Sha256, Sha512 };

// Hex digits of a digest: 32, 40, 64, 128.
[[nodiscard]] std::size_t hexLength(HashAlgorithm algorithm);
// The BSD tag: "MD5", "SHA1", "SHA256", "SHA512".
[[nodiscard]] std::string_view tagName(HashAlgorithm algorithm);
// The lower-case name the command line takes: "md5", "sha1", "sha256", "sha512".
[[nodiscard]] std::string_view optionName(HashAlgorithm algorithm);

// The algorithm a BSD tag names, exactly as tagName writes it; nullopt for any other text.
[[nodiscard]] std::optional<HashAlgorithm> algorithmOfTag(std::string_view tag);
// The algorithm whose digests have this many hex digits; nullopt for any other length.
[[nodiscard]] std::optional<HashAlgorithm> algorithmOfHexLength(std::size_t length);
// The algorithm of an option value as optionName writes it; nullopt for any other text.
[[nodiscard]] std::optional<HashAlgorithm> algorithmNamed(std::string_view name);

} // namespace orbitest
