/*
 * Judges one character at a time: the lead byte sets the length and the range allowed for the
 * second byte, which is where overlong forms and surrogates are ruled out.
 */
#include "Utf8.h"

#include <cstdint>

namespace orbitest {

std::size_t utf8SequenceLength(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    // Read without a bounds check, so at must be below text.size(); the later bytes go through
    // inRange, which turns a cut-off character into 0.
    const std::uint8_t b0 = byte(at);
    const auto inRange = [&](std::size_t k, std::uint8_t lo, std::uint8_t hi) {
        return k < text.size() && byte(k) >= lo && byte(k) <= hi;
    };
    if (b0 < 0x80)
        return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return inRange(at + 1, 0x80, 0xBF) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        // After E0 a second byte below A0 would be overlong; after ED one above 9F would be a
        // surrogate.
        const std::uint8_t lo = b0 == 0xE0 ? 0xA0 : 0x80;
        const std::uint8_t hi = b0 == 0xED ? 0x9F : 0xBF;
        return inRange(at + 1, lo, hi) && inRange(at + 2, 0x80, 0xBF) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F would exceed
        // U+10FFFF.
        const std::uint8_t lo = b0 == 0xF0 ? 0x90 : 0x80;
        const std::uint8_t hi = b0 == 0xF4 ? 0x8F : 0xBF;
        return inRange(at + 1, lo, hi) && inRange(at + 2, 0x80, 0xBF) && inRange(at + 3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

bool isControlCharacter(std::string_view text, std::size_t at, std::size_t length)
{
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    if (length == 1)
        return byte(at) < 32 || byte(at) == 127;
    // U+0080 to U+009F are C2 80 to C2 9F.
    return length == 2 && byte(at) == 0xC2 && byte(at + 1) <= 0x9F;
}

} // namespace orbitest
