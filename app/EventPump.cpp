#include "EventPump.h"

#include <QCoreApplication>

namespace orbitest {

void EventPump::yield()
{
    if (m_hook)
        m_hook();
    if (m_last.isValid() && m_last.elapsed() < m_intervalMs)
        return;
    ++m_pumps;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Timed from the end: a modal box opened inside (the stop question) may have taken a while,
    // and the walk deserves its full slice afterwards.
    m_last.restart();
}

} // namespace orbitest
