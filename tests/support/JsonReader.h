/*
 * Turns a JSON text into a tree of values that a test then queries with checked accessors. A
 * recursive-descent parser walks the text once with a single read position, fills the private
 * fields of each value and hands the finished tree out by value. The type tag decides which of a
 * value's fields carry meaning, and the accessors test it before they touch them. Parsing errors
 * and type mismatches surface as exceptions, so callers need no error code. The tree owns copies
 * of its strings and does not depend on the input text once parsing is done.
 */
#pragma once

// A JSON text read into values, for tests that check a report by its keys and values rather than
// by its bytes. Standard library only, so Qt-free tests use it too. Every accessor throws
// std::runtime_error when the value is of another type than asked for, or a key or index is not
// there, so a missing or mistyped field fails the test instead of reading as empty.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbitest::test {

// One node of the parsed tree, holding its children by value, so copying a node copies everything
// below it. The accessors are const and the fields are filled by the parser alone. References
// returned by the accessors point into the node and last only as long as it does: keep the root in
// a variable before holding on to a member or an item.
class JsonValue {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    [[nodiscard]] Type type() const { return m_type; }
    [[nodiscard]] bool isNull() const { return m_type == Type::Null; }
    [[nodiscard]] bool isString() const { return m_type == Type::String; }

    // The member key of an object.
    [[nodiscard]] const JsonValue& operator[](std::string_view key) const
    {
        expect(Type::Object, "an object");
        // A linear search in document order; if a key stands twice, the first one is returned.
        for (const auto& [name, value] : m_members)
            if (name == key)
                return value;
        throw std::runtime_error("no key \"" + std::string(key) + "\"");
    }
    // Item index of an array.
    [[nodiscard]] const JsonValue& operator[](std::size_t index) const
    {
        expect(Type::Array, "an array");
        if (index >= m_items.size())
            throw std::runtime_error("no item " + std::to_string(index));
        return m_items[index];
    }
    // Lets a test ask about an optional key without an exception. A key whose value is null counts
    // as present, and asking a value that is not an object still throws.
    [[nodiscard]] bool has(std::string_view key) const
    {
        expect(Type::Object, "an object");
        for (const auto& member : m_members)
            if (member.first == key)
                return true;
        return false;
    }
    // An object's keys in the order they stand.
    [[nodiscard]] std::vector<std::string> keys() const
    {
        expect(Type::Object, "an object");
        std::vector<std::string> names;
        for (const auto& member : m_members)
            names.push_back(member.first);
        return names;
    }
    [[nodiscard]] const std::vector<JsonValue>& items() const
    {
        expect(Type::Array, "an array");
        return m_items;
    }
    [[nodiscard]] std::size_t size() const { return items().size(); }

    // A string, in UTF-8.
    [[nodiscard]] const std::string& text() const
    {
        expect(Type::String, "a string");
        return m_text;
    }
    // An array of strings.
    [[nodiscard]] std::vector<std::string> strings() const
    {
        std::vector<std::string> result;
        // items() rejects anything but an array and text() any item that is not a string, so one
        // mistyped item fails the whole call. An empty array gives an empty vector.
        for (const JsonValue& item : items())
            result.push_back(item.text());
        return result;
    }
    // A whole number.
    [[nodiscard]] std::int64_t integer() const
    {
        expect(Type::Number, "a number");
        std::size_t used = 0;
        const long long value = std::stoll(m_text, &used);
        // std::stoll stops at the first character it cannot use, so the count of used characters
        // shows whether the literal was whole: for "1.5" it reads 1 and uses one of three
        // characters, which throws here. "1e3" is refused the same way. A value beyond the range
        // of long long makes std::stoll itself throw std::out_of_range.
        if (used != m_text.size())
            throw std::runtime_error("not a whole number: " + m_text);
        return value;
    }
    [[nodiscard]] double number() const
    {
        expect(Type::Number, "a number");
        return std::stod(m_text);
    }
    // A number as it was written.
    [[nodiscard]] const std::string& literal() const
    {
        expect(Type::Number, "a number");
        return m_text;
    }
    [[nodiscard]] bool boolean() const
    {
        expect(Type::Bool, "true or false");
        return m_bool;
    }

