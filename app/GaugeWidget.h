#pragma once

#include "engine/ScanView.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

namespace orbitest {

// The progress gauge: a horizontal bar from 0 to 100 in the fore colour on a black ground,
// with the percentage ("10%") in bold in its middle, drawn in the inverse of whatever lies
// beneath each of its pixels, so it stays readable on the bar, on the ground and across the
// edge between them.
class GaugeWidget : public QWidget {
    Q_OBJECT

public:
    explicit GaugeWidget(QWidget* parent = nullptr);

    // Values below 0 show as 0, above 100 as 100.
    void setProgress(int progress);
    [[nodiscard]] int progress() const { return m_progress; }

    void setColor(GaugeColor color);
    [[nodiscard]] GaugeColor foreColor() const { return m_color; }

    // The bar's colour as painted: yellow, red or green.
    [[nodiscard]] static QColor colorOf(GaugeColor color);

    // While one read has waited for the disc a second or more: for how many seconds (0: none).
    // The text then tells the wait instead of the percentage.
    void setWaitSeconds(int seconds);
    [[nodiscard]] int waitSeconds() const { return m_waitSeconds; }

    // The running command's reads beside the percentage: the ways to say them, the fullest
    // first ("5.10 MB/s (3.7x DVD), about 3 min to go", ..., "3 min to go"); the gauge shows the
    // first that fits whole beside the percentage in its font at its width, none when none fits.
    // Empty: the percentage alone.
    void setReads(const QStringList& fullestFirst);

    // The text in the middle: "%d%%" and the reads that fit, or "Waiting N s" while a read waits.
    [[nodiscard]] QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void repaintLater();

    bool m_repaintPending = false;
    QStringList m_reads;
    int m_progress = 0;
    int m_waitSeconds = 0;
    GaugeColor m_color = GaugeColor::Yellow;
};

} // namespace orbitest
