/*
 * Measures the sequence first, so the control check sees only a complete, valid character.
 */
#include "PrintableText.h"

#include "Utf8.h"

namespace orbitest {

std::size_t printableCharacterLength(std::string_view text, std::size_t at)
{
    const std::size_t length = utf8SequenceLength(text, at);
    return length != 0 && !isControlCharacter(text, at, length) ? length : 0;
}

} // namespace orbitest
