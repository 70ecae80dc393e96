#include "engine/PackedTexts.h"
#include "engine/StringList.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace orbitest::test {
namespace {

std::vector<std::string> contents(const PackedTexts& texts)
{
    return texts.strings();
}

// Lengths around the length prefix's steps (127/128, 16383/16384), empty texts, bytes of every
// value, and texts long enough for a block of their own.
TEST(PackedTexts, KeepsEveryTextByteForByteInOrder)
{
    std::vector<std::string> expected;
    for (const std::size_t size :
        std::initializer_list<std::size_t> { 0, 1, 127, 128, 129, 255, 16383, 16384, 300000, 0, 2000000, 5 }) {
        std::string text(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            text[i] = static_cast<char>((i * 7 + size) & 0xFF);
        expected.push_back(text);
    }
    PackedTexts texts;
    for (const std::string& text : expected)
        texts.append(text);
    ASSERT_EQ(texts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(texts[i], expected[i]) << i;
    EXPECT_EQ(contents(texts), expected);
    EXPECT_EQ(texts.back(), expected.back());
}

// A long run of appends over many blocks with removals anywhere, checked against a vector of
// strings doing the same; a view taken before stays valid while others come and go.
TEST(PackedTexts, BehavesAsAVectorOfStringsOverManyBlocks)
{
    std::mt19937 random(7);
    std::vector<std::string> model;
    PackedTexts texts;
    texts.append("X:\\kept\\");
    model.push_back("X:\\kept\\");
    const std::string_view kept = texts[0];
    for (int i = 0; i < 40000; ++i) {
        if (random() % 5 == 0 && model.size() > 1) {
            const std::size_t at = 1 + random() % (model.size() - 1);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
            texts.removeAt(at);
        } else {
            std::string text = "X:\\dir" + std::to_string(i % 97) + "\\file" + std::to_string(i);
            text.append(random() % 40, 'x');
            texts.append(text);
            model.push_back(text);
        }
    }
    texts.removeAt(texts.size()); // outside the list: nothing happens
    EXPECT_EQ(contents(texts), model);
    EXPECT_EQ(kept, "X:\\kept\\");
    EXPECT_EQ(kept.data(), texts[0].data());
}

TEST(PackedTexts, IndexOfComparesWholeBytesCaseSensitiveWithinTheLimit)
{
    const PackedTexts texts { "X:\\A\\", "X:\\a\\", "X:\\A\\", "", std::string_view("a\0b", 3) };
    EXPECT_EQ(texts.indexOf("X:\\A\\", 5), 0);
    EXPECT_EQ(texts.indexOf("X:\\a\\", 5), 1);
    EXPECT_EQ(texts.indexOf("X:\\a\\", 1), -1);
    EXPECT_EQ(texts.indexOf("X:\\A", 5), -1);
    EXPECT_EQ(texts.indexOf("", 5), 3);
    EXPECT_EQ(texts.indexOf(std::string_view("a\0b", 3), 99), 4);
    EXPECT_EQ(texts.indexOf("a", 99), -1);
}

// Copies, appendFrom and takeAll share the bytes; each list still changes on its own, and the
// shared bytes outlive the list that wrote them.
TEST(PackedTexts, ListsSharingBytesChangeOnTheirOwn)
{
    auto source = std::make_unique<PackedTexts>(PackedTexts { "a", "bb", "ccc" });
    PackedTexts copy = *source;
    PackedTexts picked;
    picked.appendFrom(*source, 2);
    picked.appendFrom(*source, 0);
    EXPECT_EQ(picked[0].data(), (*source)[2].data());

    source->append("dddd");
    copy.append("e");
    copy.removeAt(0);
    picked.append("f");
    EXPECT_EQ(contents(*source), (std::vector<std::string> { "a", "bb", "ccc", "dddd" }));
    EXPECT_EQ(contents(copy), (std::vector<std::string> { "bb", "ccc", "e" }));

    PackedTexts later { "g" };
    picked.takeAll(later);
    EXPECT_TRUE(later.empty());
    later.append("h");
    EXPECT_EQ(contents(later), std::vector<std::string> { "h" });

    source.reset();
    EXPECT_EQ(contents(copy), (std::vector<std::string> { "bb", "ccc", "e" }));
    EXPECT_EQ(contents(picked), (std::vector<std::string> { "ccc", "a", "f", "g" }));

    PackedTexts moved = std::move(picked);
    EXPECT_TRUE(picked.empty()); // NOLINT(bugprone-use-after-move): a moved-from list is empty
    moved.append("i");
    EXPECT_EQ(contents(moved), (std::vector<std::string> { "ccc", "a", "f", "g", "i" }));
    moved.clear();
    EXPECT_TRUE(moved.empty());
    moved.append("j");
    EXPECT_EQ(contents(moved), std::vector<std::string> { "j" });
}

// The window's case: one thread appends to its list while another reads the entries handed
// over to it (under a mutex), from a list sharing their bytes. Run under a thread sanitizer,
// this shows that the two never touch the same bytes.
TEST(PackedTexts, ReadOnOneThreadWhileTheWriterAppendsOnAnother)
{
    PackedTexts written;
    std::mutex mutex;
    PackedTexts handedOver;
    bool done = false;
    std::thread writer([&] {
        for (int i = 0; i < 100000; ++i) {
            written.append("X:\\dir\\file" + std::to_string(i));
            const std::lock_guard lock(mutex);
            handedOver.appendFrom(written, written.size() - 1);
        }
        const std::lock_guard lock(mutex);
        done = true;
    });
    PackedTexts shown;
    for (bool finished = false; !finished;) {
        PackedTexts taken;
        {
            const std::lock_guard lock(mutex);
            taken.takeAll(handedOver);
            finished = done;
        }
        for (std::size_t i = 0; i < taken.size(); ++i)
            shown.appendFrom(taken, i);
    }
    writer.join();
    ASSERT_EQ(shown.size(), 100000u);
    for (std::size_t i = 0; i < shown.size(); ++i)
        ASSERT_EQ(shown[i], "X:\\dir\\file" + std::to_string(i));
}

TEST(StringList, HandsItsEntriesOverAndIsEmptyAfterwards)
{
    StringList list;
    list.append("X:\\A\\");
    list.append("X:\\A\\f");
    const PackedTexts taken = list.takeTexts();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(contents(taken), (std::vector<std::string> { "X:\\A\\", "X:\\A\\f" }));
    list.append("X:\\B\\");
    EXPECT_EQ(list.items(), std::vector<std::string> { "X:\\B\\" });
    EXPECT_EQ(contents(taken), (std::vector<std::string> { "X:\\A\\", "X:\\A\\f" }));
}

} // namespace
} // namespace orbitest::test
