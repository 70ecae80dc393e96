#pragma once

#include "commands/Digest.h"

#include <array>

struct evp_md_st;

namespace orbitest {

// Digests computed by OpenSSL's libcrypto (EVP), which uses the processor's SHA instructions
// where it has them. The four algorithms are looked up once, when the factory is made; its
// digests may be used on any thread, and outlive it.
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
};

} // namespace orbitest
