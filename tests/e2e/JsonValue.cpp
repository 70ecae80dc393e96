/*
 * Turns one JSON text into a tree of JsonValue objects and gives checked access to it.
 * JsonValue::parse hands the text to a JsonParser, whose parseValue calls itself for the members
 * of objects and arrays while a single position moves forward through the text. The parser fills
 * in the type and the matching member of each value, and the accessors compare that type before
 * they return anything. Bad text, a wrong type and a missing key all end in a std::runtime_error.
 * Numbers are read as whole numbers only.
 */
#include "JsonValue.h"

#include <charconv>
#include <stdexcept>

namespace orbitest::e2e {

// Good for one document, as the position is never set back. It holds only a view, so the text must
// stay alive while it parses.
class JsonParser {
public:
    explicit JsonParser(std::string_view text)
        : m_text(text)
    {
    }

    // Blanks may follow the value but nothing else: "1 2" fails at offset 2.
    JsonValue document()
    {
        JsonValue value = parseValue();
        skipBlanks();
        if (m_at != m_text.size())
            fail("text after the value");
        return value;
    }

private:
    // The offset is where the parser stands, which can be past the culprit: for the text "\q" in
    // its quotes it is 3, just after the q.
    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::runtime_error("not JSON at offset " + std::to_string(m_at) + ": " + what);
    }

    void skipBlanks()
    {
        while (m_at < m_text.size()
            && (m_text[m_at] == ' ' || m_text[m_at] == '\n' || m_text[m_at] == '\r' || m_text[m_at] == '\t'))
            ++m_at;
    }

    // Moves forward only on a match, so alternatives can be tried one after the other. At the end
    // of the text substr gives an empty view and the match fails.
    bool take(std::string_view word)
    {
        if (m_text.substr(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }

    // Skips blanks in front of the value and stops right after it; blanks that follow are left to
    // the caller.
    JsonValue parseValue()
    {
        skipBlanks();
        if (m_at >= m_text.size())
            fail("value missing");
        JsonValue value;
        const char c = m_text[m_at];
        if (c == '{') {
            value.m_type = JsonValue::Type::Object;
            ++m_at;
            skipBlanks();
            // The empty object is handled here because the loop insists on a key. For the same
            // reason a comma before the closing brace is an error.
            if (take("}"))
                return value;
            do {
                skipBlanks();
                std::string key = parseString();
                skipBlanks();
                if (!take(":"))
                    fail("':' missing");
                // The right side is evaluated first, so the key is moved only after its value was
                // parsed. If a key occurs twice, the last value stays.
                value.m_object[std::move(key)] = parseValue();
                skipBlanks();
            } while (take(","));
            if (!take("}"))
                fail("'}' missing");
        } else if (c == '[') {
            value.m_type = JsonValue::Type::Array;
            ++m_at;
            skipBlanks();
            if (take("]"))
                return value;
            do {
                value.m_array.push_back(parseValue());
                skipBlanks();
            } while (take(","));
            if (!take("]"))
                fail("']' missing");
        } else if (c == '"') {
            value.m_type = JsonValue::Type::String;
            value.m_string = parseString();
        } else if (take("true")) {
            value.m_type = JsonValue::Type::Bool;
            value.m_bool = true;
        } else if (take("false")) {
            value.m_type = JsonValue::Type::Bool;
        } else if (take("null")) {
            value.m_type = JsonValue::Type::Null;
        } else {
            value.m_type = JsonValue::Type::Integer;
            const char* begin = m_text.data() + m_at;
            // The end is passed along because a view has no terminator. A number too large for the
            // member is an error. "1.5" is read as 1, and the caller then fails on the ".5" left
            // over.
            const auto [end, error] = std::from_chars(begin, m_text.data() + m_text.size(), value.m_integer);
            if (error != std::errc {} || end == begin)
                fail("not a value (only whole numbers are read)");
            m_at += static_cast<std::size_t>(end - begin);
        }
        return value;
    }

    // Splits the code into groups of six bits behind a lead byte that tells the length: 0x20AC
    // becomes E2 82 AC.
    void appendUtf8(std::string& out, unsigned code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    unsigned hex4()
    {
        if (m_at + 4 > m_text.size())
            fail("bad \\u escape");
        unsigned code = 0;
        const auto [end, error] = std::from_chars(m_text.data() + m_at, m_text.data() + m_at + 4, code, 16);
        // from_chars stops quietly at the first character that is not a hex digit, so "00g1" would
        // pass as 0 without the check of the end.
        if (error != std::errc {} || end != m_text.data() + m_at + 4)
            fail("bad \\u escape");
        m_at += 4;
        return code;
    }

    // Expects the opening quote at the position and stops after the closing one. Bytes outside
    // escapes are copied as they are, so UTF-8 in the text passes through.
    std::string parseString()
    {
        if (!take("\""))
            fail("'\"' missing");
        std::string out;
        while (true) {
            if (m_at >= m_text.size())
                fail("string not closed");
            const char c = m_text[m_at++];
            if (c == '"')
                return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_at >= m_text.size())
                fail("escape not finished");
            const char e = m_text[m_at++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned code = hex4();
                if (code >= 0xD800 && code < 0xDC00 && take("\\u")) {
                    const unsigned low = hex4();
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, code);
                break;
            }
            default:
                fail("unknown escape");
            }
        }
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

// The result holds copies of all strings, so the text may go away afterwards.
JsonValue JsonValue::parse(std::string_view text)
{
    return JsonParser(text).document();
}

namespace {
[[noreturn]] void wrongType(const char* wanted)
{
    throw std::runtime_error(std::string("JSON value is not ") + wanted);
}
} // namespace

// Looks up with find, so a missing key throws and is never added. The reference belongs to this
// value and lasts no longer than it does.
const JsonValue& JsonValue::operator[](const std::string& key) const
{
    if (m_type != Type::Object)
        wrongType("an object");
    const auto it = m_object.find(key);
    if (it == m_object.end())
        throw std::runtime_error("JSON object has no \"" + key + "\"");
    return it->second;
}

const std::string& JsonValue::string() const
{
    if (m_type != Type::String)
        wrongType("a string");
    return m_string;
}

std::int64_t JsonValue::integer() const
{
    if (m_type != Type::Integer)
        wrongType("a whole number");
    return m_integer;
}

bool JsonValue::boolean() const
{
    if (m_type != Type::Bool)
        wrongType("true or false");
    return m_bool;
}

const std::vector<JsonValue>& JsonValue::array() const
{
    if (m_type != Type::Array)
        wrongType("an array");
    return m_array;
}

// Throws if this is not an array or as soon as one element is not a string; an empty array gives
// an empty vector.
std::vector<std::string> JsonValue::strings() const
{
    std::vector<std::string> result;
    for (const JsonValue& value : array())
        result.push_back(value.string());
    return result;
}

} // namespace orbitest::e2e
