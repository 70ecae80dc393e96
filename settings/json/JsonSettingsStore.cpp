#include "JsonSettingsStore.h"

#include "platform/ConfigDirectory.h"
#include "settings/SettingsError.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSaveFile>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace orbitest {

namespace {

constexpr char FileName[] = "settings.json";

QString toQString(const std::string& text)
{
    return QString::fromStdString(text);
}

// What the settings file holds, read by the one rule of the load and of every write.
struct StoreFile {
    enum class State {
        Absent, // there is no settings file
        Read, // values holds the file's object (empty for a file that is not a JSON object)
        Unusable, // it exists but is not a regular file of at most MaxSettingsFileBytes, or cannot be read
    };
    State state = State::Absent;
    QJsonObject values;
};

// Reads the settings file at path when it is a regular file (a link to one counts) of at most
// MaxSettingsFileBytes. Nothing else is ever opened, so a FIFO cannot hang the program and a
// device cannot feed it without end; the bytes are read from the one descriptor checked.
StoreFile readStoreFile(const QString& path)
{
    using State = StoreFile::State;
    const QByteArray native = QFile::encodeName(path);
    struct stat st { };
    if (::stat(native.constData(), &st) != 0)
        return { errno == ENOENT ? State::Absent : State::Unusable, {} };
    if (!S_ISREG(st.st_mode) || st.st_size > MaxSettingsFileBytes)
        return { State::Unusable, {} };
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return { State::Unusable, {} };
    // What was opened may not be what was looked at: check the descriptor itself.
    QByteArray bytes;
    bool whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (whole) {
        bytes.resize(MaxSettingsFileBytes + 1);
        qsizetype filled = 0;
        for (;;) {
            const ssize_t count = ::read(fd, bytes.data() + filled, static_cast<std::size_t>(bytes.size() - filled));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                whole = count == 0;
                break;
            }
            filled += count;
            if (filled == bytes.size()) {
                whole = false; // more than MaxSettingsFileBytes: grown since it was looked at
                break;
            }
        }
        bytes.truncate(filled);
    }
    ::close(fd);
    if (!whole)
        return { State::Unusable, {} };
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    return { State::Read, document.isObject() ? document.object() : QJsonObject() };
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

bool JsonSettingsStore::fileExists()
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

bool JsonSettingsStore::openForReading()
{
    m_values = QJsonObject();
    if (!fileExists())
        return false;
    StoreFile file = readStoreFile(toQString(filePath()));
    if (file.state != StoreFile::State::Read)
        return false;
    m_values = std::move(file.values);
    return true;
}

bool JsonSettingsStore::openForWriting()
{
    return !m_keyDirectory.isEmpty() && QDir().mkpath(m_keyDirectory);
}

void JsonSettingsStore::close()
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
    StoreFile old = readStoreFile(path);
    if (old.state == StoreFile::State::Unusable)
        throw failedToSetData(name); // left as it is: it may be anything but a settings file
    old.values.insert(toQString(name), value);
    const QByteArray contents = QJsonDocument(old.values).toJson(QJsonDocument::Indented);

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
