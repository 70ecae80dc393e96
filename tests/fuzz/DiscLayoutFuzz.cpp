// A libFuzzer target of the disc layout helper's reading (platform/disclayout): the input is a
// disc image, read through libisofs and libudfread exactly as the helper reads a medium, and the
// answer is parsed as the program parses it. Built by scripts/fuzz.sh with clang's
// -fsanitize=fuzzer,address; every input that ever crashed is kept in crashers/ and read again
// by the tests (tests/e2e, DiscLayoutCrashers).
#include "platform/disclayout/DiscLayoutReading.h"
#include "platform/sectors/LayoutAnswerParser.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using namespace orbitest;
using namespace orbitest::disclayout;

class MemorySectors final : public DiscSectors {
public:
    MemorySectors(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    std::int64_t sectors() const override
    {
        return static_cast<std::int64_t>((m_size + SectorBytes - 1) / SectorBytes);
    }

    bool read(std::int64_t lba, unsigned char* buffer) override
    {
        const auto offset = static_cast<std::size_t>(lba) * SectorBytes;
        if (lba < 0 || offset >= m_size)
            return false;
        const std::size_t length = std::min<std::size_t>(SectorBytes, m_size - offset);
        std::memcpy(buffer, m_data + offset, length);
        std::memset(buffer + length, 0, SectorBytes - length);
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!prepareLibraries())
        return 0;
    MemorySectors medium(data, size);
    LayoutAnswerParser parser("X:\\", medium.sectors());
    LayoutAnswer answer([&](std::string_view piece) { (void)parser.feed(piece); });
    readDiscLayout(medium, answer);
    (void)parser.finish();
    return 0;
}
