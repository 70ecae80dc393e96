/*
 * Packs a read profile into a short string of bytes and unpacks it again. encodeProfile has
 * boundedProfile merge the bins down to the limit, then writes a header and four bytes for each
 * bin; decodeProfile reads the same layout and refuses a string whose version or length does not
 * fit. Rates and times become logarithmic codes with 0 kept for "none", so a coder and its inverse
 * must change together.
 */
#include "ProfileCoding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace orbitest {
namespace {

constexpr unsigned char FormatVersion = 1;
constexpr std::size_t HeaderBytes = 16;

enum Mark : unsigned char { Failed = 1, Weak = 2, Slow = 4 };

// 0: nothing read; else 1 + log2(rate) in 1/1024 octaves, which covers 1 B/s to past 2^60 B/s.
std::uint16_t rateCode(double bytesPerSecond)
{
    // The negated test sends NaN to 0 as well.
    if (!(bytesPerSecond > 0))
        return 0;
    // 1 MiB/s is 2^20, so its code is 1 + 20 * 1024 = 20481. A rate below 1 B/s is raised to 1 and
    // gets code 1, which keeps it apart from 0.
    const double code = 1 + std::round(std::log2(std::max(bytesPerSecond, 1.0)) * 1024);
    return static_cast<std::uint16_t>(std::min(code, 65535.0));
}

double rateOf(std::uint16_t code)
{
    return code == 0 ? 0 : std::exp2((code - 1) / 1024.0);
}

// 0: not known; else 1 + log2(ns / 1 µs) in fifths of an octave, up to about three days.
std::uint8_t slowestCode(std::int64_t ns)
{
    if (ns <= 0)
        return 0;
    // 1 ms is 1000 µs, whose log2 of 9.97 times 5 rounds to 50, so the code is 51; slowestOf turns
    // that into 2^10 µs, or 1.024 ms.
    const double code = 1 + std::round(std::log2(std::max(static_cast<double>(ns) / 1000, 1.0)) * 5);
    return static_cast<std::uint8_t>(std::min(code, 255.0));
}

std::int64_t slowestOf(std::uint8_t code)
{
    return code == 0 ? 0 : static_cast<std::int64_t>(std::llround(std::exp2((code - 1) / 5.0) * 1000));
}

void putInteger(std::string& out, std::uint64_t value, int bytes)
{
    // The low byte goes first whatever the host's byte order, as integerAt expects.
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Checks no bounds, so the caller must know that the bytes are there. The cast to unsigned char
// keeps a byte of 0x80 or more from being sign-extended over the higher ones.
std::uint64_t integerAt(const std::string& in, std::size_t at, int bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]))
            << (8 * i);
    return value;
}

} // namespace

RecordedProfile boundedProfile(RecordedProfile profile)
{
    const std::size_t count = profile.bins.size();
    if (count <= MaxStoredBins)
        return profile;
    // Rounded up: 2500 bins give k = 3 and 834 merged bins, the last made of a single one.
    const std::size_t k = (count + MaxStoredBins - 1) / MaxStoredBins;
    std::vector<ProfileBin> merged;
    merged.reserve((count + k - 1) / k);
    for (std::size_t first = 0; first < count; first += k) {
        const std::size_t last = std::min(first + k, count);
        ProfileBin bin;
        // The time each bin's reads took, for bins of equal bytes: 1 / rate each.
        double seconds = 0;
        // Bins without a rate stay out of both sums. Rates of 4 and 12 merge to 2 / (1/4 + 1/12) =
        // 6, not to their mean of 8.
        std::size_t read = 0;
        for (std::size_t i = first; i < last; ++i) {
            const ProfileBin& b = profile.bins[i];
            if (b.bytesPerSecond > 0) {
                seconds += 1 / b.bytesPerSecond;
                ++read;
            }
            bin.slowestNs = std::max(bin.slowestNs, b.slowestNs);
            bin.failed = bin.failed || b.failed;
            bin.weak = bin.weak || b.weak;
            bin.slow = bin.slow || b.slow;
        }
        if (read > 0)
            bin.bytesPerSecond = static_cast<double>(read) / seconds;
        merged.push_back(bin);
    }
    profile.bins = std::move(merged);
    profile.binBytes *= static_cast<std::int64_t>(k);
    return profile;
}

std::string encodeProfile(const RecordedProfile& given)
{
    const RecordedProfile profile = boundedProfile(given);
    std::string out;
    out.reserve(HeaderBytes + 4 * profile.bins.size());
    out.push_back(static_cast<char>(FormatVersion));
    out.push_back(profile.positions == MediumPositions ? 'm' : 'w');
    putInteger(out, 0, 2);
    putInteger(out, static_cast<std::uint64_t>(std::max<std::int64_t>(profile.binBytes, 0)), 8);
    putInteger(out, profile.bins.size(), 4);
    for (const ProfileBin& bin : profile.bins) {
        putInteger(out, rateCode(bin.bytesPerSecond), 2);
        putInteger(out, slowestCode(bin.slowestNs), 1);
        putInteger(out, (bin.failed ? Failed : 0) | (bin.weak ? Weak : 0) | (bin.slow ? Slow : 0), 1);
    }
    return out;
}

std::optional<RecordedProfile> decodeProfile(const std::string& bytes)
{
    if (bytes.size() < HeaderBytes || static_cast<unsigned char>(bytes[0]) != FormatVersion)
        return std::nullopt;
    const std::uint64_t count = integerAt(bytes, 12, 4);
    // The exact length is what lets the loop below read four bytes at each step without a check.
    if (count > MaxStoredBins || bytes.size() != HeaderBytes + 4 * count)
        return std::nullopt;
    RecordedProfile profile;
    profile.positions = bytes[1] == 'm' ? MediumPositions : WalkPositions;
    // Capped so that a huge stored value cannot turn negative in the cast.
    profile.binBytes = static_cast<std::int64_t>(std::min<std::uint64_t>(integerAt(bytes, 4, 8), INT64_MAX));
    profile.bins.reserve(count);
    for (std::size_t at = HeaderBytes; at < bytes.size(); at += 4) {
        const auto marks = static_cast<unsigned char>(bytes[at + 3]);
        profile.bins.push_back({ .bytesPerSecond = rateOf(static_cast<std::uint16_t>(integerAt(bytes, at, 2))),
            .slowestNs = slowestOf(static_cast<std::uint8_t>(bytes[at + 2])),
            .failed = (marks & Failed) != 0,
            .weak = (marks & Weak) != 0,
            .slow = (marks & Slow) != 0 });
    }
    return profile;
}

} // namespace orbitest
