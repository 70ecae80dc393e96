#include "Json.h"

#include "engine/Utf8.h"

#include <cstdint>

namespace orbitest {

namespace {

constexpr char Replacement[] = "\xEF\xBF\xBD";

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
        if (utf8SequenceLength(probe, 0) > length && (static_cast<std::uint8_t>(text[i + length - 1]) & 0xC0) == 0x80)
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
        const std::size_t valid = utf8SequenceLength(text, i);
        if (valid == 0) {
            out += Replacement;
            i += invalidLength(text, i);
            continue;
        }
        // C1 controls (U+0080 to U+009F, C2 80 to C2 9F) are escaped as C0 controls are: a
        // terminal may act on them.
        if (valid == 2 && static_cast<unsigned char>(text[i]) == 0xC2
            && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            static constexpr char hex[] = "0123456789abcdef";
            const auto point = static_cast<unsigned char>(text[i + 1]);
            out += "\\u00";
            out += hex[point >> 4];
            out += hex[point & 0xF];
            i += 2;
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
