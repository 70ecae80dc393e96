#pragma once

#include "engine/ScanState.h"

#include <cstdint>
#include <string>

namespace orbitest::cli {

// The scan view of the command line. Its yield turns a stop signal into a confirmed STOP (once
// per signal). With showProgress it keeps one progress line on standard error, redrawn at most
// every 100 ms and cleared by finish(); without it, it shows nothing.
class TerminalView final : public ScanView {
public:
    TerminalView(ScanState& state, bool showProgress);

    void progressChanged(int progress) override;
    void colorChanged(GaugeColor) override { }
    void activityChanged(const std::string& text) override;
    void yield() override;
    bool yieldsReturnAtOnce() const override { return true; }

    // Clears the progress line, if one is shown.
    void finish();

private:
    void draw(bool force);

    ScanState& m_state;
    bool m_showProgress;
    bool m_stopPassedOn = false;
    bool m_lineShown = false;
    int m_progress = 0;
    std::string m_activity;
    std::int64_t m_lastDrawNs = 0;
};

} // namespace orbitest::cli
