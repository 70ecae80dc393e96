#include "HistoryChart.h"

#include "SvgDocument.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orbitest {
namespace {

constexpr int Margin = 8;
constexpr int AxisLeft = 84; // room for the rate labels: "1234 MB/s"
constexpr int MarkRow = 4; // the height of a scan's row of marks
constexpr int LegendHeight = 18;

const QColor CurveColor { 0, 90, 200 };
const QColor FailedColor { 220, 0, 0 };
const QColor WeakColor { 255, 140, 0 };

std::int64_t extentOf(const ScanRow& scan)
{
    return scan.profile.binBytes * static_cast<std::int64_t>(scan.profile.bins.size());
}

// Older scans paler: the newest at full strength, the oldest at a fifth.
int alphaOf(std::size_t index, std::size_t count)
{
    if (count <= 1)
        return 255;
    return 51 + static_cast<int>(204.0 * static_cast<double>(index) / static_cast<double>(count - 1));
}

} // namespace

HistoryChart::HistoryChart(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("historyChart"));
    setMinimumSize(520, 260);
}

void HistoryChart::setScans(std::vector<ScanRow> scans)
{
    m_scans = std::move(scans);
    update();
}

void HistoryChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), m_scans);
}

std::vector<const ScanRow*> HistoryChart::drawn(const std::vector<ScanRow>& scans)
{
    std::vector<const ScanRow*> shown;
    if (scans.empty())
        return shown;
    const std::string& positions = scans.back().profile.positions;
    for (const ScanRow& scan : scans)
        if (scan.profile.positions == positions && !scan.profile.bins.empty() && scan.profile.binBytes > 0)
            shown.push_back(&scan);
    return shown;
}

void HistoryChart::paint(QPainter& painter, const QRect& area, const std::vector<ScanRow>& scans)
{
    painter.fillRect(area, Qt::white);
    painter.setPen(Qt::black);
    const std::vector<const ScanRow*> shown = drawn(scans);
    if (shown.empty()) {
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("No scan of this disc has a read profile."));
        return;
    }
    const int marksHeight = MarkRow * static_cast<int>(shown.size()) + 4;
    const QRect plot(area.left() + AxisLeft, area.top() + Margin, area.width() - AxisLeft - Margin,
        area.height() - 2 * Margin - marksHeight - LegendHeight - painter.fontMetrics().height());
    std::int64_t extent = 1;
    double top = 1;
    for (const ScanRow* scan : shown) {
        extent = std::max(extent, extentOf(*scan));
        for (const ProfileBin& bin : scan->profile.bins)
            top = std::max(top, bin.bytesPerSecond);
    }
    top *= 1.1;
    const auto xOf = [&](std::int64_t position) {
        return plot.left() + static_cast<double>(position) / static_cast<double>(extent) * plot.width();
    };
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (std::size_t s = 0; s < shown.size(); ++s) {
        const RecordedProfile& profile = shown[s]->profile;
        QColor color = CurveColor;
        color.setAlpha(alphaOf(s, shown.size()));
        QPainterPath path;
        bool open = false;
        for (std::size_t i = 0; i < profile.bins.size(); ++i) {
            const ProfileBin& bin = profile.bins[i];
            if (bin.bytesPerSecond <= 0) {
                open = false; // nothing read here: a gap in the curve
                continue;
            }
            const double x = xOf(static_cast<std::int64_t>(i) * profile.binBytes + profile.binBytes / 2);
            const double y = plot.bottom() - bin.bytesPerSecond / top * plot.height();
            if (open)
                path.lineTo(x, y);
            else
                path.moveTo(x, y);
            open = true;
        }
        painter.setPen(QPen(color, s + 1 == shown.size() ? 2.0 : 1.2));
        painter.drawPath(path);
        // The scan's row of marks, the newest at the bottom.
        const int row = plot.bottom() + 4 + MarkRow * static_cast<int>(s);
        for (std::size_t i = 0; i < profile.bins.size(); ++i) {
            const ProfileBin& bin = profile.bins[i];
            if (!bin.failed && !bin.weak && !bin.slow)
                continue;
            QColor mark = bin.failed ? FailedColor : WeakColor;
            mark.setAlpha(alphaOf(s, shown.size()));
            const double left = xOf(static_cast<std::int64_t>(i) * profile.binBytes);
            const double right = std::max(left + 2, xOf(static_cast<std::int64_t>(i + 1) * profile.binBytes));
            painter.fillRect(QRectF(left, row, right - left, MarkRow - 1), mark);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::black);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    const int textHeight = painter.fontMetrics().height();
    painter.drawText(QRect(area.left(), plot.top() - textHeight / 2, AxisLeft - 4, textHeight),
        Qt::AlignRight | Qt::AlignVCenter,
        QString::number(top / 1e6, 'f', top >= 100e6 ? 0 : 1) + QStringLiteral(" MB/s"));
    painter.drawText(QRect(area.left(), plot.bottom() - textHeight / 2, AxisLeft - 4, textHeight),
        Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0"));
    const bool medium = shown.back()->profile.positions == MediumPositions;
    const int below = plot.bottom() + marksHeight;
    painter.drawText(QRect(plot.left(), below, plot.width(), textHeight), Qt::AlignRight | Qt::AlignTop,
        QString::number(static_cast<double>(extent) / 1e6, 'f', 1)
            + (medium ? QStringLiteral(" MB of the medium") : QStringLiteral(" MB read")));
    // The legend: the oldest and the newest scan's dates, and the marks.
    const int y = area.bottom() - 4;
    int x = plot.left();
    const auto legend = [&](const QColor& color, const QString& text) {
        painter.fillRect(QRect(x, y - 9, 12, 8), color);
        painter.drawText(QPoint(x + 16, y), text);
        x += 28 + painter.fontMetrics().horizontalAdvance(text);
    };
    QColor oldest = CurveColor;
    oldest.setAlpha(alphaOf(0, shown.size()));
    if (shown.size() > 1)
        legend(oldest, QString::fromStdString(shown.front()->date));
    legend(CurveColor, QString::fromStdString(shown.back()->date));
    legend(FailedColor, QStringLiteral("failed"));
    legend(WeakColor, QStringLiteral("weak or slow"));
}

QByteArray HistoryChart::svg(const std::vector<ScanRow>& scans, const QSize& size)
{
    return svgDocument(size, QStringLiteral("Disc history"),
        QStringLiteral("The read profiles of a disc's scans by position, older ones paler"),
        [&](QPainter& painter, const QRect& area) { paint(painter, area, scans); });
}

} // namespace orbitest
