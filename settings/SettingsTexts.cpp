/*
 * Builds the wordings of the settings code from its arguments alone: the three store errors, made
 * to one pattern by a shared helper, the panel and drive captions, and the error report's closing
 * full stop.
 */
#include "SettingsTexts.h"

#include "SettingsError.h"

namespace orbitest {

namespace {
SettingsError valueError(const char* prefix, const std::string& name)
{
    return SettingsError(std::string(prefix) + " '" + name + "'");
}
} // namespace

SettingsError failedToGetData(const std::string& name)
{
    return valueError("Failed to get data for", name);
}
SettingsError invalidDataType(const std::string& name)
{
    return valueError("Invalid data type for", name);
}
SettingsError failedToSetData(const std::string& name)
{
    return valueError("Failed to set data for", name);
}

std::string checkingText(std::int32_t turns, std::int32_t waitSeconds)
{
    return "Checking : " + std::to_string(turns) + " times/" + std::to_string(waitSeconds) + " sec.";
}

std::string loadedDriveCaption(std::string_view drive)
{
    return "CD-ROM drive = " + std::string(drive) + ":";
}

std::string appliedDriveCaption(char letter)
{
    return std::string("CD-ROM drive = Drive ") + letter + ":";
}

std::string standardErrorText(std::string_view message)
{
    std::string text(message);
    // The emptiness test must come first, as back() is undefined on an empty string. A final 'a'
    // (97) lies above '.' (46) and gains a stop; '!' (33) does not.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

} // namespace orbitest
