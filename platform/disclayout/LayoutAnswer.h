#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace orbitest::disclayout {

// Writes the helper's answer in the format of LayoutStream.h, handing it to sink in pieces of
// about 64 KiB as it grows (and the rest at end()).
class LayoutAnswer {
public:
    explicit LayoutAnswer(std::function<void(std::string_view)> sink);

    void fileSystem(std::string_view text);
    // Returns the entry's index, for owned().
    std::int64_t entry(bool directory, int depth, std::string_view name);
    void extent(std::int64_t start, std::int64_t count, std::string_view detail);
    void owned(std::int64_t entry, std::int64_t start, std::int64_t count, std::string_view detail);
    void structure(std::int64_t start, std::int64_t count, std::string_view name, std::string_view detail = {});
    void unknown(std::int64_t start, std::int64_t count, std::string_view why);
    void warning(std::string_view text);
    void incomplete();
    // The last line; everything written is handed to the sink.
    void end();

    // Whether sector lies in an extent or structure written so far.
    [[nodiscard]] bool named(std::int64_t sector) const;

private:
    void line(const std::string& text);
    void note(std::int64_t start, std::int64_t count);

    std::int64_t m_entries = 0;
    std::map<std::int64_t, std::int64_t> m_named; // start -> end of what was written, merged

    std::function<void(std::string_view)> m_sink;
    std::string m_pending;
};

} // namespace orbitest::disclayout
