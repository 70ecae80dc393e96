// libcrypto's digests against the published test vectors of "abc", given whole and in pieces.
// What a libcrypto that refuses an algorithm makes of it is tested end to end, with the
// configuration file that must be read when libcrypto starts (tests/cli).
#include "checksums/openssl/OpenSslDigest.h"

#include <gtest/gtest.h>

#include <string>

namespace orbitest::test {
namespace {

struct Vector {
    HashAlgorithm algorithm;
    const char* abc;
};

TEST(OpenSslDigestTest, KnownDigestsOfAbcWholeAndInPieces)
{
    const Vector vectors[] = {
        { HashAlgorithm::Md5, "900150983cd24fb0d6963f7d28e17f72" },
        { HashAlgorithm::Sha1, "a9993e364706816aba3e25717850c26c9cd0d89d" },
        { HashAlgorithm::Sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { HashAlgorithm::Sha512,
            "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423"
            "643ce80e2a9ac94fa54ca49f" },
        { HashAlgorithm::Blake2b512,
            "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab792dc252d5de4533cc9518d38aa8"
            "dbf1925ab92386edd4009923" },
    };
    OpenSslDigestFactory factory;
    for (const Vector& v : vectors) {
        auto whole = factory.create(v.algorithm);
        whole->update("abc", 3);
        EXPECT_EQ(whole->finish(), v.abc) << tagName(v.algorithm);
        auto pieces = factory.create(v.algorithm);
        pieces->update("a", 1);
        pieces->update("", 0);
        pieces->update("bc", 2);
        EXPECT_EQ(pieces->finish(), v.abc) << tagName(v.algorithm);
        EXPECT_EQ(factory.refusal(v.algorithm), "") << tagName(v.algorithm);
    }
}

TEST(OpenSslDigestTest, EmptyInputAndDigestsOutlivingTheFactory)
{
    std::unique_ptr<Digest> digest;
    {
        OpenSslDigestFactory factory;
        digest = factory.create(HashAlgorithm::Sha256);
    }
    EXPECT_EQ(digest->finish(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

} // namespace
} // namespace orbitest::test
