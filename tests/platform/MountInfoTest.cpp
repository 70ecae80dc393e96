#include "platform/MountInfo.h"

#include <gtest/gtest.h>

namespace orbitest {
namespace {

struct DecodeCase {
    const char* raw;
    const char* decoded;
};

class DecodeMountFieldTest : public ::testing::TestWithParam<DecodeCase> { };

TEST_P(DecodeMountFieldTest, DecodesOctalEscapes)
{
    EXPECT_EQ(decodeMountField(GetParam().raw), GetParam().decoded);
}

INSTANTIATE_TEST_SUITE_P(Fields, DecodeMountFieldTest,
    ::testing::Values(DecodeCase { "/media/cd", "/media/cd" }, DecodeCase { "/media/My\\040Disc", "/media/My Disc" },
        DecodeCase { "a\\011b\\012c", "a\tb\nc" }, DecodeCase { "back\\134slash", "back\\slash" },
        DecodeCase { "\\040\\040", "  " }, DecodeCase { "short\\04", "short\\04" },
        DecodeCase { "notoctal\\089", "notoctal\\089" }, DecodeCase { "end\\", "end\\" }));

TEST(ParseMountInfo, ReadsFieldsAroundOptionalFields)
{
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
    EXPECT_TRUE(isReadOnlyMount(entries[1]));
    EXPECT_EQ(entries[2].root, "/sub");
    EXPECT_FALSE(isReadOnlyMount(entries[2]));
    EXPECT_EQ(entries[0].mountPoint, "/proc");
}

TEST(ParseMountInfo, SkipsLinesWithoutTheFieldsOfTheFormat)
{
    const std::string text = "\n"
                             "garbage\n"
                             "1 2 3:4 / /x rw\n" // no separator
                             "1 2 3:4 / /y rw - ext4\n" // no source
                             "1 2 3:4 / /z rw - ext4 /dev/z rw"; // good, no final newline

    const auto entries = parseMountInfo(text);

    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mountPoint, "/z");
}

MountEntry withOptions(std::string options)
{
    MountEntry entry;
    entry.options = std::move(options);
    return entry;
}

TEST(IsReadOnlyMount, MatchesWholeOptionsOnly)
{
    EXPECT_TRUE(isReadOnlyMount(withOptions("ro")));
    EXPECT_TRUE(isReadOnlyMount(withOptions("nosuid,ro")));
    EXPECT_FALSE(isReadOnlyMount(withOptions("rw,errors=remount-ro")));
    EXPECT_FALSE(isReadOnlyMount(withOptions("")));
}

} // namespace
} // namespace orbitest
