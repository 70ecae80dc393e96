#include "ScanState.h"

#include <algorithm>
#include <cmath>

namespace orbitest {

long long roundHalfEven(double x)
{
    // nearbyint rounds in the current mode, which is round-to-nearest-even unless a caller
    // changed it; say so explicitly instead of trusting the environment.
    const double floor = std::floor(x);
    const double diff = x - floor;
    if (diff > 0.5)
        return static_cast<long long>(floor) + 1;
    if (diff < 0.5)
        return static_cast<long long>(floor);
    const auto f = static_cast<long long>(floor);
    return (f % 2 == 0) ? f : f + 1;
}

long long roundPercent(double part, double whole)
{
    if (whole == 0)
        return 0;
    return roundHalfEven(part / whole * 100.0);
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

void Gauge::setForeColor(GaugeColor color)
{
    if (color == m_foreColor)
        return;
    m_foreColor = color;
    if (m_view)
        m_view->foreColorChanged(color);
}

void ScanState::setActivity(std::string text)
{
    if (text == m_activity)
        return;
    m_activity = std::move(text);
    m_view->activityChanged(m_activity);
}

void ScanState::setView(ScanView* view)
{
    m_view = view ? view : &m_nullView;
    Gauge1.setView(view);
}

} // namespace orbitest
