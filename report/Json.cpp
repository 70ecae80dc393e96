#include "Json.h"

#include <cstdint>

namespace orbitest {

namespace {

constexpr char Replacement[] = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at text[i], or 0 when none starts there. Follows the
// table of well-formed byte sequences of the Unicode standard (no overlongs, no surrogates,
// nothing above U+10FFFF).
std::size_t validSequence(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t b0 = byte(i);
    const auto inRange = [&](std::size_t k, std::uint8_t lo, std::uint8_t hi) {
        return k < text.size() && byte(k) >= lo && byte(k) <= hi;
    };
    if (b0 < 0x80)
        return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return inRange(i + 1, 0x80, 0xBF) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        const std::uint8_t lo = b0 == 0xE0 ? 0xA0 : 0x80;
        const std::uint8_t hi = b0 == 0xED ? 0x9F : 0xBF;
        return inRange(i + 1, lo, hi) && inRange(i + 2, 0x80, 0xBF) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        const std::uint8_t lo = b0 == 0xF0 ? 0x90 : 0x80;
        const std::uint8_t hi = b0 == 0xF4 ? 0x8F : 0xBF;
        return inRange(i + 1, lo, hi) && inRange(i + 2, 0x80, 0xBF) && inRange(i + 3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// How many bytes at text[i] form one maximal invalid subpart: the lead byte plus the
// continuation bytes that were still acceptable before the sequence went wrong.
std::size_t invalidLength(std::string_view text, std::size_t i)
{
    for (std::size_t length = 3; length >= 2; --length) {
        if (i + length > text.size())
            continue;
        // A prefix of a valid sequence, cut short: test by completing it with continuation bytes.
        std::string probe(text.substr(i, length));
        probe.append(4 - length, '\x80');
        if (validSequence(probe, 0) > length && (static_cast<std::uint8_t>(text[i + length - 1]) & 0xC0) == 0x80)
            return length;
    }
    return 1;
}

} // namespace

std::string jsonString(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t valid = validSequence(text, i);
        if (valid == 0) {
            out += Replacement;
            i += invalidLength(text, i);
            continue;
        }
        if (valid > 1) {
            out.append(text.substr(i, valid));
            i += valid;
            continue;
        }
        const char c = text[i++];
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                static constexpr char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[(c >> 4) & 0xF];
                out += hex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

} // namespace orbitest
