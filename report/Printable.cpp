/*
 * Walks a text one UTF-8 character at a time and replaces what could upset a terminal or a line.
 * Both public functions rely on appendPrintable, which also tells them how far to advance.
 * printableLines handles line breaks before calling it.
 */
#include "Printable.h"

#include "engine/Utf8.h"

namespace orbitest {

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

// Appends the printable form of the character or byte at text[at]; returns the bytes it took.
std::size_t appendPrintable(std::string& out, std::string_view text, std::size_t at)
{
    const std::size_t length = utf8SequenceLength(text, at);
    // An invalid byte is stepped over alone, so the next byte gets its own try and the loops move
    // on.
    if (length == 0) {
        out += Replacement;
        return 1;
    }
    if (isControlCharacter(text, at, length))
        out += Replacement;
    else
        out.append(text.substr(at, length));
    return length;
}

} // namespace

std::string printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        i += appendPrintable(out, text, i);
    return out;
}

std::string printableLines(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // Tested first, because appendPrintable would replace the LF as a control character. A CR
        // without an LF after it goes there and is replaced.
        if (text.substr(i, 2) == "\r\n" || text[i] == '\n') {
            out += '\n';
            i += text[i] == '\r' ? 2U : 1U;
            continue;
        }
        i += appendPrintable(out, text, i);
    }
    return out;
}

} // namespace orbitest
