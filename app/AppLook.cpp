/*
 * Supplies the look the program's windows share: icon, fonts, widget colours and a choice of
 * background by contrast. The only state kept is the one-time resource registration in
 * programIcon. readableBackground compares candidates by contrastRatio, which rests on
 * relativeLuminance.
 */
#include "AppLook.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cmath>

// The resources live in a static library, whose registration the linker would otherwise drop;
// Q_INIT_RESOURCE must be called from the global namespace.
static void initOrbitestResources()
{
    Q_INIT_RESOURCE(orbitest);
}

namespace orbitest {

void nameApplication()
{
    QApplication::setApplicationName(QStringLiteral("Orbitest"));
    QApplication::setDesktopFileName(QStringLiteral("io.github.orbitest.Orbitest"));
}

QIcon programIcon()
{
    // As a function static this registers the resources once, on the first call, and before the
    // icon's path is looked up.
    static const bool registered = (initOrbitestResources(), true);
    (void)registered;
    return QIcon(QStringLiteral(":/orbitest/orbitest.png"));
}

QFont pixelFont(const QString& family, int pixelHeight, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

QFont pointFont(const QString& family, int points, bool bold)
{
    QFont font(family, points);
    font.setBold(bold);
    return font;
}

namespace {

// Linearises each channel and adds them by weight. The weights sum to 1, so black gives 0 and
// white 1; alpha plays no part.
double relativeLuminance(const QColor& color)
{
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

constexpr double ReadableContrast = 4.5;

} // namespace

QString withMnemonic(const QString& caption)
{
    return caption.isEmpty() ? caption : QLatin1Char('&') + caption;
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Lime text with white preferred: white reaches about 1.37 and Silver 1.33, both under 4.5, so the
// last step compares white with black, and black wins at about 15.3.
QColor readableBackground(const QColor& text, const QColor& preferred)
{
    for (const QColor& candidate : { preferred, Silver })
        if (contrastRatio(text, candidate) >= ReadableContrast)
            return candidate;
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    return contrastRatio(text, white) >= contrastRatio(text, black) ? white : black;
}

void setBackground(QWidget* widget, const QColor& color)
{
    // Starting from the widget's current palette keeps its other roles, so this and setTextColor
    // can be called in either order.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

} // namespace orbitest
