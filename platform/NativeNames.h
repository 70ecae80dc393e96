#pragma once

#include <string>
#include <string_view>

namespace orbitest {

// A native name may hold a backslash, which the program's Windows-form paths use as the
// separator. The listing reports each such backslash as U+F05C (UTF-8 EF 81 9C, the
// private-use character Cygwin uses for the same job), and translation turns it back, so no
// entry is ever mistaken for another one.
//
// A native name that itself holds U+F05C cannot be told apart from one that held a
// backslash: translation turns it into a backslash and the file fails to open. That is a
// failure the user sees, never a wrong pass.
inline constexpr std::string_view EscapedBackslash = "\xEF\x81\x9C";

// The name as the listing reports it: every '\' replaced by U+F05C. Returns the name
// unchanged (no copy of its content is altered) when it holds no backslash.
[[nodiscard]] std::string listedName(std::string_view nativeName);

// The same, written into out (whose buffer is reused).
void assignListedName(std::string& out, std::string_view nativeName);

// The native form of the part of a Windows-form path after "L:\": every '\' becomes '/',
// every U+F05C becomes '\', every other byte stays.
[[nodiscard]] std::string nativeRelativePath(std::string_view windowsRest);
// The same, appended to out.
void appendNativeRelativePath(std::string& out, std::string_view windowsRest);

// The Windows form of a native relative path: '/' becomes '\', '\' becomes U+F05C.
[[nodiscard]] std::string windowsRelativePath(std::string_view nativeRest);

} // namespace orbitest
