#pragma once

#include <cstdint>
#include <string>

namespace orbitest {

// The per-user store of the four settings: one settings file holding named values that are either
// signed 32-bit numbers or strings. The load and the apply need nothing else of it.
//
// A store object is made for one load or one apply and released right after it. Read and write
// failures are raised as SettingsError carrying the user-visible text.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // True when the settings file exists and can be opened for reading (a store that cannot be written
    // still loads; its writes fail). Never raises.
    [[nodiscard]] virtual bool fileExists() = 0;

    // Opens the settings file for reading, never creating it. False when it cannot be opened; the reads
    // then behave as on a file without values (numbers fail, strings read empty).
    virtual bool openForReading() = 0;

    // Opens the settings file for writing, creating it when it is absent. False when it can neither be opened nor
    // created; the writes then fail.
    virtual bool openForWriting() = 0;

    // Releases the settings file; harmless when none is open.
    virtual void close() = 0;

    // The value as a signed 32-bit integer. Raises "Failed to get data for '<name>'" when it is
    // missing or does not fit, "Invalid data type for '<name>'" when it is not a number.
    [[nodiscard]] virtual std::int32_t readInteger(const std::string& name) = 0;

    // The value as text. A missing value reads as the empty string; one that is not a string
    // raises "Invalid data type for '<name>'".
    [[nodiscard]] virtual std::string readString(const std::string& name) = 0;

    // The integer read; every non-zero number is true. Fails as readInteger does.
    [[nodiscard]] bool readBool(const std::string& name) { return readInteger(name) != 0; }

    // Stores one value. Either the whole value is stored or nothing changes; a failure raises
    // "Failed to set data for '<name>'".
    virtual void writeInteger(const std::string& name, std::int32_t value) = 0;
    virtual void writeString(const std::string& name, const std::string& value) = 0;

    // Stores true as 1 and false as 0.
    void writeBool(const std::string& name, bool value) { writeInteger(name, value ? 1 : 0); }
};

// Closes the store when the scope ends, also when a read or write raised.
class StoreCloser {
public:
    explicit StoreCloser(SettingsStore& store)
        : m_store(store)
    {
    }
    ~StoreCloser() { m_store.close(); }
    StoreCloser(const StoreCloser&) = delete;
    StoreCloser& operator=(const StoreCloser&) = delete;

private:
    SettingsStore& m_store;
};

} // namespace orbitest
