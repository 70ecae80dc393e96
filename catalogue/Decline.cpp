/*
 * Compares a copy's latest scan with its earlier ones and puts each sign of decline into words and
 * positions. declineOf runs four rules in a fixed order, and each appends to the same list of
 * findings. The rules differ in what they compare with: failed entries look at every finished scan
 * that read thoroughly enough, weak areas and bad sectors at one previous scan of the same
 * positions, and read rates at the median of the scans by the same drive model. Scans and profiles
 * are only read, and the pointers and string views taken into them last no longer than the call.
 */
#include "Decline.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unordered_set>

namespace orbitest {
namespace {

// How thoroughly a command reads the entries it lists: a scan that passed an entry at one level
// vouches for it at that level and below. The surface scan names entries from the medium's map,
// a thing of its own.
int thoroughness(const std::string& command)
{
    if (command == "dirs" || command == "compare")
        return 0;
    if (command == "size" || command == "compare-size")
        return 1;
    if (command == "surface")
        return 10;
    // A command not named above also lands here, so a new one that reads less than whole files
    // needs its own line, or its scans would vouch for contents they never read.
    return 2; // full and the commands that read every file: verify, hash, compare-content, rescue
}

bool vouchesFor(const std::string& earlier, const std::string& latest)
{
    // A full scan (2) vouches for a size scan (1), but not the other way round. Level 10 is no
    // higher rung: a surface scan vouches for surface scans alone, and nothing else vouches for
    // one.
    const int e = thoroughness(earlier);
    const int l = thoroughness(latest);
    return e == 10 || l == 10 ? e == l : e >= l;
}

// An entry without its drive letter: a disc read in another drive is the same disc.
std::string_view withoutDrive(std::string_view entry)
{
    // "E:\DATA\A.BIN" and "F:\DATA\A.BIN" both give "\DATA\A.BIN". The view points into the
    // caller's string, which has to outlive it.
    const auto colon = entry.find(':');
    return colon == std::string_view::npos ? entry : entry.substr(colon + 1);
}

std::string megabytes(std::int64_t bytes)
{
    // Decimal megabytes, as in 614400 bytes giving "0.6". Even the largest 64-bit count leaves 13
    // digits before the point, so the buffer holds it.
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1e6);
    return text;
}

const ScanForDecline* lastOfPositions(const std::vector<ScanForDecline>& earlier, const std::string& positions)
{
    // Walked from the back because earlier is oldest first, so the newest match wins. Scans
    // without bins are passed over; the result is null when no scan fits and otherwise points into
    // earlier.
    for (auto it = earlier.rbegin(); it != earlier.rend(); ++it)
        if (it->profile.positions == positions && !it->profile.bins.empty())
            return &*it;
    return nullptr;
}

// The bin of profile at position; nullptr past its end.
const ProfileBin* binAt(const RecordedProfile& profile, std::int64_t position)
{
    // A profile without a bin size has no bins to find, and this test also keeps the division
    // below from meeting zero.
    if (profile.binBytes <= 0 || position < 0)
        return nullptr;
    const auto index = static_cast<std::size_t>(position / profile.binBytes);
    return index < profile.bins.size() ? &profile.bins[index] : nullptr;
}

bool marked(const ProfileBin& bin)
{
    return bin.weak || bin.slow;
}

// Each stretch of consecutive bins of profile for which test holds: [first, last) bin indices.
std::vector<std::pair<std::size_t, std::size_t>> stretches(
    const RecordedProfile& profile, const std::function<bool(std::size_t)>& test)
{
    // For bins that test as 0 1 1 0 1 the result is [1, 3) and [4, 5). A bin can be tested twice,
    // once by each loop, so test must give the same answer each time.
    std::vector<std::pair<std::size_t, std::size_t>> found;
    for (std::size_t i = 0; i < profile.bins.size();) {
        if (!test(i)) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < profile.bins.size() && test(end))
            ++end;
        found.emplace_back(i, end);
        i = end;
    }
    return found;
}

DeclineFinding positionFinding(
    std::string rule, std::string what, const RecordedProfile& profile, std::int64_t start, std::int64_t length)
{
    DeclineFinding finding { .rule = std::move(rule),
        .what = std::move(what),
        .where = positionText(profile.positions, start, length),
        .entry = {},
        .positions = profile.positions,
        .start = start,
        .length = length };
    return finding;
}

