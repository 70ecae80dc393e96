#include "ScanState.h"

#include <algorithm>

namespace orbitest {

long long roundHalfEven(double x)
{
    // Plain arithmetic instead of std::floor, which is a library call on the baseline x86-64
    // target: the file pass rounds a percentage for every 2048-byte block.
    auto floor = static_cast<long long>(x); // towards zero
    // The cast cuts towards zero, so a negative fraction needs one step down: -2.5 becomes -2,
    // then -3; diff is 0.5, and the odd -3 goes up to -2.
    if (x < 0 && static_cast<double>(floor) != x)
        --floor;
    const double diff = x - static_cast<double>(floor);
    if (diff > 0.5)
        return floor + 1;
    if (diff < 0.5)
        return floor;
    return (floor % 2 == 0) ? floor : floor + 1;
}

long long roundPercent(double part, double whole)
{
    if (whole == 0)
        return 0;
    // 1 of 8 is 12.5 and gives 12; 3 of 8 is 37.5 and gives 38.
    return roundHalfEven(part / whole * 100.0);
}

std::int64_t nextPercentAt(long long percent, std::int64_t whole)
{
    // The percentage can only change where part / whole * 100 reaches percent + 0.5; the margin
    // takes in what the floating-point division of roundPercent may be off by.
    const double exact = (static_cast<double>(percent) + 0.5) * static_cast<double>(whole) / 100.0;
    const auto below = static_cast<std::int64_t>(exact);
    return below - below / (std::int64_t { 1 } << 40) - 2;
}

void Gauge::setProgress(long long value)
{
    const int clamped = static_cast<int>(std::clamp<long long>(value, 0, 100));
    if (clamped == m_progress)
        return;
    m_progress = clamped;
    if (m_view)
        m_view->progressChanged(clamped);
}

void Gauge::setColor(GaugeColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    if (m_view)
        m_view->colorChanged(color);
}

void ScanState::clearRun()
{
    workList.clear();
    passed.clear();
    failed.clear();
    failures.clear();
    profile.clear();
    notes.clear();
    unfinished.clear();
    discSeen = false;
    // A command that only walks the directories reports no bytes: none of the last command's.
    totalBytes = 0;
    bytesRead.store(0, std::memory_order_relaxed);
    walked.filesListed.store(0, std::memory_order_relaxed);
    walked.everythingListed.store(false, std::memory_order_relaxed);
    walked.filesMeasured.store(0, std::memory_order_relaxed);
    walked.bytesMeasured.store(0, std::memory_order_relaxed);
}

void ScanState::setActivity(std::string text)
{
    if (text == m_activity)
        return;
    m_activity = std::move(text);
    m_view->activityChanged(m_activity);
}

void ScanState::fail(std::string_view entry, const Failure& why)
{
    failed.append(entry);
    failures.add(failed.count() - 1, why);
}

void ScanState::setView(ScanView* view)
{
    // m_view is never null, so setActivity and yield call it untested; the gauge gets the null
    // itself and tests for it.
    m_view = view ? view : &m_nullView;
    gauge.setView(view);
}

} // namespace orbitest
