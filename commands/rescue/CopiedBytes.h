#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orbitest {

// Whoever wants to see the bytes a rescue puts into its copies (a bag's manifest made as the
// copies are, say). Called on the rescue's thread, for each copy in turn: copyStarted, then every
// write into it in the order made (by position: a damaged file's sectors come as they are read,
// not in order, and a copy taken up from an earlier run holds bytes that are not written again).
class CopiedBytes {
public:
    virtual ~CopiedBytes() = default;
    // The copy of entry (Windows form, on the drive) at relative (Windows form, in the target
    // folder), size bytes, is written from now on.
    virtual void copyStarted(const std::string& entry, const std::string& relative, std::int64_t size) = 0;
    // length bytes of data are in the copy at pos now.
    virtual void written(std::int64_t pos, const char* data, std::size_t length) = 0;
};

} // namespace orbitest
