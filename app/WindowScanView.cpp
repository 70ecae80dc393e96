/*
 * Passes each report of a scan straight to the widget that shows it, keeping no copy; texts are
 * taken as UTF-8.
 */
#include "WindowScanView.h"

#include "GaugeWidget.h"
#include "StatusPanels.h"

namespace orbitest {

void WindowScanView::progressChanged(int progress)
{
    m_gauge->setProgress(progress);
}

void WindowScanView::colorChanged(GaugeColor color)
{
    m_gauge->setColor(color);
}

void WindowScanView::activityChanged(const std::string& text)
{
    m_status->setPanelText(1, QString::fromStdString(text));
}

} // namespace orbitest