    // The same value: objects with the same keys holding the same values, in whatever order the
    // keys stand; numbers as they are written ("1.500" is not "1.5").
    friend bool operator==(const JsonValue& a, const JsonValue& b)
    {
        if (a.m_type != b.m_type)
            return false;
        switch (a.m_type) {
        case Type::Null:
            return true;
        case Type::Bool:
            return a.m_bool == b.m_bool;
        case Type::Number:
        case Type::String:
            return a.m_text == b.m_text;
        case Type::Array:
            return a.m_items == b.m_items;
        case Type::Object:
            // With the counts equal, finding each key of a in b is enough, and the order of the
            // keys plays no part. has() comes first because operator[] would throw on a key b
            // lacks, where a comparison has to answer false.
            if (a.m_members.size() != b.m_members.size())
                return false;
            for (const auto& [name, value] : a.m_members)
                if (!b.has(name) || !(b[name] == value))
                    return false;
            return true;
        }
        return false;
    }

    // Compact JSON again, for failure messages.
    friend void PrintTo(const JsonValue& value, std::ostream* out)
    {
        switch (value.m_type) {
        case Type::Null:
            *out << "null";
            break;
        case Type::Bool:
            *out << (value.m_bool ? "true" : "false");
            break;
        case Type::Number:
            *out << value.m_text;
            break;
        case Type::String:
            printString(value.m_text, out);
            break;
        case Type::Array:
            *out << '[';
            for (std::size_t i = 0; i < value.m_items.size(); ++i) {
                *out << (i == 0 ? "" : ",");
                PrintTo(value.m_items[i], out);
            }
            *out << ']';
            break;
        case Type::Object:
            *out << '{';
            for (std::size_t i = 0; i < value.m_members.size(); ++i) {
                *out << (i == 0 ? "" : ",");
                printString(value.m_members[i].first, out);
                *out << ':';
                PrintTo(value.m_members[i].second, out);
            }
            *out << '}';
            break;
        }
    }

private:
    // The parser writes the fields directly, which keeps setters out of the interface the tests
    // see.
    friend class JsonParser;

    static void printString(const std::string& text, std::ostream* out)
    {
        *out << '"';
        for (const char c : text) {
            if (c == '"' || c == '\\')
                *out << '\\' << c;
            else if (c == '\n')
                *out << "\\n";
            else if (c == '\r')
                *out << "\\r";
            else
                *out << c;
        }
        *out << '"';
    }

    // The guard each typed accessor runs first; what completes the message, as in "not an array".
    void expect(Type type, const char* what) const
    {
        if (m_type != type)
            throw std::runtime_error(std::string("not ") + what);
    }

    // A new value is null, which is why the parser can return one untouched for the word null.
    Type m_type = Type::Null;
    bool m_bool = false;
    std::string m_text; // a string's UTF-8, a number's literal
    // std::vector may be declared with a type that is still incomplete, which lets a value contain
    // values without pointers.
    std::vector<JsonValue> m_items;
    // Pairs in a vector rather than a map, so keys() and PrintTo keep the order of the text.
    std::vector<std::pair<std::string, JsonValue>> m_members;
};

// Reads one text from front to back. It holds only a view, so the text must outlive the parser.
// m_at is the next unread byte and never passes the end; the functions below share it, and each
// leaves it just behind what it consumed.
class JsonParser {
public:
    explicit JsonParser(std::string_view text)
        : m_text(text)
    {
    }

