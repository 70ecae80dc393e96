#include "engine/FileSystem.h"
#include "platform/DriveTable.h"
#include "platform/NativeNames.h"

#include <gtest/gtest.h>

namespace orbitest {
namespace {

// C: is "/", E: a mapped directory, D: an optical drive without a disc, F: an optical drive with
// a disc mounted on a path holding a space.
DriveTable sampleTable()
{
    DriveSources sources;
    sources.codeMappings = { { 'E', "/srv/discs/one" } };
    // The two drives get D: and F:, since E: is taken by the mapping above. Only 11:1 has a mount
    // below, which leaves sr0 without a disc.
    sources.opticalDevices = { { "sr0", "11:0" }, { "sr1", "11:1" } };
    sources.mounts = { { "11:1", "/", "/media/me/MY DISC", "ro", "iso9660", "/dev/sr1" } };
    DriveTable table = DriveTable::build(sources);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(table.find('D')->kind, DriveKind::Optical);
    return table;
}

struct ToNativeCase {
    const char* title;
    const char* windows;
    int error;
    const char* native;
    // GoogleTest finds this by argument-dependent lookup and prints the title instead of the raw
    // bytes of the struct.
    friend void PrintTo(const ToNativeCase& c, std::ostream* out) { *out << c.title; }
};

class ToNativeTest : public ::testing::TestWithParam<ToNativeCase> { };

TEST_P(ToNativeTest, Translates)
{
    const NativePath result = sampleTable().toNative(GetParam().windows);
    EXPECT_EQ(result.error, GetParam().error);
    // A failed translation is judged by its code alone, so the native column of the error rows is
    // not compared.
    if (GetParam().error == 0) {
        EXPECT_EQ(result.path, GetParam().native);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ToNativeTest,
    ::testing::Values(ToNativeCase { "mappedFile", "E:\\DATA\\FILE.TXT", 0, "/srv/discs/one/DATA/FILE.TXT" },
        ToNativeCase { "mappedRoot", "E:\\", 0, "/srv/discs/one" },
        ToNativeCase { "directoryKeepsItsSeparator", "E:\\DATA\\", 0, "/srv/discs/one/DATA/" },
        ToNativeCase { "lowerCaseLetter", "e:\\data", 0, "/srv/discs/one/data" },
        ToNativeCase { "fileSystemRoot", "C:\\", 0, "/" },
        ToNativeCase { "belowFileSystemRoot", "C:\\etc\\fstab", 0, "/etc/fstab" },
        ToNativeCase { "mountedDisc", "F:\\A B\\c", 0, "/media/me/MY DISC/A B/c" },
        ToNativeCase { "privateUseBecomesBackslash",
            "E:\\a\xEF\x81\x9C"
            "b\\c",
            0, "/srv/discs/one/a\\b/c" },
        ToNativeCase { "forwardSlashStays", "E:\\a/b", 0, "/srv/discs/one/a/b" },
        ToNativeCase { "unknownLetter", "Q:\\DATA", WinError::PathNotFound, "" },
        ToNativeCase { "notALetter", "1:\\DATA", WinError::PathNotFound, "" },
        ToNativeCase { "noBackslash", "E:DATA", WinError::PathNotFound, "" },
        ToNativeCase { "letterOnly", "E:", WinError::PathNotFound, "" },
        ToNativeCase { "empty", "", WinError::PathNotFound, "" },
        ToNativeCase { "nativePath", "/etc/fstab", WinError::PathNotFound, "" },
        ToNativeCase { "uncPath", "\\\\server\\share", WinError::PathNotFound, "" },
        ToNativeCase { "opticalWithoutDisc", "D:\\DATA", WinError::NotReady, "" },
        ToNativeCase { "opticalWithoutDiscRoot", "d:\\", WinError::NotReady, "" }),
    [](const auto& item) { return std::string(item.param.title); });

struct ToWindowsCase {
    const char* title;
    const char* native;
    const char* windows; // nullptr: not on any drive
    friend void PrintTo(const ToWindowsCase& c, std::ostream* out) { *out << c.title; }
};

class ToWindowsTest : public ::testing::TestWithParam<ToWindowsCase> { };

TEST_P(ToWindowsTest, Translates)
{
    const auto result = sampleTable().toWindows(GetParam().native);
    // The null row is handled first, as building a std::string from a null pointer is undefined.
    if (GetParam().windows == nullptr) {
        EXPECT_EQ(result, std::nullopt);
    } else {
        EXPECT_EQ(result, std::optional<std::string>(GetParam().windows));
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ToWindowsTest,
    ::testing::Values(ToWindowsCase { "longestRootWins", "/srv/discs/one/DATA/X", "E:\\DATA\\X" },
        ToWindowsCase { "driveRootItself", "/srv/discs/one", "E:\\" },
        ToWindowsCase { "wholeComponentsOnly", "/srv/discs/onex/DATA", "C:\\srv\\discs\\onex\\DATA" },
        ToWindowsCase { "fileSystemRoot", "/", "C:\\" },
        ToWindowsCase { "backslashBecomesPrivateUse", "/srv/discs/one/a\\b",
            "E:\\a\xEF\x81\x9C"
            "b" },
        ToWindowsCase { "mountedDisc", "/media/me/MY DISC/x", "F:\\x" },
        ToWindowsCase { "relative", "srv/discs", nullptr }),
    [](const auto& item) { return std::string(item.param.title); });

TEST(NativeNames, BackslashRoundTripsThroughPrivateUseCharacter)
{
    // One single and one doubled backslash: each of the three becomes its own three-byte
    // character, so 6 bytes turn into 12.
    const std::string native = "a\\b\\\\c";
    const std::string listed = listedName(native);
    EXPECT_EQ(listed,
        "a\xEF\x81\x9C"
        "b\xEF\x81\x9C\xEF\x81\x9C"
        "c");
    EXPECT_EQ(nativeRelativePath(listed), native);
    EXPECT_EQ(listedName("plain"), "plain");
    // A lone part of the sequence is an ordinary byte.
    EXPECT_EQ(nativeRelativePath("x\xEF\x81y"), "x\xEF\x81y");
}

} // namespace
} // namespace orbitest
