#pragma once

#include "commands/Digest.h"

#include <array>
#include <mutex>

struct evp_md_st;

namespace orbitest {

// Digests computed by OpenSSL's libcrypto (EVP), which uses the processor's SHA instructions
// where it has them. Each algorithm is looked up once, when its first digest is made (so a
// program that never hashes never loads libcrypto's providers); digests may be used on any
// thread, and outlive the factory.
class OpenSslDigestFactory final : public DigestFactory {
public:
    OpenSslDigestFactory();
    ~OpenSslDigestFactory() override;
    OpenSslDigestFactory(const OpenSslDigestFactory&) = delete;
    OpenSslDigestFactory& operator=(const OpenSslDigestFactory&) = delete;

    // A digest that reports failure (an empty finish) when libcrypto does not offer algorithm.
    [[nodiscard]] std::unique_ptr<Digest> create(HashAlgorithm algorithm) override;

private:
    std::array<evp_md_st*, 4> m_algorithms {};
    std::array<std::once_flag, 4> m_fetched;
};

} // namespace orbitest
