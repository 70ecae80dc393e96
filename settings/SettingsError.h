#pragma once

#include <stdexcept>
#include <string>

namespace orbitest {

// An error of the settings store: a value that cannot be read or written. what() is the text
// the user sees in the standard error report, e.g. "Failed to get data for 'min'".
class SettingsError : public std::runtime_error {
public:
    explicit SettingsError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

// "Failed to get data for '<name>'": the value is missing, or its number does not fit a
// signed 32-bit integer.
[[nodiscard]] SettingsError failedToGetData(const std::string& name);
// "Invalid data type for '<name>'": the value is there but of another type.
[[nodiscard]] SettingsError invalidDataType(const std::string& name);
// "Failed to set data for '<name>'": writing the value failed; nothing of it was stored.
[[nodiscard]] SettingsError failedToSetData(const std::string& name);

} // namespace orbitest
