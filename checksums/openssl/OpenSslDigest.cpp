/*
 * Computes digests with libcrypto's EVP interface. The factory fetches each algorithm once and
 * keeps it, or the error text, and every digest takes its own reference to the fetched algorithm.
 * A failure anywhere in a digest is remembered and shows only as an empty finish, which refusal
 * uses to try an algorithm out.
 */
#include "OpenSslDigest.h"

#include <openssl/err.h>
#include <openssl/evp.h>

namespace orbitest {

namespace {

// The names EVP_MD_fetch is asked for; they are not all the tags used in lists, as BLAKE2b needs
// its digest size here.
const char* fetchName(HashAlgorithm algorithm)
{
    switch (algorithm) {
    case HashAlgorithm::Md5:
        return "MD5";
    case HashAlgorithm::Sha1:
        return "SHA1";
    case HashAlgorithm::Sha256:
        return "SHA256";
    case HashAlgorithm::Sha512:
        return "SHA512";
    case HashAlgorithm::Blake2b512:
        return "BLAKE2B-512";
    }
    return "SHA256";
}

// The text of libcrypto's last error on this thread, empty when there is none; clears the queue.
std::string lastError()
{
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0)
        return {};
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// One EVP context; every failure of libcrypto makes finish() empty.
class EvpDigest final : public Digest {
public:
    explicit EvpDigest(EVP_MD* algorithm)
        : m_context(EVP_MD_CTX_new())
        , m_algorithm(algorithm)
    {
        // The extra reference keeps the algorithm alive for this digest after the factory has
        // released its own.
        m_good = m_context && algorithm && EVP_MD_up_ref(algorithm) == 1;
        // Without a reference taken here the destructor must not release one; EVP_MD_free does
        // nothing for null.
        if (!m_good)
            m_algorithm = nullptr;
        m_good = m_good && EVP_DigestInit_ex2(m_context, m_algorithm, nullptr) == 1;
    }
    ~EvpDigest() override
    {
        EVP_MD_CTX_free(m_context);
        EVP_MD_free(m_algorithm);
    }
    EvpDigest(const EvpDigest&) = delete;
    EvpDigest& operator=(const EvpDigest&) = delete;

    void update(const char* data, std::size_t length) override
    {
        // Once a step has failed, later data is skipped and the failure stays.
        m_good = m_good && EVP_DigestUpdate(m_context, data, length) == 1;
    }

    std::string finish() override
    {
        unsigned char bytes[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!m_good || EVP_DigestFinal_ex(m_context, bytes, &length) != 1)
            return {};
        // The context is finalised now, so a further update is ignored and a second finish gives
        // an empty text.
        m_good = false;
        static constexpr char Hex[] = "0123456789abcdef";
        // Two digits for each byte, the high half first: a 32-byte digest gives 64 digits, and the
        // byte 0xA7 becomes "a7".
        std::string hex(2 * length, '0');
        for (unsigned int i = 0; i < length; ++i) {
            hex[2 * i] = Hex[bytes[i] >> 4];
            hex[2 * i + 1] = Hex[bytes[i] & 15];
        }
        return hex;
    }

private:
    EVP_MD_CTX* m_context;
    EVP_MD* m_algorithm;
    bool m_good = false;
};

} // namespace

OpenSslDigestFactory::OpenSslDigestFactory() = default;

OpenSslDigestFactory::~OpenSslDigestFactory()
{
    for (EVP_MD* algorithm : m_algorithms)
        EVP_MD_free(algorithm);
}

EVP_MD* OpenSslDigestFactory::fetched(HashAlgorithm algorithm)
{
    const auto index = static_cast<std::size_t>(algorithm);
    // A failed lookup is not repeated either. Its text is stored at once because libcrypto's error
    // queue belongs to the thread, and a later caller may be on another one.
    std::call_once(m_fetched[index], [&] {
        ERR_clear_error();
        m_algorithms[index] = EVP_MD_fetch(nullptr, fetchName(algorithm), nullptr);
        if (!m_algorithms[index])
            m_fetchErrors[index] = lastError();
    });
    return m_algorithms[index];
}

std::unique_ptr<Digest> OpenSslDigestFactory::create(HashAlgorithm algorithm)
{
    return std::make_unique<EvpDigest>(fetched(algorithm));
}

std::string OpenSslDigestFactory::refusal(HashAlgorithm algorithm)
{
    const auto refused = [algorithm](const std::string& error) {
        return "OpenSSL refuses " + std::string(tagName(algorithm)) + (error.empty() ? "" : " (" + error + ")");
    };
    if (!fetched(algorithm))
        return refused(m_fetchErrors[static_cast<std::size_t>(algorithm)]);
    // Old errors are dropped first, so the text reported below comes from this trial digest.
    ERR_clear_error();
    if (!create(algorithm)->finish().empty())
        return {};
    return refused(lastError());
}

} // namespace orbitest
