#pragma once

#include "checksums/BagIt.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace orbitest {

// What verify found of a BagIt bag, beside the usual lists: what bagit-python's validator would
// say of it, and why.
struct BagVerdict {
    std::string root; // the bag's folder (Windows form, ending with '\')
    std::string version; // bagit.txt's BagIt-Version
    std::vector<std::string> manifests; // the payload manifests checked, by file name
    std::vector<std::string> tagManifests; // the tag manifests checked
    std::optional<PayloadOxum> oxum; // bag-info.txt's Payload-Oxum, where it has one
    PayloadOxum payload; // the payload's files as the disc holds them, and their bytes
    bool oxumChecked = false; // every payload file was measured, so the Payload-Oxum was compared
    // Every file the manifests name is on the disc and every payload file is in a manifest.
    bool complete = false;
    // Complete, every checksum as listed, nothing wrong with the bag's own files, and every file
    // read: what bagit-python's --validate would accept.
    bool valid = false;
    long long unlisted = 0; // payload files no manifest names
    std::vector<std::string> notFetched; // entries fetch.txt names that the disc does not hold
    std::vector<std::string> problems; // the first KeptBagProblems of the bag's own faults, in words
    std::size_t problemCount = 0;
};

} // namespace orbitest
