/*
 * Runs parseDrivesFile over a table of texts and compares the mappings and warnings it returns. A
 * bad line gives a warning with its number and does not stop the lines after it. Nothing here
 * touches the disk: the directories are plain text and need not exist.
 */
#include "platform/DrivesFile.h"

#include <gtest/gtest.h>

#include <string_view>

namespace orbitest {
namespace {

using namespace std::string_literals;

struct DrivesFileCase {
    const char* title;
    // A std::string, since the nulByte case has NUL bytes inside. Its literal needs the s suffix;
    // as a C string it would end at the first NUL.
    std::string text;
    // Letters are expected in upper case even where the text has them in lower case. A letter
    // mapped twice is listed once, with the later directory.
    std::vector<std::pair<char, std::string>> mappings;
    std::vector<std::string> warningsContain; // one fragment per expected warning, in order
    friend void PrintTo(const DrivesFileCase& c, std::ostream* out) { *out << c.title; }
};

class ParseDrivesFileTest : public ::testing::TestWithParam<DrivesFileCase> { };

TEST_P(ParseDrivesFileTest, Parses)
{
    const DrivesFile file = parseDrivesFile(GetParam().text);

    std::vector<std::pair<char, std::string>> mappings;
    for (const DriveMapping& mapping : file.mappings)
        mappings.emplace_back(mapping.letter, mapping.directory);
    EXPECT_EQ(mappings, GetParam().mappings);
    // Has to stop the test on a mismatch, because the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(file.warnings.size(), GetParam().warningsContain.size()) << ::testing::PrintToString(file.warnings);
    for (std::size_t i = 0; i < file.warnings.size(); ++i)
        EXPECT_NE(file.warnings[i].find(GetParam().warningsContain[i]), std::string::npos) << file.warnings[i];
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseDrivesFileTest,
    ::testing::Values(DrivesFileCase { "empty", "", {}, {} },
        DrivesFileCase { "commentsAndBlankLines", "# my discs\n\n   \n#F=/nope\n", {}, {} },
        DrivesFileCase { "simple", "F=/srv/discs/one\ng=/home/me/iso\n",
            { { 'F', "/srv/discs/one" }, { 'G', "/home/me/iso" } }, {} },
        DrivesFileCase { "spacesAndCrLf", "  H = /data/with space \r\n", { { 'H', "/data/with space" } }, {} },
        DrivesFileCase { "trailingSlashDropped", "K=/mnt/iso///\nR=/\n", { { 'K', "/mnt/iso" }, { 'R', "/" } }, {} },
        DrivesFileCase { "equalsInDirectory", "E=/a=b\n", { { 'E', "/a=b" } }, {} },
        DrivesFileCase { "noEquals", "F /dir\nG=/ok\n", { { 'G', "/ok" } }, { "line 1" } },
        DrivesFileCase {
            "notALetter", "1=/dir\nFF=/dir\n=/dir\n\xC3\xA9=/dir\n", {}, { "line 1", "line 2", "line 3", "line 4" } },
        DrivesFileCase { "relativeOrEmptyDirectory", "F=relative\nG=\n", {}, { "line 1", "line 2" } },
        DrivesFileCase { "letterMappedTwice", "F=/one\nf=/two\n", { { 'F', "/two" } }, { "line 2" } },
        // A NUL would end the directory's name short of what the line says.
        DrivesFileCase { "nulByte", "F=/srv\0/elsewhere\nG=/ok\n\0\n"s, { { 'G', "/ok" } },
            { "line 1: the line holds a NUL byte", "line 3: the line holds a NUL byte" } }),
    [](const auto& item) { return std::string(item.param.title); });

} // namespace
} // namespace orbitest
