/*
 * Turns a running byte count into a smoothed rate, and then into short texts for amount, speed and
 * time to go. ReadRate gathers the samples, readProgressParts words the figures against a goal,
 * and readProgressText joins the parts that are not empty. runGoal can supply that goal,
 * estimating it from the walk's counters when the drive gives no used bytes.
 */
#include "ReadProgress.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace orbitest {

void ReadRate::sample(std::int64_t bytesRead, std::int64_t nowNs)
{
    if (bytesRead < m_bytes) {
        m_samples.clear();
        m_rate = 0;
    }
    m_bytes = bytesRead;
    m_samples.push_back({ nowNs, bytesRead });
    // Keep the samples of the window, and the last one before it as its start.
    while (m_samples.size() > 2 && nowNs - m_samples[1].ns >= WindowNs)
        m_samples.pop_front();
    const Sample& first = m_samples.front();
    const std::int64_t span = nowNs - first.ns;
    // Under half a second of span the previous rate stands, 0 after a restart; this also keeps the
    // division away from a zero span.
    if (span >= 500'000'000)
        m_rate = static_cast<double>(bytesRead - first.bytes) * 1e9 / static_cast<double>(span);
}

std::string byteAmountText(double bytes)
{
    static constexpr const char* Units[] = { "B", "kB", "MB", "GB", "TB", "PB" };
    std::size_t unit = 0;
    while (bytes >= 1000 && unit + 1 < std::size(Units)) {
        bytes /= 1000;
        ++unit;
    }
    char text[32];
    if (unit == 0 || bytes >= 100)
        std::snprintf(text, sizeof text, "%.0f %s", bytes, Units[unit]);
    else if (bytes >= 10)
        std::snprintf(text, sizeof text, "%.1f %s", bytes, Units[unit]);
    else
        std::snprintf(text, sizeof text, "%.2f %s", bytes, Units[unit]);
    return text;
}

std::string durationText(std::int64_t seconds)
{
    char text[32];
    if (seconds < 60)
        std::snprintf(text, sizeof text, "%lld s", static_cast<long long>(seconds));
    else if (seconds < 3600)
        std::snprintf(text, sizeof text, "%lld min %02lld s", static_cast<long long>(seconds / 60),
            static_cast<long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%lld h %02lld min", static_cast<long long>(seconds / 3600),
            static_cast<long long>(seconds % 3600 / 60));
    return text;
}

ReadProgressParts readProgressParts(std::int64_t bytesRead, double bytesPerSecond, const ReadGoal& goal)
{
    ReadProgressParts parts;
    parts.bytesRead = byteAmountText(static_cast<double>(bytesRead)) + " read";
    // Without a rate the time to go stays empty too, since it divides by the rate.
    if (bytesPerSecond <= 0)
        return parts;
    parts.rate = byteAmountText(bytesPerSecond) + "/s";
    if (goal.medium) {
        char speed[48];
        // The name is printed by its length, so it needs no terminating null.
        std::snprintf(speed, sizeof speed, " (%.1fx %.*s)",
            bytesPerSecond / static_cast<double>(goal.medium->bytesPerSecond),
            static_cast<int>(goal.medium->name.size()), goal.medium->name.data());
        parts.rate += speed;
    }
    // With 1,976,000,000 bytes left at 10,400,000 a second this gives 190 s, worded "3 min 10 s to
    // go".
    if (goal.usedBytes > bytesRead)
        parts.timeToGo = (goal.approximate ? "about " : "")
            + durationText(static_cast<std::int64_t>(static_cast<double>(goal.usedBytes - bytesRead) / bytesPerSecond))
            + " to go";
    return parts;
}

std::string readProgressText(std::int64_t bytesRead, double bytesPerSecond, const ReadGoal& goal)
{
    const ReadProgressParts parts = readProgressParts(bytesRead, bytesPerSecond, goal);
    std::string text = parts.bytesRead;
    for (const std::string* part : { &parts.rate, &parts.timeToGo }) {
        if (!part->empty())
            text += ", " + *part;
    }
    return text;
}

ReadGoal runGoal(const ReadGoal& drive, const ScanState::WalkProgress& walked)
{
    if (drive.usedBytes > 0)
        return drive;
    ReadGoal goal = drive;
    const std::int64_t measured = walked.filesMeasured.load(std::memory_order_relaxed);
    const std::int64_t bytes = walked.bytesMeasured.load(std::memory_order_relaxed);
    if (measured <= 0)
        return goal;
    const std::int64_t listed = walked.filesListed.load(std::memory_order_relaxed);
    // The relaxed loads are no single snapshot, so a listed count behind the measured one is taken
    // as nothing ahead.
    const std::int64_t ahead = std::max<std::int64_t>(listed - measured, 0);
    // 10 files measuring 1,000 bytes together and 30 listed give 1,000 + 20 * 100 = 3,000.
    goal.usedBytes = bytes + ahead * (bytes / measured);
    // Even with nothing ahead the walk may still list more files, so the goal stays approximate
    // until it has finished.
    goal.approximate = ahead > 0 || !walked.everythingListed.load(std::memory_order_relaxed);
    return goal;
}

} // namespace orbitest
