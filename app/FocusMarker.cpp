/*
 * Draws the focus ring as a child widget of its own: follow() places it around a target and shows
 * it, each resize masks it down to a frame, and painting fills what the mask leaves.
 */
#include "FocusMarker.h"

#include <QPainter>
#include <QRegion>

namespace orbitest {

FocusMarker::FocusMarker(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("focusMarker"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FocusMarker::follow(QWidget* target)
{
    m_target = target;
    if (!target) {
        hide();
        return;
    }
    // With Width 2 and Gap 1 the marker reaches 3 pixels beyond the target on each side.
    const int out = Width + Gap;
    setGeometry(target->geometry().adjusted(-out, -out, out, out));
    raise();
    show();
}

void FocusMarker::resizeEvent(QResizeEvent*)
{
    // Only the ring belongs to the marker: the control inside it stays the control's.
    setMask(QRegion(rect()) - QRegion(rect().adjusted(Width, Width, -Width, -Width)));
}

void FocusMarker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), color());
}

} // namespace orbitest
