/*
 * Draws the read rate of a run as bars over the bytes read, coloured by whether reads succeeded,
 * were slow or weak, or failed. One static paint routine does all the drawing from a painter, an
 * area and the samples, so the widget on screen and the SVG picture come out alike. The samples
 * must be in reading order, with end counting bytes from the start of the run, because bar
 * positions and the total are taken from it. The dialog only wraps the widget with a Close button
 * and hands it the samples once.
 */
#include "ReadProfileChart.h"

#include "SvgDocument.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QPainter>
#include <QSvgGenerator>
#include <QVBoxLayout>

#include <algorithm>

namespace orbitest {

const QColor ReadProfileChart::ReadColor { 0, 128, 0 };
const QColor ReadProfileChart::FailedColor { 220, 0, 0 };
const QColor ReadProfileChart::SlowColor { 255, 140, 0 };

namespace {

constexpr int Margin = 8;
constexpr int AxisLeft = 64; // room for the rate labels
constexpr int AxisBottom = 36; // room for the byte labels and the legend

// Bytes per second; a sample without a measured time counts as 0 instead of dividing by zero.
// 50,000,000 bytes in 2,000,000,000 ns give 25,000,000.
double rateOf(const RateSample& p)
{
    return p.nanoseconds > 0 ? static_cast<double>(p.bytes) * 1e9 / static_cast<double>(p.nanoseconds) : 0.0;
}

// Decimal megabytes, with one decimal below ten: 4,800,000 gives "4.8" and 23,600,000 gives "24".
QString megabytes(double bytes)
{
    return QString::number(bytes / 1e6, 'f', bytes >= 10e6 ? 0 : 1);
}

void paintLegend(QPainter& painter, const QRect& area)
{
    int x = area.left() + AxisLeft;
    const int y = area.bottom() - 12;
    for (const auto& [color, text] : { std::pair { ReadProfileChart::ReadColor, QStringLiteral("read") },
             std::pair { ReadProfileChart::SlowColor, QStringLiteral("slow") },
             std::pair { ReadProfileChart::FailedColor, QStringLiteral("failed") } }) {
        // drawText takes the baseline, so the square runs from 8 above y to sit level with the
        // text. The step of 24 is the 14 before the text plus a gap of 10.
        painter.fillRect(QRect(x, y - 8, 10, 10), color);
        painter.drawText(QPoint(x + 14, y + 1), text);
        x += 24 + painter.fontMetrics().horizontalAdvance(text);
    }
}

} // namespace

ReadProfileChart::ReadProfileChart(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("readProfileChart"));
    setMinimumSize(480, 260);
}

// Takes the samples over and schedules a repaint; the drawing happens later, in paintEvent.
void ReadProfileChart::setProfile(std::vector<RateSample> profile)
{
    m_profile = std::move(profile);
    update();
}

void ReadProfileChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), m_profile);
}

void ReadProfileChart::paint(QPainter& painter, const QRect& area, const std::vector<RateSample>& profile)
{
    painter.fillRect(area, Qt::white);
    painter.setPen(Qt::black);
    // Has to return here, as front() and back() below need at least one sample.
    if (profile.empty()) {
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("No file was read in the last run."));
        return;
    }
    // What is left after the labels: an area of 800 by 400 gives a plot 728 wide and 356 high.
    const QRect plot(area.left() + AxisLeft, area.top() + Margin, area.width() - AxisLeft - Margin,
        area.height() - Margin - AxisBottom);
    // At least 1, since the bar positions are divided by it.
    const double total = static_cast<double>(std::max<std::int64_t>(profile.back().end, 1));
    double top = 0;
    for (const RateSample& p : profile)
        top = std::max(top, rateOf(p));
    // Leaves headroom above the fastest sample: 20 MB/s puts the top at 22 MB/s. The lower limit
    // of 1 avoids a division by zero when every rate is 0.
    top = std::max(top * 1.1, 1.0);

    // One bar a sample, from where the sample began to where it ended.
    std::int64_t begin = profile.front().end - profile.front().bytes;
    for (const RateSample& p : profile) {
        // Both edges are scaled from the run's total, so neighbouring bars meet without gaps. A
        // bar is at least one pixel wide: with a total of 1000 MB and a plot 400 wide, a sample
        // from 250 to 251 MB has both edges at 100 and is drawn from 100 to 101.
        const int left = plot.left() + static_cast<int>(static_cast<double>(begin) / total * plot.width());
        const int right
            = std::max(left + 1, plot.left() + static_cast<int>(static_cast<double>(p.end) / total * plot.width()));
        const int height = static_cast<int>(rateOf(p) / top * plot.height());
        // A failure or a weak or slow read in a fast sample still shows: its bar reaches at least a
        // tenth up.
        const bool weak = p.weak || p.slow;
        const int shown = (p.failed || weak) ? std::max(height, plot.height() / 10) : height;
        // The bar ends one pixel above plot.bottom(), where the axis is drawn.
        const QRect bar(left, plot.bottom() - shown, right - left, shown);
        if (p.failed && weak) {
            // Both show: the failure below, the weak area above it, neither hiding the other.
            const int upper = std::max(1, shown / 2);
            // The two parts share the bar without overlap: with shown at 35, upper is 17, so the
            // lower 18 pixels are red and the upper 17 orange.
            painter.fillRect(bar.adjusted(0, upper, 0, 0), FailedColor);
            painter.fillRect(bar.adjusted(0, 0, 0, upper - shown), SlowColor);
        } else {
            painter.fillRect(bar, p.failed ? FailedColor : weak ? SlowColor : ReadColor);
        }
        begin = p.end;
    }

    painter.setPen(Qt::black);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    const int textHeight = painter.fontMetrics().height();
    painter.drawText(QRect(area.left(), plot.top() - textHeight / 2, AxisLeft - 4, textHeight),
        Qt::AlignRight | Qt::AlignVCenter, megabytes(top) + QStringLiteral(" MB/s"));
    painter.drawText(QRect(area.left(), plot.bottom() - textHeight / 2, AxisLeft - 4, textHeight),
        Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0"));
    painter.drawText(QRect(plot.left(), plot.bottom() + 2, plot.width(), textHeight), Qt::AlignRight | Qt::AlignTop,
        megabytes(total) + QStringLiteral(" MB read"));
    paintLegend(painter, area);
}

// Needs no widget, so saveReport can call it without opening the dialog.
QByteArray ReadProfileChart::svg(const std::vector<RateSample>& profile, const QSize& size)
{
    return svgDocument(size, QStringLiteral("Read profile"),
        QStringLiteral("Read rate over the bytes read; failures in red, weak areas in orange"),
        [&](QPainter& painter, const QRect& area) { paint(painter, area, profile); });
}

// The chart and the buttons are children of the dialog and are deleted with it.
ReadProfileDialog::ReadProfileDialog(std::vector<RateSample> profile, QWidget* parent)
    : QDialog(parent)
    , m_chart(new ReadProfileChart(this))
{
    setObjectName(QStringLiteral("readProfileDialog"));
    setWindowTitle(QStringLiteral("Read profile"));
    m_chart->setProfile(std::move(profile));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // A Close button has the reject role, so it arrives as rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    // The stretch of 1 gives the chart the extra height when the dialog grows.
    layout->addWidget(m_chart, 1);
    layout->addWidget(buttons);
}

} // namespace orbitest
