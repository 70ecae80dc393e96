/*
 * Does the work on one file's bytes as they are read: checking them against expected checksums,
 * computing a checksum, or comparing them with a reference file. Each task takes the bytes in
 * order through update and gives its verdict once, in finish. A read that did not pass makes any
 * result Unreadable, whatever the bytes seen so far said. The compare task opens its reference
 * lazily and keeps its first bad verdict, after which further bytes are skipped.
 */
#include "ContentTasks.h"

#include <algorithm>
#include <cstring>

namespace orbitest {

VerifyTask::VerifyTask(DigestFactory& factory, std::vector<ExpectedDigests> expected, std::int64_t size)
    : m_expected(std::move(expected))
    , m_size(size)
{
    // Creates the digests in the order of m_expected, as finish pairs the two vectors by index.
    for (const ExpectedDigests& e : m_expected)
        m_digests.push_back(factory.create(e.algorithm));
}

void VerifyTask::update(const char* data, std::size_t length)
{
    m_bytes += static_cast<std::int64_t>(length);
    for (auto& digest : m_digests)
        digest->update(data, length);
}

ContentResult VerifyTask::finish(bool readPassed)
{
    if (!readPassed)
        return { ContentVerdict::Unreadable, {} };
    ContentResult result { ContentVerdict::Ok, {} };
    // A negative size means the list gave none. A wrong size does not end the work, because a
    // digest that cannot be computed must still be able to override the verdict below.
    if (m_size >= 0 && m_bytes != m_size)
        result.verdict = ContentVerdict::Mismatched;
    for (std::size_t i = 0; i < m_digests.size(); ++i) {
        const std::string digest = m_digests[i]->finish();
        // An empty digest marks a checksum that could not be computed. Naming the algorithm in the
        // result lets stopOnRefusedDigest tell this apart from a failed read.
        if (digest.empty())
            return { ContentVerdict::Unreadable, {}, m_expected[i].algorithm };
        const auto& wanted = m_expected[i].digests;
        // Every listed checksum must match, so two different ones for the same algorithm fail the
        // file whatever it holds.
        if (std::any_of(wanted.begin(), wanted.end(), [&](const std::string& w) { return w != digest; }))
            result.verdict = ContentVerdict::Mismatched;
        // Only the digest of the first algorithm is handed back.
        if (result.digest.empty())
            result.digest = digest;
    }
    return result;
}

ContentResult HashTask::finish(bool readPassed)
{
    if (!readPassed)
        return { ContentVerdict::Unreadable, {} };
    std::string digest = m_digest->finish();
    if (digest.empty())
        return { ContentVerdict::Unreadable, {}, m_algorithm };
    ContentResult result { ContentVerdict::Ok, std::move(digest) };
    result.size = m_bytes;
    return result;
}

ReferenceCompareTask::ReferenceCompareTask(FileSystem& fs, std::string reference, std::vector<char>& scratch)
    : m_fs(fs)
    , m_reference(std::move(reference))
    , m_scratch(scratch)
{
}

bool ReferenceCompareTask::open()
{
    // The opening is tried once. A failure stays in m_verdict, so later calls return false without
    // touching the file system again, and the result also tells update whether comparing on still
    // makes sense.
    if (!m_opened) {
        m_opened = true;
        m_file = m_fs.openRead(m_reference);
        if (!m_file) {
            m_verdict = ContentVerdict::Missing;
        } else if (const OpenedAs kind = m_file->openedAs(); kind != OpenedAs::File) {
            m_verdict = kind == OpenedAs::LinkNotFollowed ? ContentVerdict::Unreadable : ContentVerdict::Mismatched;
            m_file.reset();
        }
    }
    return m_verdict == ContentVerdict::Ok;
}

std::int64_t ReferenceCompareTask::readReference(std::size_t length)
{
    std::size_t total = 0;
    // A read may return fewer bytes than asked for, so it is repeated until length is reached. A
    // smaller total therefore means that the reference has ended. The caller keeps length within
    // the size of m_scratch.
    while (total < length) {
        const std::int64_t count = m_file->read(m_scratch.data() + total, length - total);
        if (count < 0)
            return -1;
        if (count == 0)
            break;
        total += static_cast<std::size_t>(count);
    }
    return static_cast<std::int64_t>(total);
}

void ReferenceCompareTask::differs(std::int64_t at)
{
    m_verdict = ContentVerdict::Mismatched;
    m_differsAt = at;
}

void ReferenceCompareTask::unreadable()
{
    m_verdict = ContentVerdict::Unreadable;
    const std::string why = m_file ? m_file->lastError().text : std::string();
    m_error = "the reference could not be read" + (why.empty() ? std::string() : ": " + why);
}

void ReferenceCompareTask::update(const char* data, std::size_t length)
{
    // A difference or a failed read changes m_verdict, which makes open() return false and ends
    // the loop. m_scratch must not be empty, or part would be 0 and length would never shrink.
    while (length > 0 && open()) {
        const std::size_t part = std::min(length, m_scratch.size());
        const std::int64_t count = readReference(part);
        if (count < 0) {
            unreadable();
        } else if (static_cast<std::size_t>(count) != part || std::memcmp(data, m_scratch.data(), part) != 0) {
            // Only the count bytes really read are searched. If 262144 bytes agreed before and the
            // reference then ends after 40 more equal ones, same is 40 and the difference lies at
            // offset 262184.
            const auto same
                = static_cast<std::size_t>(std::mismatch(data, data + count, m_scratch.data()).first - data);
            differs(m_compared + static_cast<std::int64_t>(same));
        }
        m_compared += static_cast<std::int64_t>(part);
        data += part;
        length -= part;
    }
}

ContentResult ReferenceCompareTask::finish(bool readPassed)
{
    if (!readPassed)
        return { ContentVerdict::Unreadable, {} };
    // Calling open() here also covers an empty file, for which update has had no bytes to compare
    // and the reference may not have been opened yet.
    if (open()) {
        // The disc's file has ended; so must the reference.
        const std::int64_t count = readReference(1);
        if (count < 0)
            unreadable();
        else if (count > 0)
            differs(m_compared); // the reference goes on
    }
    // The close comes before the verdict test, so it happens for a differing file too. Its failure
    // counts only where no earlier verdict would be lost.
    if (m_file && !m_file->close() && m_verdict == ContentVerdict::Ok)
        unreadable();
    ContentResult result { m_verdict, {} };
    result.offset = m_differsAt;
    result.error = m_error;
    return result;
}

} // namespace orbitest
