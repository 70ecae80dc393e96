#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace orbitest::disclayout {

inline constexpr std::int64_t SectorBytes = 2048;

// The medium, read a 2048-byte sector at a time.
class DiscSectors {
public:
    virtual ~DiscSectors() = default;
    [[nodiscard]] virtual std::int64_t sectors() const = 0;
    // Reads sector lba into buffer (SectorBytes); false when it cannot be read or lies past the end.
    [[nodiscard]] virtual bool read(std::int64_t lba, unsigned char* buffer) = 0;
};

// Every read of the libraries passes through here: each sector is read from the medium once
// (kept while the kept bytes stay under a bound, so a second walk of the same tree costs no
// reads), and every sector asked for is noted in the claim open at the time, so that what a
// library read while it opened a directory can be named as that directory's.
class SectorLog {
public:
    explicit SectorLog(DiscSectors& medium, std::int64_t keepBytes = 512LL * 1024 * 1024);

    [[nodiscard]] std::int64_t sectors() const { return m_medium.sectors(); }
    // Reads sector lba (from what was kept where it was read before).
    [[nodiscard]] bool read(std::int64_t lba, unsigned char* buffer);

    // From now on, every sector asked for is added to claimed (nullptr: to none).
    void claimInto(std::vector<std::int64_t>* claimed) { m_claimed = claimed; }

private:
    DiscSectors& m_medium;
    std::int64_t m_keepBytes;
    std::int64_t m_keptBytes = 0;
    std::map<std::int64_t, std::unique_ptr<unsigned char[]>> m_kept; // null: the sector failed
    std::vector<std::int64_t>* m_claimed = nullptr;
};

// Runs of consecutive sectors in claimed (sorted, each once).
struct SectorRun {
    std::int64_t start = 0;
    std::int64_t count = 0;
};
[[nodiscard]] std::vector<SectorRun> runsOf(std::vector<std::int64_t> claimed);

} // namespace orbitest::disclayout
