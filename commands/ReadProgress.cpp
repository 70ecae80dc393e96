#include "ReadProgress.h"

#include <cstdio>
#include <iterator>

namespace orbitest {

void ReadRate::sample(std::int64_t bytesRead, std::int64_t nowNs)
{
    if (bytesRead < m_bytes || m_bytes < 0) {
        m_windowBytes = bytesRead;
        m_windowNs = nowNs;
        m_rate = 0;
    }
    m_bytes = bytesRead;
    m_nowNs = nowNs;
    const std::int64_t span = nowNs - m_windowNs;
    if (span >= 500'000'000)
        m_rate = static_cast<double>(bytesRead - m_windowBytes) * 1e9 / static_cast<double>(span);
    // The window moves on in steps: its start follows the present, WindowNs behind it, by
    // taking the average it has so far as the bytes up to its new start.
    if (span > WindowNs) {
        m_windowBytes = bytesRead - static_cast<std::int64_t>(m_rate * static_cast<double>(WindowNs) / 1e9);
        m_windowNs = nowNs - WindowNs;
    }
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

std::string readProgressText(std::int64_t bytesRead, double bytesPerSecond, const ReadGoal& goal)
{
    std::string text = byteAmountText(static_cast<double>(bytesRead)) + " read";
    if (bytesPerSecond <= 0)
        return text;
    text += ", " + byteAmountText(bytesPerSecond) + "/s";
    if (goal.medium) {
        char speed[48];
        std::snprintf(speed, sizeof speed, " (%.1fx %.*s)",
            bytesPerSecond / static_cast<double>(goal.medium->bytesPerSecond),
            static_cast<int>(goal.medium->name.size()), goal.medium->name.data());
        text += speed;
    }
    if (goal.usedBytes > bytesRead)
        text += ", "
            + durationText(static_cast<std::int64_t>(static_cast<double>(goal.usedBytes - bytesRead) / bytesPerSecond))
            + " to go";
    return text;
}

} // namespace orbitest
