// orbitest-disc-layout: reads a disc's file systems for the surface scan of orbitest and
// orbitest-cli, behind a wall (WalledLayoutReader in the program starts it):
// - descriptor 0 is the medium, open read-only; descriptor 1 a socket to the program, which
//   sends the request (LayoutStream.h) and reads the answer; descriptor 2 goes nowhere;
// - before anything of the medium is read, every other descriptor is closed, the limits on
//   address space and processor time are set and a seccomp filter allows only what reading the
//   descriptor, answering and managing memory need; opening anything by name fails;
// - sectors are read 2048 bytes at a time past the page cache (O_DIRECT with an aligned buffer),
//   so that a bad sector costs only itself; the bad sectors the scan found are not read again.
#include "DiscLayoutReading.h"
#include "HelperSandbox.h"
#include "LayoutStream.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <locale.h>
#include <string>
#include <string_view>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace orbitest::disclayout {
namespace {

constexpr int MediumFd = 0;
constexpr int ProgramFd = 1;
constexpr std::size_t MaxRequestLines = 16 * 1024 * 1024;

// The medium, read a sector at a time past the cache; the scan's bad sectors are not read.
class DescriptorSectors final : public DiscSectors {
public:
    DescriptorSectors(std::int64_t sectors, std::vector<std::pair<std::int64_t, std::int64_t>> bad)
        : m_sectors(sectors)
        , m_bad(std::move(bad))
    {
        std::sort(m_bad.begin(), m_bad.end());
        // Aligned for O_DIRECT; aligned_alloc takes only whole multiples of the alignment.
        m_buffer = static_cast<unsigned char*>(std::aligned_alloc(4096, 4096));
        const int flags = ::fcntl(MediumFd, F_GETFL);
        m_direct = flags >= 0 && ::fcntl(MediumFd, F_SETFL, flags | O_DIRECT) == 0;
        if (!m_direct)
            (void)::posix_fadvise(MediumFd, 0, 0, POSIX_FADV_RANDOM);
    }
    ~DescriptorSectors() override { std::free(m_buffer); }
    DescriptorSectors(const DescriptorSectors&) = delete;
    DescriptorSectors& operator=(const DescriptorSectors&) = delete;

    std::int64_t sectors() const override { return m_sectors; }

    bool read(std::int64_t lba, unsigned char* buffer) override
    {
        if (m_buffer == nullptr || lba < 0 || lba >= m_sectors || isBad(lba))
            return false;
        ssize_t got = pread(lba);
        if (got < 0 && errno == EINVAL && m_direct) {
            // The file system refuses direct reads after all: read without read-ahead instead.
            const int flags = ::fcntl(MediumFd, F_GETFL);
            if (flags >= 0)
                (void)::fcntl(MediumFd, F_SETFL, flags & ~O_DIRECT);
            (void)::posix_fadvise(MediumFd, 0, 0, POSIX_FADV_RANDOM);
            m_direct = false;
            got = pread(lba);
        }
        // The last sector of an image may be short: the rest reads as zeros.
        if (got <= 0 || (got < SectorBytes && lba + 1 < m_sectors))
            return false;
        std::memset(m_buffer + got, 0, static_cast<std::size_t>(SectorBytes - got));
        std::memcpy(buffer, m_buffer, SectorBytes);
        return true;
    }

private:
    ssize_t pread(std::int64_t lba)
    {
        ssize_t got = 0;
        do
            got = ::pread(MediumFd, m_buffer, SectorBytes, lba * SectorBytes);
        while (got < 0 && errno == EINTR);
        return got;
    }

    bool isBad(std::int64_t lba) const
    {
        auto after = std::upper_bound(m_bad.begin(), m_bad.end(), std::make_pair(lba, INT64_MAX));
        return after != m_bad.begin() && lba < std::prev(after)->first + std::prev(after)->second;
    }

    std::int64_t m_sectors;
    std::vector<std::pair<std::int64_t, std::int64_t>> m_bad;
    unsigned char* m_buffer = nullptr;
    bool m_direct = false;
};

// Reads one line of the request; false at the end of the stream or past maxBytes.
bool readLine(std::string& pending, std::string& line)
{
    for (;;) {
        const std::size_t end = pending.find('\n');
        if (end != std::string::npos) {
            line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return true;
        }
        if (pending.size() > 4096)
            return false;
        char chunk[4096];
        const ssize_t got = ::read(ProgramFd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        pending.append(chunk, static_cast<std::size_t>(got));
    }
}

struct Request {
    std::int64_t sectors = -1;
    std::vector<std::pair<std::int64_t, std::int64_t>> bad;
};

bool readRequest(Request& request)
{
    std::string pending;
    std::string line;
    if (!readLine(pending, line) || line != RequestHeading)
        return false;
    for (std::size_t lines = 0; lines < MaxRequestLines && readLine(pending, line); ++lines) {
        if (line == "go")
            return request.sectors >= 0;
        long long a = 0;
        long long b = 0;
        if (std::sscanf(line.c_str(), "sectors %lld", &a) == 1 && a >= 0)
            request.sectors = a;
        else if (std::sscanf(line.c_str(), "bad %lld %lld", &a, &b) == 2 && a >= 0 && b > 0)
            request.bad.emplace_back(a, b);
        else
            return false;
    }
    return false;
}

void writeAll(std::string_view text)
{
    while (!text.empty()) {
        const ssize_t put = ::write(ProgramFd, text.data(), text.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            ::_exit(3); // the program has gone: nobody to answer
        text.remove_prefix(static_cast<std::size_t>(put));
    }
}

// Whatever opens files by name on its first use is used once here, before the wall closes:
// the character set conversions libisofs makes of Joliet and Rock Ridge names.
void warmUp()
{
    ::setlocale(LC_CTYPE, "C.UTF-8");
    for (const char* from : { "UCS-2BE", "UTF-16BE", "UTF-8", "ISO-8859-1" }) {
        const iconv_t conversion = ::iconv_open("UTF-8", from);
        if (conversion != reinterpret_cast<iconv_t>(-1)) // NOLINT(performance-no-int-to-ptr): its failure
            ::iconv_close(conversion);
    }
}

long long argument(int argc, char** argv, std::string_view name, long long fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == name)
            return std::atoll(argv[i + 1]);
    }
    return fallback;
}

} // namespace
} // namespace orbitest::disclayout

int main(int argc, char** argv)
{
    using namespace orbitest::disclayout;
    (void)::syscall(SYS_close_range, 3U, ~0U, 0U);
    warmUp();
    if (!prepareLibraries())
        return 2;
    Request request;
    if (!readRequest(request))
        return 2;
    DescriptorSectors medium(request.sectors, std::move(request.bad));
    SandboxLimits limits;
    limits.cpuSeconds = argument(argc, argv, "--cpu-seconds", limits.cpuSeconds);
    limits.addressSpaceBytes = argument(argc, argv, "--address-space", limits.addressSpaceBytes);
    if (!enterSandbox(limits))
        return 2;
    LayoutAnswer answer(writeAll);
    readDiscLayout(medium, answer);
    return 0;
}
