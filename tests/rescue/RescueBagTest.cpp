// A rescue into a BagIt bag over the memory disc and target: the copies below data\, the maps
// below rescue-maps\, the manifest's SHA-512 of each copy as written (zeros for what was lost),
// the lost ranges, and a rerun that goes on from a stop keeping every line true.
#include "RescueFixture.h"
#include "checksums/BagIt.h"
#include "checksums/openssl/OpenSslDigest.h"
#include "support/TempTree.h"

#include <sstream>

namespace orbitest::test {
namespace {

const std::vector<ByteRange> Damage { { 20 * KiB, 6 * KiB }, { 300 * KiB, 200 * KiB } };
constexpr std::int64_t DamagedSize = 600 * KiB + 300;

class RescueBagTest : public RescueFixture {
protected:
    RescueBagTest()
    {
        settings.digests = &digests;
        settings.info = { { "External-Identifier", "DISC 1" }, { "Bag-Software-Agent", "Orbitest test" } };
        request.bag = &settings;
        directory("X:\\DIR\\");
        clean = patternBytes(5000, 3);
        damaged = patternBytes(DamagedSize, 4);
        file("X:\\DIR\\CLEAN.TXT", clean);
        file("X:\\DAMAGED.BIN", damaged).bad = Damage;
    }

    std::string sha512(const std::string& bytes)
    {
        const std::unique_ptr<Digest> digest = digests.create(HashAlgorithm::Sha512);
        digest->update(bytes.data(), bytes.size());
        return digest->finish();
    }

    // Every manifest line's checksum is the copy's as it stands in the target.
    void expectManifestTrue()
    {
        Bag bag;
        bag.version = "1.0";
        readManifest(target.data("manifest-sha512.txt"), HashAlgorithm::Sha512, "manifest-sha512.txt", bag);
        EXPECT_TRUE(bag.problems.empty());
        ASSERT_EQ(bag.list.entries.size(), 2u);
        for (const ChecksumEntry& entry : bag.list.entries) {
            std::string path = entry.name;
            std::replace(path.begin(), path.end(), '/', '\\');
            EXPECT_EQ(entry.digest, sha512(target.data(path))) << entry.name;
        }
        std::ostringstream tags;
        for (const char* name : { "bagit.txt", "bag-info.txt", "manifest-sha512.txt" })
            tags << sha512(target.data(name)) << "  " << name << '\n';
        if (target.has(LostRangesFileName))
            tags << sha512(target.data(LostRangesFileName)) << "  " << LostRangesFileName << '\n';
        EXPECT_EQ(target.data("tagmanifest-sha512.txt"), tags.str());
    }

    OpenSslDigestFactory digests;
    RescueBagSettings settings;
    std::string clean;
    std::string damaged;
};

TEST_F(RescueBagTest, CopiesIntoTheBagWithTheChecksumsOfTheBytesCopied)
{
    const RescueRun run = rescue();
    ASSERT_EQ(run.end, RescueEnd::Completed);
    EXPECT_EQ(target.data("data\\DIR\\CLEAN.TXT"), clean);
    EXPECT_EQ(target.data("data\\DAMAGED.BIN"), zeroed(damaged, sectorsOf(Damage, DamagedSize)));
    EXPECT_TRUE(target.has("rescue-maps\\DAMAGED.BIN.ddrescue-map"));
    EXPECT_FALSE(target.has("data\\DAMAGED.BIN.ddrescue-map"));
    EXPECT_EQ(target.data("bagit.txt"), "BagIt-Version: 1.0\nTag-File-Character-Encoding: UTF-8\n");
    const std::string info = target.data("bag-info.txt");
    EXPECT_EQ(info.substr(0, info.find("Internal-Sender-Description")),
        "External-Identifier: DISC 1\nBag-Software-Agent: Orbitest test\n");
    EXPECT_NE(info.find("a rescue of a damaged disc: 1 file could be copied only in part"), std::string::npos);
    EXPECT_NE(info.find("Payload-Oxum: " + std::to_string(DamagedSize + 5000) + ".2\n"), std::string::npos);
    std::string lost = "data/DAMAGED.BIN";
    for (const ByteRange& range : sectorsOf(Damage, DamagedSize))
        lost += ' ' + std::to_string(range.pos) + '+' + std::to_string(range.size);
    EXPECT_EQ(target.data(LostRangesFileName), lost + '\n');
    expectManifestTrue();
}

// A rerun goes on from a stop: the damaged copy, partly written before, is hashed as it now
// stands, the clean copy keeps its line without being read again.
TEST_F(RescueBagTest, ARerunKeepsEveryLineTrue)
{
    disc.add("X:\\DAMAGED.BIN", damaged).bad = { Damage[0] };
    observer.stopAfterProgress = 3;
    RescueRun run = rescue();
    EXPECT_EQ(run.end, RescueEnd::Stopped);
    ASSERT_TRUE(target.has("manifest-sha512.txt"));

    observer.stopAfterProgress = -1;
    run = rescue();
    EXPECT_EQ(run.end, RescueEnd::Completed);
    expectManifestTrue();
    EXPECT_NE(target.data("bag-info.txt").find("Payload-Oxum: "), std::string::npos);

    // The disc without damage: everything whole, no lost ranges left.
    disc.add("X:\\DAMAGED.BIN", damaged).bad = {};
    run = rescue();
    EXPECT_EQ(run.partial, 0);
    EXPECT_EQ(target.data("data\\DAMAGED.BIN"), damaged);
    EXPECT_FALSE(target.has(LostRangesFileName));
    EXPECT_EQ(target.data("bag-info.txt").find("damaged disc"), std::string::npos);
    expectManifestTrue();
}

} // namespace
} // namespace orbitest::test
