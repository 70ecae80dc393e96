#include "AppLook.h"

#include <QApplication>
#include <QWidget>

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

void setBackground(QWidget* widget, const QColor& color)
{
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
