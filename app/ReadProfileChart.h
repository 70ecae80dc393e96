#pragma once

#include "engine/ReadTiming.h"

#include <QByteArray>
#include <QDialog>
#include <QWidget>

#include <vector>

class QPainter;

namespace orbitest {

// The read profile of a run as a chart: the read rate (MB/s, upwards) over the bytes read
// (across), one bar a sample; a sample in which a file's read failed is red, one that holds a
// weak area or a read slower than the limit orange (one that holds both red below orange), the
// others green. An empty profile (no file was read) says so.
class ReadProfileChart : public QWidget {
    Q_OBJECT

public:
    explicit ReadProfileChart(QWidget* parent = nullptr);

    void setProfile(std::vector<RateSample> profile);
    [[nodiscard]] const std::vector<RateSample>& profile() const { return m_profile; }

    // Paints profile into area: the one drawing the window shows and the SVG file holds.
    static void paint(QPainter& painter, const QRect& area, const std::vector<RateSample>& profile);
    // The chart as an SVG document of size pixels.
    [[nodiscard]] static QByteArray svg(const std::vector<RateSample>& profile, const QSize& size);

    // The colours of the bars.
    static const QColor ReadColor;
    static const QColor FailedColor;
    static const QColor SlowColor;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<RateSample> m_profile;
};

// "Read profile": a window of its own over the chart of the last run, closed with its button.
class ReadProfileDialog : public QDialog {
    Q_OBJECT

public:
    ReadProfileDialog(std::vector<RateSample> profile, QWidget* parent = nullptr);
    [[nodiscard]] ReadProfileChart* chart() const { return m_chart; }

private:
    ReadProfileChart* m_chart;
};

} // namespace orbitest
