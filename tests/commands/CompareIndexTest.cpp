// The comparison's index must answer exactly what a linear search of the same positions does.

#include "commands/scan/CompareIndex.h"

#include <gtest/gtest.h>

#include <random>

namespace orbitest {
namespace {

TEST(CompareKey, DropsEverythingUpToTheFirstColonOnly)
{
    EXPECT_EQ(compareKey("E:\\Data\\a.txt"), "\\Data\\a.txt");
    EXPECT_EQ(compareKey("C:\\"), "\\");
    EXPECT_EQ(compareKey("E:\\odd:name"), "\\odd:name");
    EXPECT_EQ(compareKey(".-=== No matching directory or files ===-."), ".-=== No matching directory or files ===-.");
    EXPECT_EQ(compareKey(""), "");
}

TEST(CompareIndex, MatchesAcrossDrivesExactlyAndOnlyWithinItsLimit)
{
    StringList list;
    for (const char* e : { "E:\\A\\", "E:\\A\\f", "E:\\B\\" })
        list.append(e);
    const CompareIndex firstTwo(list, 2);
    EXPECT_TRUE(firstTwo.contains("C:\\A\\"));
    EXPECT_TRUE(firstTwo.contains("E:\\A\\f"));
    EXPECT_FALSE(firstTwo.contains("C:\\B\\")); // beyond the limit
    EXPECT_FALSE(firstTwo.contains("C:\\a\\")); // case counts
    EXPECT_FALSE(firstTwo.contains("C:\\A")); // a directory is not the file of its name
    EXPECT_FALSE(firstTwo.contains("C:\\A\\f ")); // every byte counts
    const CompareIndex all(list, 99);
    EXPECT_TRUE(all.contains("C:\\B\\"));
    list.append("E:\\later");
    EXPECT_FALSE(all.contains("C:\\later")); // built once, appended entries are not in it
}

// Random lists over a small alphabet, so that hits, near misses and duplicates are common.
TEST(CompareIndex, AgreesWithTheLinearSearch)
{
    std::mt19937 random(7);
    const auto entry = [&] {
        std::string e(1, "CDE"[random() % 3]);
        e += ":\\";
        for (int i = 0, n = static_cast<int>(random() % 4); i < n; ++i)
            e += "aA\\:x"[random() % 5];
        return e;
    };
    for (int round = 0; round < 50; ++round) {
        StringList list;
        for (int i = 0, n = static_cast<int>(random() % 30); i < n; ++i)
            list.append(entry());
        const std::size_t limit = random() % 35;
        const CompareIndex index(list, limit);
        for (int probe = 0; probe < 40; ++probe) {
            const std::string wanted = entry();
            bool linear = false;
            for (std::size_t i = 0; i < std::min(limit, list.count()); ++i)
                linear = linear || compareKey(list[i]) == compareKey(wanted);
            EXPECT_EQ(index.contains(wanted), linear) << wanted;
        }
    }
}

} // namespace
} // namespace orbitest