void failedEntries(
    const ScanForDecline& latest, const std::vector<ScanForDecline>& earlier, std::vector<DeclineFinding>& findings)
{
    // failedBefore[i] holds the failures of witnesses[i], so the two lists must grow together. An
    // entry missing from a witness's failures counts as passed, which is why stopped scans are
    // left out: they may never have reached it.
    std::vector<std::unordered_set<std::string_view>> failedBefore;
    std::vector<const ScanForDecline*> witnesses;
    for (const ScanForDecline& scan : earlier) {
        if (scan.stopped || !vouchesFor(scan.command, latest.command))
            continue;
        witnesses.push_back(&scan);
        auto& set = failedBefore.emplace_back();
        for (const std::string& entry : scan.failedEntries)
            set.insert(withoutDrive(entry));
    }
    // An entry with several failure records gives one finding, under the name its first record
    // has.
    std::unordered_set<std::string_view> named;
    for (const std::string& entry : latest.failedEntries) {
        const std::string_view key = withoutDrive(entry);
        if (!named.insert(key).second)
            continue;
        // The latest witness that passed it.
        for (std::size_t i = witnesses.size(); i-- > 0;) {
            if (failedBefore[i].count(key))
                continue;
            findings.push_back({ .rule = "entry-failed",
                .what = entry + " failed and passed on " + witnesses[i]->date,
                .where = entry,
                .entry = entry,
                .positions = {},
                .start = -1,
                .length = 0 });
            break;
        }
    }
}

void weakAreas(const ScanForDecline& latest, const ScanForDecline* previous, std::vector<DeclineFinding>& findings)
{
    const RecordedProfile& now = latest.profile;
    if (!previous || now.binBytes <= 0)
        return;
    for (const auto& [first, last] : stretches(now, [&](std::size_t i) { return marked(now.bins[i]); })) {
        // Counts the bins of this stretch that were already marked in the earlier profile, in bins
        // of the latest scan's size, so that it can be set against last - first.
        std::size_t before = 0;
        for (std::size_t i = first; i < last; ++i) {
            // A bin of the earlier profile that covers any of this bin counts.
            const std::int64_t start = static_cast<std::int64_t>(i) * now.binBytes;
            for (std::int64_t at = start; at < start + now.binBytes;) {
                const ProfileBin* bin = binAt(previous->profile, at);
                if (!bin)
                    break;
                if (marked(*bin)) {
                    ++before;
                    break;
                }
                // Steps to the next border of the earlier profile, whose bins may differ in size.
                // With bins of 300 bytes now and 200 then, bin 1 starts at 300, looks at the
                // earlier bin 1, moves to 400 for bin 2 and stops at 600. binAt has returned null
                // for a size of zero, so the division never meets one.
                at = (at / previous->profile.binBytes + 1) * previous->profile.binBytes;
            }
        }
        const std::int64_t start = static_cast<std::int64_t>(first) * now.binBytes;
        const std::int64_t length = static_cast<std::int64_t>(last - first) * now.binBytes;
        // Of a stretch of 5 bins, 0 marked before makes it new and 3 make it grown; with all 5
        // there is nothing to report.
        if (before == 0)
            findings.push_back(positionFinding("weak-area-new",
                "a weak area that the scan of " + previous->date + " did not have", now, start, length));
        else if (before < last - first)
            findings.push_back(positionFinding("weak-area-grown",
                "a weak area grown since the scan of " + previous->date + " (" + std::to_string(before) + " of "
                    + std::to_string(last - first) + " bins weak then)",
                now, start, length));
    }
}

void badSectors(const ScanForDecline& latest, const ScanForDecline* previous, std::vector<DeclineFinding>& findings)
{
    // The count decides: when it has not risen there is no finding, even if the ranges lie
    // elsewhere.
    if (!previous || latest.badSectors <= previous->badSectors)
        return;
    const std::string what = "bad sectors grown from " + std::to_string(previous->badSectors) + " to "
        + std::to_string(latest.badSectors) + " since the scan of " + previous->date;
    bool named = false;
    for (const PositionRange& range : latest.badRanges) {
        // A range is old only when one earlier range holds all of it. Against 300-309, a range
        // 305-307 is old, while 300-315 is named in full, not just the part from 310.
        const bool old = std::any_of(previous->badRanges.begin(), previous->badRanges.end(),
            [&](const PositionRange& p) { return p.start <= range.start && range.end() <= p.end(); });
        if (old)
            continue;
        findings.push_back(positionFinding("bad-sectors-grown", what, latest.profile, range.start, range.length));
        named = true;
    }
    if (!named) // grown inside the ranges it had: the count alone says so
        findings.push_back({ .rule = "bad-sectors-grown",
            .what = what,
            .where = "inside the bad ranges it had",
            .entry = {},
            .positions = latest.profile.positions,
            .start = -1,
            .length = 0 });
}

