#pragma once

#include "commands/surface/VolumeLayout.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orbitest {

// How much of an answer is believed: past any of these the answer is refused whole.
struct AnswerLimits {
    std::size_t lineBytes = 64 * 1024;
    std::size_t nameBytes = 4096; // one name, decoded
    std::size_t entries = 8'000'000;
    std::size_t areas = 32'000'000;
    int depth = 1024;
    std::size_t warnings = 100; // kept; more are counted
};

// Reads the answer of the disc layout helper (platform/disclayout/LayoutStream.h) as untrusted
// input, fed in pieces as they arrive: every extent is clipped to the medium (one that begins past
// its end is dropped), every name and text made printable (a byte that is not UTF-8, a control
// character, C1 included, a '/' and a NUL become U+FFFD; a '\' becomes U+F05C as in every
// listing), entries named in the Windows form below root, each once, and what it may hold
// bounded (AnswerLimits). A line that does not parse, a name too long, a parent that is not
// there or too much of anything refuses the answer.
class LayoutAnswerParser {
public:
    LayoutAnswerParser(std::string root, std::int64_t sectors, AnswerLimits limits = {});

    // Takes the next bytes of the answer; false once the answer is refused (error() says why).
    bool feed(std::string_view bytes);

    // The layout, once the answer has ended; found false (and why) when it never named a file
    // system, with the warnings it gave.
    [[nodiscard]] LayoutReading finish();

    [[nodiscard]] bool ended() const { return m_ended; }
    [[nodiscard]] const std::string& error() const { return m_error; }

private:
    bool line(std::string_view text);
    bool refuse(std::string why);
    bool entry(const std::vector<std::string_view>& fields);
    bool area(const std::vector<std::string_view>& fields, HitKind kind);
    bool owned(const std::vector<std::string_view>& fields);
    bool add(std::int64_t start, std::int64_t count, HitKind kind, std::string name, const std::string& detail);

    std::string m_root;
    std::int64_t m_sectors;
    AnswerLimits m_limits;
    std::string m_pending;
    bool m_headingSeen = false;
    bool m_ended = false;
    std::string m_error;
    std::string m_fileSystem;
    VolumeLayout m_layout;
    std::unordered_map<std::string, std::size_t> m_named; // entry -> its place in m_layout.entries
    std::vector<std::string> m_directories; // the current directory of each depth
    std::vector<std::uint32_t> m_entryLines; // of each entry line, its entry in m_layout.entries
    std::string m_entry; // the last entry
    bool m_entryIsDirectory = false;
    std::size_t m_warningsLeftOut = 0;
};

// text made printable as the parser makes every name: invalid UTF-8, control characters (C0,
// DEL, C1), '/' and NUL replaced by U+FFFD.
[[nodiscard]] std::string printableText(std::string_view text);

} // namespace orbitest
