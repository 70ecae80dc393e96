#pragma once

#include "ChecksumList.h"

#include "engine/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbitest {

// BagIt bags (RFC 8493): a folder with a declaration (bagit.txt), the payload below data/, a
// manifest of the payload's checksums for each algorithm (manifest-ALG.txt), optional tag
// manifests (tagmanifest-ALG.txt) of the other files, bag-info.txt with the payload's size
// (Payload-Oxum) and fetch.txt naming files to be fetched. The bag is read as bagit-python's
// reference validator reads it; nothing named in fetch.txt is ever fetched.

// A bag's Payload-Oxum: "OCTETS.FILES".
struct PayloadOxum {
    std::int64_t bytes = 0;
    std::int64_t files = 0;
};

// Something that makes a bag not valid, as it stands in the bag's own files: a tag missing, a
// version this program does not know, a line that is no manifest line, a path that would leave
// the bag.
struct BagProblem {
    std::string file; // the bag's file it lies in, relative to the bag ("bag-info.txt")
    std::string text; // what is wrong, in words
};

// Of a bag's problems, this many are kept; the rest are counted only.
inline constexpr std::size_t KeptBagProblems = 100;

// A bag as its tag files describe it. Names are relative to the bag's folder, '/' between parts,
// as the manifests write them once decoded: "data/a.txt", "bag-info.txt".
struct Bag {
    std::string root; // the bag's folder: an entry ending with '\'
    std::string version; // bagit.txt's BagIt-Version
    std::string encoding; // bagit.txt's Tag-File-Character-Encoding
    std::string infoFile = "bag-info.txt"; // the bag's information file: package-info.txt before 0.96
    std::vector<std::string> manifests; // the payload manifests read, by file name
    std::vector<std::string> tagManifests; // the tag manifests read, by file name
    std::optional<PayloadOxum> oxum; // bag-info.txt's, where it has a well-formed one
    std::vector<std::string> toBeFetched; // the names fetch.txt gives, in its order
    std::vector<BagProblem> problems; // the first KeptBagProblems
    std::size_t problemCount = 0;
    // Every manifest's lines: one entry a file and algorithm, tag files and payload alike.
    ChecksumList list;

    void addProblem(std::string file, std::string text);
};

// The payload's folder, relative to the bag: "data/".
inline constexpr std::string_view BagPayloadFolder = "data/";

// A tag file's tags, in their order (a value folded over lines joined), and the numbers of the
// lines that are neither a tag nor the continuation of one.
struct TagFile {
    std::vector<std::pair<std::string, std::string>> tags;
    std::vector<std::size_t> badLines;
    // The first value of the tag name; nullopt when there is none.
    [[nodiscard]] std::optional<std::string> value(std::string_view name) const;
};
[[nodiscard]] TagFile parseTagFile(std::string_view text);

// A path as a manifest or fetch.txt writes it, decoded: %0D, %0A and %25 (in either case) stand
// for a carriage return, a line feed and '%'; any other '%' stands for itself.
[[nodiscard]] std::string decodeBagPath(std::string_view path);

// Reads the lines of a manifest (fileName, of the algorithm's checksums) into bag.list, each
// "CHECKSUM NAME" (blanks between, a '*' before the name allowed, '#' comments): a line that is no
// such line is one of the list's unparsable ones, a name that would leave the bag (absolute,
// "~", ".." above it) or that the manifest gives twice is a problem of the bag.
void readManifest(std::string_view text, HashAlgorithm algorithm, const std::string& fileName, Bag& bag);

// Reads the bag whose declaration is the entry declaration (".../bagit.txt") through fs: its
// declaration, bag-info.txt, every manifest and tag manifest, fetch.txt. Whatever cannot be read
// or is not as the RFC wants it is a problem of the bag; nothing of it stops the reading.
[[nodiscard]] Bag readBag(FileSystem& fs, const std::string& declaration);

// A bag's manifests are named by algorithm as bagit-python names them: "manifest-sha256.txt".
// The algorithm of such a name ("manifest-" or "tagmanifest-", then "md5", "sha1", "sha256",
// "sha512" or "blake2b", then ".txt"); nullopt for another algorithm or another name.
[[nodiscard]] std::optional<HashAlgorithm> algorithmOfManifest(std::string_view fileName, std::string_view kind);

// The name bagit-python gives the algorithm in a manifest's name: "md5", ..., "blake2b".
[[nodiscard]] std::string_view bagAlgorithmName(HashAlgorithm algorithm);

} // namespace orbitest
