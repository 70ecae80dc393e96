#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QSvgGenerator>

namespace orbitest {

// A chart as an SVG document of size pixels, with its title and description: paint(painter,
// area) draws it, the same drawing the window shows.
template <typename Paint>
[[nodiscard]] QByteArray svgDocument(const QSize& size, const QString& title, const QString& description, Paint&& paint)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(title);
    generator.setDescription(description);
    {
        QPainter painter(&generator);
        paint(painter, QRect(QPoint(0, 0), size));
    }
    return buffer.data();
}

} // namespace orbitest
