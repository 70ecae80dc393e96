#pragma once

// orbitest-cli's JSON report as the tests read it, through QJsonDocument. Each accessor throws
// when the report holds another type than asked for, so a missing or mistyped field fails the
// test instead of reading as empty.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>
#include <string>
#include <vector>

namespace orbitest::test {

// The report: one JSON object. Throws std::runtime_error saying where text is not one.
inline QJsonObject parseReport(const std::string& text)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error(
            "not JSON at offset " + std::to_string(error.offset) + ": " + error.errorString().toStdString());
    if (!document.isObject())
        throw std::runtime_error("the report is not a JSON object");
    return document.object();
}

// A string, in UTF-8.
inline std::string text(const QJsonValue& value)
{
    if (!value.isString())
        throw std::runtime_error("not a JSON string");
    return value.toString().toStdString();
}

// An array of strings, in UTF-8.
inline std::vector<std::string> strings(const QJsonValue& value)
{
    if (!value.isArray())
        throw std::runtime_error("not a JSON array");
    std::vector<std::string> result;
    for (const QJsonValue item : value.toArray())
        result.push_back(text(item));
    return result;
}

// A whole number.
inline long long integer(const QJsonValue& value)
{
    if (!value.isDouble())
        throw std::runtime_error("not a JSON number");
    return value.toInteger();
}

// true or false.
inline bool boolean(const QJsonValue& value)
{
    if (!value.isBool())
        throw std::runtime_error("not a JSON boolean");
    return value.toBool();
}

} // namespace orbitest::test
