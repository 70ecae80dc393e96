#pragma once

#include "checksums/Digest.h"

#include <array>
#include <mutex>
#include <string>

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
    // Empty when libcrypto computes algorithm; else libcrypto's own error text, as in
    // "OpenSSL refuses MD5 (error:0308010C:digital envelope routines::unsupported)" for a
    // configuration that allows only FIPS algorithms.
    [[nodiscard]] std::string refusal(HashAlgorithm algorithm) override;

private:
    // The algorithm, looked up on the first call.
    evp_md_st* fetched(HashAlgorithm algorithm);

    std::array<evp_md_st*, HashAlgorithmCount> m_algorithms {};
    std::array<std::string, HashAlgorithmCount> m_fetchErrors; // libcrypto's text where a lookup failed
    std::array<std::once_flag, HashAlgorithmCount> m_fetched;
};

} // namespace orbitest
