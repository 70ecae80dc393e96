#include "GaugeWidget.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace orbitest {

GaugeWidget::GaugeWidget(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

void GaugeWidget::setProgress(int progress)
{
    progress = std::clamp(progress, 0, 100);
    if (progress == m_progress)
        return;
    m_progress = progress;
    repaintLater();
}

void GaugeWidget::setColor(GaugeColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    repaintLater();
}

void GaugeWidget::repaintLater()
{
    // A read moves the gauge every 2048 bytes, many times a frame; asking for a repaint once
    // until it has been painted keeps that bookkeeping off the read loop.
    if (m_repaintPending)
        return;
    m_repaintPending = true;
    update();
}

QColor GaugeWidget::colorOf(GaugeColor color)
{
    switch (color) {
    case GaugeColor::Red:
        return Qt::red;
    case GaugeColor::Green:
        return QColor(0, 128, 0);
    case GaugeColor::Yellow:
        break;
    }
    return Qt::yellow;
}

void GaugeWidget::setWaitSeconds(int seconds)
{
    seconds = std::max(seconds, 0);
    if (seconds == m_waitSeconds)
        return;
    m_waitSeconds = seconds;
    repaintLater();
}

void GaugeWidget::setReads(const QStringList& fullestFirst)
{
    if (fullestFirst == m_reads)
        return;
    m_reads = fullestFirst;
    setToolTip(m_reads.isEmpty() ? QString() : m_reads.front());
    repaintLater();
}

QString GaugeWidget::text() const
{
    if (m_waitSeconds > 0)
        return QStringLiteral("Waiting %1 s").arg(m_waitSeconds);
    const QString percent = QString::asprintf("%d%%", m_progress);
    // Whole or not at all: a few pixels of the frame and margin stay free on either side.
    const int room = width() - 8;
    const QFontMetrics metrics(font());
    for (const QString& reads : m_reads) {
        const QString text = percent + QStringLiteral("  ") + reads;
        if (metrics.horizontalAdvance(text) <= room)
            return text;
    }
    return percent;
}

void GaugeWidget::paintEvent(QPaintEvent*)
{
    m_repaintPending = false;
    QPainter painter(this);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(rect(), Qt::black);
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    QRect bar = inner;
    bar.setWidth(inner.width() * m_progress / 100);
    painter.fillRect(bar, colorOf(m_color));

    // White under Difference turns every pixel into its inverse: blue on yellow, white on black.
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.setPen(Qt::white);
    painter.drawText(inner, Qt::AlignCenter, text());
}

} // namespace orbitest
