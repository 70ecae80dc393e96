#include "Printable.h"

namespace orbitest {

namespace {

bool isControl(char c)
{
    return static_cast<unsigned char>(c) < 32 || c == 127;
}

} // namespace

std::string printable(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (isControl(c))
            c = '?';
    return out;
}

std::string printableLines(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += (c == '\n' || !isControl(c)) ? c : '?';
    }
    return out;
}

} // namespace orbitest
