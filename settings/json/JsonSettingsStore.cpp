#include "JsonSettingsStore.h"

#include "platform/ConfigDirectory.h"
#include "settings/SettingsError.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSaveFile>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

namespace orbitest {

namespace {

constexpr char FileName[] = "settings.json";

QString toQString(const std::string& text)
{
    return QString::fromStdString(text);
}

// The object in the file; an empty object when the file holds anything else. nullopt when the
// file exists but cannot be read.
std::optional<QJsonObject> readObject(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return QJsonObject();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isObject() ? document.object() : QJsonObject();
}

} // namespace

JsonSettingsStore::JsonSettingsStore()
    : JsonSettingsStore(orbitestConfigDirectory())
{
}

JsonSettingsStore::JsonSettingsStore(const std::string& keyDirectory)
    : m_keyDirectory(toQString(keyDirectory))
{
}

JsonSettingsStore::~JsonSettingsStore() = default;

std::string JsonSettingsStore::keyDirectory() const
{
    return m_keyDirectory.toStdString();
}

std::string JsonSettingsStore::filePath() const
{
    return m_keyDirectory.isEmpty() ? std::string() : (m_keyDirectory + '/' + FileName).toStdString();
}

bool JsonSettingsStore::keyExists()
{
    const std::string path = filePath();
    std::error_code error;
    // Only a regular file: opening a FIFO for reading could hang the load. Readable is enough:
    // a store the user may not change still holds their settings, and a later write fails with
    // its own error.
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return false;
    QFile file(toQString(path));
    return file.open(QIODevice::ReadOnly | QIODevice::ExistingOnly);
}

bool JsonSettingsStore::openKey()
{
    m_values = QJsonObject();
    if (!keyExists())
        return false;
    QFile file(toQString(filePath()));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (document.isObject())
        m_values = document.object();
    return true;
}

bool JsonSettingsStore::createKey()
{
    return !m_keyDirectory.isEmpty() && QDir().mkpath(m_keyDirectory);
}

void JsonSettingsStore::closeKey()
{
    m_values = QJsonObject();
}

std::int32_t JsonSettingsStore::readInteger(const std::string& name)
{
    const QJsonValue value = m_values.value(toQString(name));
    if (value.isUndefined())
        throw failedToGetData(name);
    if (!value.isDouble())
        throw invalidDataType(name);
    // JSON has one number type; a 32-bit value is a whole number in the signed range.
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number
        || number < static_cast<double>(std::numeric_limits<std::int32_t>::min())
        || number > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        throw failedToGetData(name);
    return static_cast<std::int32_t>(number);
}

std::string JsonSettingsStore::readString(const std::string& name)
{
    const QJsonValue value = m_values.value(toQString(name));
    if (value.isUndefined())
        return {};
    if (!value.isString())
        throw invalidDataType(name);
    return value.toString().toStdString();
}

void JsonSettingsStore::writeInteger(const std::string& name, std::int32_t value)
{
    writeValue(name, QJsonValue(static_cast<qint64>(value)));
}

void JsonSettingsStore::writeString(const std::string& name, const std::string& value)
{
    writeValue(name, QJsonValue(toQString(value)));
}

bool JsonSettingsStore::finishWrite(QSaveFile& file)
{
    return file.commit();
}

void JsonSettingsStore::writeValue(const std::string& name, const QJsonValue& value)
{
    if (m_keyDirectory.isEmpty())
        throw failedToSetData(name);
    const QString path = toQString(filePath());
    std::optional<QJsonObject> values = readObject(path);
    if (!values)
        throw failedToSetData(name);
    values->insert(toQString(name), value);
    const QByteArray contents = QJsonDocument(*values).toJson(QJsonDocument::Indented);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw failedToSetData(name);
    if (file.write(contents) != contents.size()) {
        file.cancelWriting();
        throw failedToSetData(name);
    }
    if (!finishWrite(file))
        throw failedToSetData(name);
}

} // namespace orbitest
