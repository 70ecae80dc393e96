#include "platform/MountInfo.h"

#include <gtest/gtest.h>

namespace orbitest {
namespace {

struct DecodeCase {
    const char* name;
    const char* raw;
    const char* decoded;
    friend void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }
};

class DecodeMountFieldTest : public ::testing::TestWithParam<DecodeCase> { };

TEST_P(DecodeMountFieldTest, DecodesOctalEscapes)
{
    EXPECT_EQ(decodeMountField(GetParam().raw), GetParam().decoded);
}

INSTANTIATE_TEST_SUITE_P(Fields, DecodeMountFieldTest,
    ::testing::Values(DecodeCase { .name = "Plain", .raw = "/media/cd", .decoded = "/media/cd" },
        DecodeCase { .name = "Space", .raw = "/media/My\\040Disc", .decoded = "/media/My Disc" },
        DecodeCase { .name = "TabAndNewline", .raw = "a\\011b\\012c", .decoded = "a\tb\nc" },
        DecodeCase { .name = "Backslash", .raw = "back\\134slash", .decoded = "back\\slash" },
        DecodeCase { .name = "OnlyEscapes", .raw = "\\040\\040", .decoded = "  " },
        DecodeCase { .name = "ShortEscapeKept", .raw = "short\\04", .decoded = "short\\04" },
        DecodeCase { .name = "NotOctalKept", .raw = "notoctal\\089", .decoded = "notoctal\\089" },
        DecodeCase { .name = "BackslashAtTheEnd", .raw = "end\\", .decoded = "end\\" }),
    [](const auto& item) { return std::string(item.param.name); });

TEST(ParseMountInfo, ReadsFieldsAroundOptionalFields)
{
    // The second line has two optional fields before the lone dash and the others have none, so
    // the file system type and source must be found from the dash, not by counting from the start.
    const std::string text
        = "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
          "90 28 11:0 / /media/user/MY\\040DISC ro,nosuid,nodev,relatime shared:51 master:1 - iso9660 "
          "/dev/sr0 ro,nojoliet\n"
          "91 28 8:17 /sub /mnt/bind rw,relatime - ext4 /dev/sdb1 rw\n";

    const auto entries = parseMountInfo(text);

    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].device, "11:0");
    EXPECT_EQ(entries[1].root, "/");
    EXPECT_EQ(entries[1].mountPoint, "/media/user/MY DISC");
    EXPECT_EQ(entries[1].options, "ro,nosuid,nodev,relatime");
    EXPECT_EQ(entries[1].fsType, "iso9660");
    EXPECT_EQ(entries[1].source, "/dev/sr0");
    EXPECT_EQ(entries[2].root, "/sub");
    EXPECT_EQ(entries[0].mountPoint, "/proc");
}

TEST(ParseMountInfo, SkipsLinesWithoutTheFieldsOfTheFormat)
{
    // The good line comes last, so a bad line must cost only itself and not end the parsing.
    const std::string text = "\n"
                             "garbage\n"
                             "1 2 3:4 / /x rw\n" // no separator
                             "1 2 3:4 / /y rw - ext4\n" // no source
                             "1 2 3:4 / /z rw - ext4 /dev/z rw"; // good, no final newline

    const auto entries = parseMountInfo(text);

    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mountPoint, "/z");
}

} // namespace
} // namespace orbitest
