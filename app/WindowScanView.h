#pragma once

#include "EventPump.h"

#include "engine/ScanView.h"

namespace orbitest {

class GaugeWidget;
class StatusPanels;

// What the walks report, shown in the main window: the gauge, the activity panel (status panel
// 1) and the event pump.
class WindowScanView final : public ScanView {
public:
    WindowScanView(GaugeWidget* gauge, StatusPanels* status, EventPump& pump)
        : m_gauge(gauge)
        , m_status(status)
        , m_pump(pump)
    {
    }

    void progressChanged(int progress) override;
    void colorChanged(GaugeColor color) override;
    void activityChanged(const std::string& text) override;
    void yield() override { m_pump.yield(); }

private:
    GaugeWidget* m_gauge;
    StatusPanels* m_status;
    EventPump& m_pump;
};

} // namespace orbitest
