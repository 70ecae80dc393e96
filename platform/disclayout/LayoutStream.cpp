/*
 * Text fields are packed into space-free ASCII and unpacked again, so that any bytes fit in a line
 * of records. Both directions work on bytes, without regard to the text's character set, and
 * decoding gives back exactly what was encoded.
 */
#include "LayoutStream.h"

namespace orbitest::disclayout {

namespace {

constexpr char Hex[] = "0123456789ABCDEF";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string encodeField(std::string_view text)
{
    std::string field = "=";
    field.reserve(text.size() + 1);
    for (const char c : text) {
        // A plain char may be negative, which would break the comparisons and the index into Hex.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '%') {
            field += '%';
            field += Hex[byte >> 4];
            field += Hex[byte & 15];
        } else {
            field += c;
        }
    }
    return field;
}

bool decodeField(std::string_view field, std::string& bytes)
{
    // After a failure, bytes may hold the part decoded so far.
    bytes.clear();
    if (field.empty() || field.front() != '=')
        return false;
    for (std::size_t i = 1; i < field.size(); ++i) {
        if (field[i] != '%') {
            bytes += field[i];
            continue;
        }
        // An escape needs two digits after its '%': "=%4" is refused, "=%41" gives "A".
        if (i + 2 >= field.size())
            return false;
        const int high = hexValue(field[i + 1]);
        const int low = hexValue(field[i + 2]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

} // namespace orbitest::disclayout
