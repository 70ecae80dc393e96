#pragma once

#include "HashAlgorithm.h"

#include <cstddef>
#include <memory>
#include <string>

namespace orbitest {

// A running checksum of one stream of bytes.
class Digest {
public:
    virtual ~Digest() = default;
    virtual void update(const char* data, std::size_t length) = 0;
    // The checksum of every byte given since creation, in lower-case hex; empty when the
    // checksum could not be computed. Call once.
    [[nodiscard]] virtual std::string finish() = 0;
};

// Makes digests. create may be called on one thread and the digest used on another; create
// itself is called from one thread at a time.
class DigestFactory {
public:
    virtual ~DigestFactory() = default;
    [[nodiscard]] virtual std::unique_ptr<Digest> create(HashAlgorithm algorithm) = 0;
    // Why digests of algorithm cannot be computed here (a library that refuses the algorithm,
    // as one in FIPS mode refuses MD5); empty when they can. The default makes the digest of no
    // bytes and gives a general reason when that fails.
    [[nodiscard]] virtual std::string refusal(HashAlgorithm algorithm)
    {
        const std::unique_ptr<Digest> digest = create(algorithm);
        return digest && !digest->finish().empty() ? std::string() : std::string("the digest cannot be computed");
    }
};

} // namespace orbitest