    // The one value text holds, with nothing but white space after it.
    JsonValue document()
    {
        JsonValue value = parseValue();
        // White space at the end is allowed, anything else is not: "1 2" stops with m_at at 2 and
        // fails there.
        skipSpace();
        if (m_at != m_text.size())
            fail("text after the value");
        return value;
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::runtime_error("not JSON at offset " + std::to_string(m_at) + ": " + what);
    }
    void skipSpace()
    {
        while (m_at < m_text.size()
            && (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n' || m_text[m_at] == '\r'))
            ++m_at;
    }
    // The next significant character, not consumed. It skips white space first, so it must not be
    // used inside a string, where spaces are content.
    char peek()
    {
        skipSpace();
        if (m_at >= m_text.size())
            fail("unexpected end");
        return m_text[m_at];
    }
    void take(char wanted)
    {
        if (peek() != wanted)
            fail(std::string("expected '") + wanted + "'");
        ++m_at;
    }
    bool takeWord(std::string_view word)
    {
        // substr shortens itself near the end of the text, so a word cut off there simply does not
        // match. On a mismatch m_at stays put, which lets the caller try another word.
        if (m_text.substr(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }

    // Chooses by the first significant character and calls itself for members and items, so the
    // call stack grows with the nesting of the text.
    JsonValue parseValue()
    {
        JsonValue value;
        const char first = peek();
        if (first == '{') {
            value.m_type = JsonValue::Type::Object;
            ++m_at;
            // The empty object is settled before the loop, because the loop demands a key on each
            // round. That also refuses a trailing comma: after the comma in {"a":1,} the next
            // character is '}' and not a quote.
            if (peek() == '}') {
                ++m_at;
                return value;
            }
            for (;;) {
                if (peek() != '"')
                    fail("expected a key");
                std::string key = parseString();
                take(':');
                value.m_members.emplace_back(std::move(key), parseValue());
                if (peek() == ',') {
                    ++m_at;
                    continue;
                }
                take('}');
                return value;
            }
        }
        if (first == '[') {
            value.m_type = JsonValue::Type::Array;
            ++m_at;
            if (peek() == ']') {
                ++m_at;
                return value;
            }
            for (;;) {
                // Unlike a key, an item can start in many ways, so the check is left to
                // parseValue: in [1,] it meets ']' and fails with "unexpected character".
                value.m_items.push_back(parseValue());
                if (peek() == ',') {
                    ++m_at;
                    continue;
                }
                take(']');
                return value;
            }
        }
        if (first == '"') {
            value.m_type = JsonValue::Type::String;
            value.m_text = parseString();
            return value;
        }
        if (takeWord("null"))
            return value;
        const bool isTrue = takeWord("true");
        // "false" is tried only when "true" did not match, so isTrue is already the right value in
        // both cases.
        if (isTrue || takeWord("false")) {
            value.m_type = JsonValue::Type::Bool;
            value.m_bool = isTrue;
            return value;
        }
        const std::size_t start = m_at;
        while (m_at < m_text.size() && std::string_view("+-0123456789.eE").find(m_text[m_at]) != std::string_view::npos)
            ++m_at;
        if (m_at == start)
            fail("unexpected character");
        value.m_type = JsonValue::Type::Number;
        // The literal is stored unconverted, so "1.500" keeps its zeros for literal() and for
        // comparison; conversion waits until integer() or number() is called.
        value.m_text = std::string(m_text.substr(start, m_at - start));
        return value;
    }

    unsigned hex4()
    {
        // Checked once for all four digits, so the loop can read without testing the end.
        if (m_at + 4 > m_text.size())
            fail("short \\u escape");
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_at++];
            // Each digit moves the earlier ones up four bits: "00e9" goes 0, 0, 0xE, 0xE9.
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= static_cast<unsigned>(c - 'A' + 10);
            else
                fail("bad \\u escape");
        }
        return code;
    }

    // Appends one code point as one to four bytes, the first byte telling the length and each
    // later one carrying six bits. For 0xE9 the second branch gives 0xC3 0xA9.
    static void appendUtf8(std::string& out, unsigned code)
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

    std::string parseString()
    {
        // take() skips white space before the opening quote; from here on bytes are read directly,
        // so spaces inside the string are kept.
        take('"');
        std::string out;
        for (;;) {
            if (m_at >= m_text.size())
                fail("unterminated string");
            const char c = m_text[m_at++];
            if (c == '"')
                return out;
            // The cast matters where char is signed: bytes of UTF-8 from 0x80 up would be negative
            // there and be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_at >= m_text.size())
                fail("unterminated escape");
            const char escape = m_text[m_at++];
            switch (escape) {
            case '"':
            case '\\':
            case '/':
                out += escape;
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
                if (code >= 0xD800 && code < 0xDC00 && takeWord("\\u")) {
                    const unsigned low = hex4();
                    if (low < 0xDC00 || low >= 0xE000)
                        fail("lone surrogate");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xD800 && code < 0xE000) {
                    // Reached by a high surrogate with no escape after it and by a low one that
                    // comes first; neither is a character of its own.
                    fail("lone surrogate");
                }
                appendUtf8(out, code);
                break;
            }
            default:
                fail("bad escape");
            }
        }
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

// The value text holds; throws std::runtime_error saying where it is not JSON.
inline JsonValue parseJson(std::string_view text)
{
    return JsonParser(text).document();
}

} // namespace orbitest::test
