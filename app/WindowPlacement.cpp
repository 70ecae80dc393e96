/*
 * Works out where a window goes and puts it there, centred over another one or at a wanted corner,
 * and keeps a window corner in a small JSON file between runs. Both placing functions choose a
 * screen, estimate the frame, let a pure geometry function fit the result into that screen's
 * available area, and only then touch the window. placeCentred sets the client rectangle,
 * placeOnScreen the corner of the frame.
 */
#include "WindowPlacement.h"

#include "platform/ConfigDirectory.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace orbitest {

namespace {

// The margins a window manager has drawn around a shown top-level window.
QMargins frameOf(const QWidget* window)
{
    if (!window || !window->isWindow() || !window->isVisible())
        return {};
    const QRect client = window->geometry();
    const QRect frame = window->frameGeometry();
    // QRect's right() and bottom() are one less than left + width and top + height; the one
    // cancels out in these differences.
    return { client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
        frame.bottom() - client.bottom() };
}

QString windowPlaceFile()
{
    const std::string folder = orbitestConfigDirectory();
    return folder.empty() ? QString()
                          : QFile::decodeName(QByteArray::fromStdString(folder)) + QStringLiteral("/window.json");
}

// Null margins mean either no frame or nothing to measure one by; placeOnScreen tells the two
// apart by the frameless flag.
QMargins frameEstimate(const QWidget* window, const QWidget* over)
{
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    const QWidget* reference = over ? over->window() : nullptr;
    if (const QMargins margins = frameOf(reference); !margins.isNull())
        return margins;
    for (const QWidget* shown : QApplication::topLevelWidgets()) {
        if (shown == window || shown->windowFlags().testFlag(Qt::FramelessWindowHint))
            continue;
        if (const QMargins margins = frameOf(shown); !margins.isNull())
            return margins;
    }
    return {};
}

// One axis: the start of a span of length `length` centred on `centre`, kept (with `before` and
// `after` of frame) inside [low, high).
int placedStart(int length, int centre, int before, int after, int low, int high)
{
    const int start = centre - length / 2;
    // The low edge is applied last, so it wins when the span does not fit. Length 400 centred on
    // 100 in [0, 1920) with 4 of frame each side: start is -100, the upper limit 1516, the result
    // 4.
    return std::max(low + before, std::min(start, high - after - length));
}

} // namespace

QRect placedOnScreen(QSize size, QPoint centre, QMargins frame, const QRect& available)
{
    // Shrunk before it is placed: with 1920 available and 4 of frame each side, a width of 2000
    // becomes 1912, which then starts at 4.
    const int width = std::min(size.width(), available.width() - frame.left() - frame.right());
    const int height = std::min(size.height(), available.height() - frame.top() - frame.bottom());
    const int x = placedStart(
        width, centre.x(), frame.left(), frame.right(), available.left(), available.left() + available.width());
    const int y = placedStart(
        height, centre.y(), frame.top(), frame.bottom(), available.top(), available.top() + available.height());
    return { x, y, width, height };
}

QPoint keptOnScreen(QPoint wanted, QSize frameSize, const QRect& available)
{
    // A frame 400 wide, wanted at 1800 on a screen from 0 to 1920, moves back to 1520.
    const int x
        = std::max(available.left(), std::min(wanted.x(), available.left() + available.width() - frameSize.width()));
    const int y
        = std::max(available.top(), std::min(wanted.y(), available.top() + available.height() - frameSize.height()));
    return { x, y };
}

void placeOnScreen(QWidget* window, QPoint wanted)
{
    const QScreen* screen = QGuiApplication::screenAt(wanted);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QMargins frame = frameEstimate(window, nullptr);
    // No window on screen to measure by. With a border of 4 and a title of 24 the top margin is
    // 28, so a client of 400 by 300 counts as 408 by 332.
    if (frame.isNull() && !window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        const QStyle* style = window->style();
        const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
        const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
        frame = QMargins(border, title + border, border, border);
    }
    const QSize frameSize = window->size().grownBy(frame);
    const QPoint corner = keptOnScreen(wanted, frameSize, screen->availableGeometry());
    // move() places the frame's corner, whether or not the window manager has drawn one yet.
    window->move(corner);
}

std::optional<QPoint> rememberedWindowPlace()
{
    QFile file(windowPlaceFile());
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Malformed JSON gives an empty object, whose missing values then fail the isDouble checks
    // below.
    const QJsonObject place = QJsonDocument::fromJson(file.read(4096)).object();
    const QJsonValue x = place.value(QStringLiteral("x"));
    const QJsonValue y = place.value(QStringLiteral("y"));
    if (!x.isDouble() || !y.isDouble())
        return std::nullopt;
    return QPoint(x.toInt(), y.toInt());
}

void rememberWindowPlace(QPoint place)
{
    const QString path = windowPlaceFile();
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).path()))
        return;
    // QSaveFile replaces the target only on commit, so a failed write leaves the earlier place as
    // it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QJsonObject object { { QStringLiteral("x"), place.x() }, { QStringLiteral("y"), place.y() } };
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    (void)file.commit();
}

void placeCentred(QWidget* window, const QWidget* over)
{
    const QWidget* overWindow = over ? over->window() : nullptr;
    const QScreen* screen = overWindow ? overWindow->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // While the other window is hidden, the middle of the screen serves instead, still the screen
    // that window belongs to.
    const QPoint centre = overWindow && overWindow->isVisible() ? overWindow->geometry().center() : available.center();
    const QRect placed = placedOnScreen(window->size(), centre, frameEstimate(window, over), available);
    // The client rectangle: unlike move(), setGeometry never counts the frame, whether or not the
    // window manager has drawn one yet.
    window->setGeometry(placed);
}

} // namespace orbitest
