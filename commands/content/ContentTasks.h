#pragma once

#include "ContentPipeline.h"
#include "checksums/Digest.h"

#include "engine/FileSystem.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orbitest {

// The checksums a list expects of one file, by algorithm (a file a list names twice, or under
// two algorithms, must match every line).
struct ExpectedDigests {
    HashAlgorithm algorithm;
    std::vector<std::string> digests; // lower-case hex
};

// Checks a file against the checksums a list gives it, and its size where the list gives one:
// Ok when every one matches, Mismatched when one does not, Unreadable when the read failed. A checksum that could not
// be computed is named in the result's refused (the verdict is then Unreadable and means nothing).
class VerifyTask final : public ContentTask {
public:
    // size: the bytes the file must hold; -1 when the list does not say.
    VerifyTask(DigestFactory& factory, std::vector<ExpectedDigests> expected, std::int64_t size = -1);
    void update(const char* data, std::size_t length) override;
    [[nodiscard]] ContentResult finish(bool readPassed) override;

private:
    std::vector<ExpectedDigests> m_expected;
    std::int64_t m_size;
    std::int64_t m_bytes = 0;
    std::vector<std::unique_ptr<Digest>> m_digests; // one per entry of m_expected
};

// Computes one checksum: Ok with the digest, Unreadable when the read failed; a checksum that
// could not be computed is named in the result's refused, as above.
class HashTask final : public ContentTask {
public:
    HashTask(std::unique_ptr<Digest> digest, HashAlgorithm algorithm)
        : m_digest(std::move(digest))
        , m_algorithm(algorithm)
    {
    }
    void update(const char* data, std::size_t length) override
    {
        m_digest->update(data, length);
        m_bytes += static_cast<std::int64_t>(length);
    }
    [[nodiscard]] ContentResult finish(bool readPassed) override;

private:
    std::unique_ptr<Digest> m_digest;
    HashAlgorithm m_algorithm;
    std::int64_t m_bytes = 0;
};

// Compares a file's bytes with those of the reference file at reference, read through fs as the
// bytes come: Ok when both hold the same bytes, Missing when the reference file cannot be opened,
// Unreadable when it cannot be read or is a link that leaves its drive (never opened; the result's
// error says why), Mismatched when a byte or the length differs (the result's offset is the first
// byte that differs) or the reference is no file (a link to a directory, a FIFO, a device, a
// socket: never opened either). scratch is
// where the reference's bytes are read to; fs and scratch are shared by every task of one
// pipeline, all of which run on its one worker thread.
class ReferenceCompareTask final : public ContentTask {
public:
    ReferenceCompareTask(FileSystem& fs, std::string reference, std::vector<char>& scratch);
    void update(const char* data, std::size_t length) override;
    [[nodiscard]] ContentResult finish(bool readPassed) override;

private:
    bool open();
    // Reads up to length bytes into scratch; the count read, -1 when the read failed.
    std::int64_t readReference(std::size_t length);

    FileSystem& m_fs;
    std::string m_reference;
    std::vector<char>& m_scratch;
    void differs(std::int64_t at);
    void unreadable();

    std::unique_ptr<OpenFile> m_file;
    bool m_opened = false;
    ContentVerdict m_verdict = ContentVerdict::Ok; // the first difference found so far
    std::int64_t m_compared = 0; // the bytes compared so far
    std::int64_t m_differsAt = -1; // Mismatched: the first byte that differs
    std::string m_error; // Unreadable: why the reference could not be read
};

} // namespace orbitest
