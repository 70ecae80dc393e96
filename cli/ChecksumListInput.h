#pragma once

#include <functional>
#include <string>

namespace orbitest::cli {

// What reading verify's --manifest, given as a native path, came to.
struct ListInput {
    enum class Outcome {
        Read, // text holds the whole list
        NotThere, // no such file, or a directory: a usage error
        Unreadable, // it is there but could not be read whole (error says why)
        Stopped, // stop ended the wait for the list's bytes
    };
    Outcome outcome = Outcome::Read;
    std::string text;
    std::string error; // for all but Read
};

// Reads the checksum list the user named with a native path: a file of the user's own, opened
// with the user's rights and links as any program would (a disc's own list is read through the
// drive instead, under the rule for links on a disc). /dev/stdin, /dev/fd/N and /proc/self/fd/N
// read that descriptor as it is. A pipe, FIFO or terminal is read to its end, waiting for its
// writer, and stop is asked about ten times a second while nothing comes; a list larger than
// MaxChecksumListBytes is refused without reading more of it. name is how errors name the list.
[[nodiscard]] ListInput readNamedChecksumList(
    const std::string& path, const std::string& name, const std::function<bool()>& stop);

} // namespace orbitest::cli
