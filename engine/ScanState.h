#pragma once

#include "FileSystem.h"
#include "ScanView.h"
#include "StringList.h"

#include <cstdint>
#include <string>

namespace orbitest {

// The four scan settings. Loaded as stored; the engine makes no range check of its own.
struct ScanSettings {
    std::int32_t Turns = 0; // failed existence checks the directory walk tolerates
    std::int32_t WaitSeconds = 0; // time limit of one block read; below 1 counts as 1
    std::string Drive; // at most two characters; one NUL character means no drive
    bool MarkZeroLength = false; // files of length 0 count as failed
};

inline constexpr char NoDrive[] = { '\0', '\0' };

// The gauge: Progress clamped to 0..100 and the bar's colour, forwarded to a view.
class Gauge {
public:
    void setView(ScanView* view) { m_view = view; }
    void setProgress(long long value);
    void setForeColor(GaugeColor color);
    [[nodiscard]] int Progress() const { return m_progress; }
    [[nodiscard]] GaugeColor ForeColor() const { return m_foreColor; }

private:
    ScanView* m_view = nullptr;
    int m_progress = 0;
    GaugeColor m_foreColor = GaugeColor::Yellow;
};

// part / whole * 100 in floating point, rounded to the nearest integer, a half to even.
[[nodiscard]] long long roundPercent(double part, double whole);
// Round-half-to-even of x.
[[nodiscard]] long long roundHalfEven(double x);

// The one body of data that every walk, command and the settings share.
// Field names are the program's own vocabulary, so they keep their capitals.
struct ScanState {
    ScanState() = default;
    ScanState(const ScanState&) = delete;
    ScanState& operator=(const ScanState&) = delete;

    ::orbitest::ScanSettings ScanSettings;
    std::string ScanRoot; // where the walks start; ends with "\"; empty until configured
    bool StopRequested = false; // set by a confirmed STOP or a failed reference listing
    std::int64_t TotalBytes = 0;
    ::orbitest::SearchRec SearchRec;
    StringList PathBox; // work list (hidden); the reference entries during a compare
    StringList Tested; // pass list
    StringList Netested; // fail list
    Gauge Gauge1;

    [[nodiscard]] const std::string& activity() const { return m_activity; }
    void setActivity(std::string text);
    void setView(ScanView* view);
    [[nodiscard]] ScanView& view() { return *m_view; }
    void yield() { m_view->yield(); }

private:
    NullScanView m_nullView;
    ScanView* m_view = &m_nullView;
    std::string m_activity;
};

} // namespace orbitest
