#pragma once

#include "catalogue/Catalogue.h"

#include <QByteArray>
#include <QWidget>

#include <vector>

class QPainter;

namespace orbitest {

// The read profiles of one disc's scans laid over each other by position: one line a scan, the
// read rate (upwards) over the position on the medium or in the reads (across), the newest in
// full colour and each older one paler; below the curves, a mark where a scan met a failure (red)
// or a weak or slow area (orange), a row of marks a scan. Only scans of one kind of positions are
// laid over each other: those of the newest scan's.
class HistoryChart : public QWidget {
    Q_OBJECT

public:
    explicit HistoryChart(QWidget* parent = nullptr);

    // scans oldest first, as Catalogue::scansOf gives them.
    void setScans(std::vector<ScanRow> scans);
    [[nodiscard]] const std::vector<ScanRow>& scans() const { return m_scans; }
    // The scans the chart draws: those whose positions are the newest's, with a profile.
    [[nodiscard]] static std::vector<const ScanRow*> drawn(const std::vector<ScanRow>& scans);

    static void paint(QPainter& painter, const QRect& area, const std::vector<ScanRow>& scans);
    // The chart as an SVG document of size pixels.
    [[nodiscard]] static QByteArray svg(const std::vector<ScanRow>& scans, const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<ScanRow> m_scans;
};

} // namespace orbitest
