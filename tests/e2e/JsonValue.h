#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orbitest::e2e {

// A parsed JSON value, enough to read orbitest-cli's report: objects, arrays, strings,
// integers, booleans and null.
class JsonValue {
public:
    enum class Type { Null, Bool, Integer, String, Array, Object };

    // Parses one JSON text (surrounding blanks allowed). Throws std::runtime_error saying where
    // the text is not JSON.
    static JsonValue parse(std::string_view text);

    [[nodiscard]] Type type() const { return m_type; }
    // Each accessor throws std::runtime_error when the value has another type, or the key
    // is missing, so a test sees a clear failure instead of a default.
    [[nodiscard]] const JsonValue& operator[](const std::string& key) const;
    [[nodiscard]] bool contains(const std::string& key) const { return m_object.contains(key); }
    [[nodiscard]] const std::string& string() const;
    [[nodiscard]] std::int64_t integer() const;
    [[nodiscard]] bool boolean() const;
    [[nodiscard]] const std::vector<JsonValue>& array() const;
    // An array of strings as strings.
    [[nodiscard]] std::vector<std::string> strings() const;

private:
    friend class JsonParser;
    Type m_type = Type::Null;
    bool m_bool = false;
    std::int64_t m_integer = 0;
    std::string m_string;
    std::vector<JsonValue> m_array;
    std::map<std::string, JsonValue> m_object;
};

} // namespace orbitest::e2e
