#pragma once

#include "settings/SettingsStore.h"

#include <QJsonObject>
#include <QString>

class QSaveFile;

namespace orbitest {

// The settings store as a JSON file: the key is the folder, its values are the members of the
// object in "settings.json" inside it, numbers for 32-bit numbers and strings for strings:
//   {"min": 3, "wait": 2, "drive": "E", "mark": 0}
//
// - The key exists when settings.json is a regular file that can be opened for reading. A file
//   the user may read but not write loads; every write to it then fails.
// - openForReading() reads the file once; the reads answer from that snapshot. A file that is not a
//   JSON object (empty, garbage, an array ...) is a key whose every value is missing.
// - readInteger: a missing value, or a number that is not a whole number in the signed 32-bit
//   range, raises "Failed to get data for '<name>'"; a value of any other JSON type (string,
//   boolean, null, array, object) raises "Invalid data type for '<name>'". So the string "3"
//   and the string "1234" both read as an invalid data type.
// - readString: a missing value reads as ""; a value that is not a string raises
//   "Invalid data type for '<name>'".
// - The file is read only when it is a regular file (a link to one counts) of at most
//   MaxSettingsFileBytes; anything else in its place (a FIFO, a device, a link to one, a file too
//   large) is never read: the key cannot be opened, and every write fails.
// - Every write reads the file as it stands, sets the one value and replaces the whole file
//   atomically (a temporary file in the same folder, flushed, then renamed over the old one), so
//   the file always holds either the old or the new set of values, never a torn one. Members of
//   the object that the program does not know are kept. A file that exists but cannot be read as
//   above is left alone and the write fails with "Failed to set data for '<name>'".
// The largest settings file read: four small values take well under a kilobyte.
inline constexpr qsizetype MaxSettingsFileBytes = qsizetype { 1 } << 20;

class JsonSettingsStore : public SettingsStore {
public:
    // The store in the user's config directory.
    JsonSettingsStore();
    // The store whose key is the folder keyDirectory.
    explicit JsonSettingsStore(const std::string& keyDirectory);
    ~JsonSettingsStore() override;

    [[nodiscard]] std::string keyDirectory() const;
    [[nodiscard]] std::string filePath() const;

    [[nodiscard]] bool fileExists() override;
    bool openForReading() override;
    bool openForWriting() override;
    void close() override;
    [[nodiscard]] std::int32_t readInteger(const std::string& name) override;
    [[nodiscard]] std::string readString(const std::string& name) override;
    void writeInteger(const std::string& name, std::int32_t value) override;
    void writeString(const std::string& name, const std::string& value) override;

protected:
    // Ends a write once the new contents are in the temporary file: the default commits it
    // (flush, rename over the old file). False means the write failed and the old file stands.
    // Tests replace it to stop a write midway.
    virtual bool finishWrite(QSaveFile& file);

private:
    void writeValue(const std::string& name, const QJsonValue& value);

    QString m_keyDirectory;
    QJsonObject m_values;
};

} // namespace orbitest
