#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orbitest {

// Names of the store's key and values.
inline constexpr char SettingsKeyName[] = "Orbitest";
inline constexpr char ValueTurns[] = "min";
inline constexpr char ValueWait[] = "wait";
inline constexpr char ValueDrive[] = "drive";
inline constexpr char ValueMark[] = "mark";

// The drive entry's caption while no drive has been configured.
inline constexpr char NoDriveCaption[] = "CD-ROM drive = None";

inline constexpr char LoadingText[] = "Loading config file ...";
inline constexpr char ConfigErrorText[] = "Error in config file ...";
inline constexpr char SettingDefaultText[] = "Seting default ...";
inline constexpr char ReadyText[] = "Ready.";
inline constexpr char CustomConfigText[] = "Custom config";
inline constexpr char DefaultConfigText[] = "Default config";

// Status panel 0: "Checking : " + turns + " times/" + seconds + " sec.".
[[nodiscard]] std::string checkingText(std::int32_t turns, std::int32_t waitSeconds);

// The drive entry after a load: "CD-ROM drive = " + drive + ":" (drive as loaded, any case).
[[nodiscard]] std::string loadedDriveCaption(std::string_view drive);

// The drive entry after an apply: "CD-ROM drive = Drive " + letter + ":".
[[nodiscard]] std::string appliedDriveCaption(char letter);

// The text the standard error report shows for an error message: the message, with a full
// stop appended when its last character's code is above that of "." (bytes compared unsigned,
// so a message ending in a UTF-8 sequence gets one too). An empty message stays empty.
[[nodiscard]] std::string standardErrorText(std::string_view message);

} // namespace orbitest