void fallenRates(
    const ScanForDecline& latest, const std::vector<ScanForDecline>& earlier, std::vector<DeclineFinding>& findings)
{
    const RecordedProfile& now = latest.profile;
    if (now.binBytes <= 0)
        return;
    // Rates of different drive models say nothing about the disc, so only the same model counts;
    // two scans with no model recorded match each other.
    std::vector<const ScanForDecline*> alike;
    for (const ScanForDecline& scan : earlier)
        if (scan.driveModel == latest.driveModel && scan.profile.positions == now.positions
            && scan.profile.binBytes > 0)
            alike.push_back(&scan);
    if (alike.empty())
        return;
    std::vector<double> medians(now.bins.size(), 0);
    std::vector<double> rates;
    for (std::size_t i = 0; i < now.bins.size(); ++i) {
        rates.clear();
        // The bin's middle picks the one earlier bin to compare with, since the bin sizes may
        // differ between scans.
        const std::int64_t middle = static_cast<std::int64_t>(i) * now.binBytes + now.binBytes / 2;
        for (const ScanForDecline* scan : alike)
            if (const ProfileBin* bin = binAt(scan->profile, middle); bin && bin->bytesPerSecond > 0)
                rates.push_back(bin->bytesPerSecond);
        if (rates.empty())
            continue;
        std::sort(rates.begin(), rates.end());
        const std::size_t n = rates.size();
        // The median of 4, 6 and 8 is 6, and of 4, 6, 8 and 10 it is (6 + 8) / 2 = 7. A bin that
        // no earlier scan read keeps 0.
        medians[i] = n % 2 ? rates[n / 2] : (rates[n / 2 - 1] + rates[n / 2]) / 2;
    }
    // A rate of 0 means nothing was read and is no fall. Where the median is 0 no rate is below
    // its half, so bins without a history drop out. Against a median of 8 MB/s, 3.9 has fallen and
    // exactly 4 has not.
    const auto fallen
        = [&](std::size_t i) { return now.bins[i].bytesPerSecond > 0 && now.bins[i].bytesPerSecond < medians[i] / 2; };
    for (const auto& [first, last] : stretches(now, fallen)) {
        const std::int64_t start = static_cast<std::int64_t>(first) * now.binBytes;
        const std::int64_t length = static_cast<std::int64_t>(last - first) * now.binBytes;
        // The words give the rates of the stretch's first bin; the others may have fallen further
        // or less.
        char rate[96];
        std::snprintf(rate, sizeof rate, "%.2f MB/s against an earlier median of %.2f MB/s",
            now.bins[first].bytesPerSecond / 1e6, medians[first] / 1e6);
        findings.push_back(positionFinding("rate-fallen",
            std::string("the read rate fell below half its earlier median (") + rate
                + (latest.driveModel.empty() ? "" : ", drive " + latest.driveModel) + ")",
            now, start, length));
    }
}

} // namespace

// A first scan has nothing to be compared with and gives no findings. previous is null when no
// earlier scan has the same positions, and then the weak-area and bad-sector rules stay silent
// while the other two still run on all of earlier.
std::vector<DeclineFinding> declineOf(const ScanForDecline& latest, const std::vector<ScanForDecline>& earlier)
{
    std::vector<DeclineFinding> findings;
    if (earlier.empty())
        return findings;
    failedEntries(latest, earlier, findings);
    const ScanForDecline* previous = lastOfPositions(earlier, latest.profile.positions);
    weakAreas(latest, previous, findings);
    badSectors(latest, previous, findings);
    fallenRates(latest, earlier, findings);
    return findings;
}

std::string positionText(const std::string& positions, std::int64_t start, std::int64_t length)
{
    if (positions == MediumPositions) {
        const std::int64_t first = start / 2048;
        // The last byte belongs to the stretch, hence the - 1: start 614400 and length 20480 end
        // at byte 634879, so the sectors are 300-309 and not 300-310. A length of 0 is taken as 1
        // and names the one sector at start.
        const std::int64_t last = (start + std::max<std::int64_t>(length, 1) - 1) / 2048;
        return (first == last ? "sector " + std::to_string(first)
                              : "sectors " + std::to_string(first) + "-" + std::to_string(last))
            + " (" + megabytes(start) + "-" + megabytes(start + length) + " MB)";
    }
    return megabytes(start) + "-" + megabytes(start + length) + " MB of the reads";
}

} // namespace orbitest
