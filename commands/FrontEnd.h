#pragma once

#include <cstdint>
#include <string>

namespace orbitest {

// What the system says a drive holds now: the facts the info command shows. Empty texts and -1
// where a fact is not known.
struct DriveFacts {
    std::string mountPoint = {}; // the drive's root; empty when it is not ready (no disc, not mounted)
    // The type of the file system mounted at the root: "iso9660", "udf", "ext4"; empty when the
    // root is a folder inside another file system (a mapped folder), not a mount.
    std::string fileSystem = {};
    std::string label = {}; // the volume label
    std::int64_t usedBytes = -1; // the bytes its file system uses; -1 for a folder inside a larger one
    std::string device = {}; // the device mounted there: "/dev/sr0"; empty for a mapped folder
    std::string medium = {}; // what a surface scan of the drive reads: "/dev/sr0"; empty when nothing
    std::string mediumError = {}; // why nothing, when medium is empty
    std::int64_t mediumBytes = -1; // the medium's size, when the system says it without opening it
};

// What a command may ask of the front end it runs under, beyond the request it was given; the
// window and orbitest-cli each implement it once. Called on the worker thread: an implementation
// reads only what does not change while a command runs (the drive table, the system's files).
class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // What drive (an upper-case letter of the drive table) holds now.
    [[nodiscard]] virtual DriveFacts driveFacts(char drive) = 0;
};

} // namespace orbitest
