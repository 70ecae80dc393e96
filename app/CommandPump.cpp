/*
 * Brings the worker's updates to the view, one take at a time. A wake reaches announced as a
 * queued call, which takes at once or leaves it to the single-shot timer, so wakes within a frame
 * share one take.
 */
#include "CommandPump.h"

#include <QTimer>

namespace orbitest {

CommandPump::CommandPump(CommandWorker& worker, PumpView& view, QObject* parent)
    : QObject(parent)
    , m_worker(worker)
    , m_view(view)
    , m_frameTimer(new QTimer(this))
{
    m_frameTimer->setSingleShot(true);
    connect(m_frameTimer, &QTimer::timeout, this, &CommandPump::takeNow);
    // Called on the worker's thread: only a queued call crosses over.
    m_worker.setWake([this] { QMetaObject::invokeMethod(this, &CommandPump::announced, Qt::QueuedConnection); });
}

void CommandPump::announced()
{
    // Before the first take, or with no command running, this counts as a full frame and takes at
    // once. A wake 5 ms after a take starts the timer for 11 ms.
    const qint64 since = m_lastTake.isValid() && m_worker.running() ? m_lastTake.elapsed() : FrameMs;
    if (since >= FrameMs)
        takeNow();
    else if (!m_frameTimer->isActive())
        m_frameTimer->start(static_cast<int>(FrameMs - since));
}

void CommandPump::takeNow()
{
    if (m_state != State::Ready) {
        // Never a second box over the first: the rest is taken once it is answered.
        m_state = State::BoxOpenUpdateWaiting;
        return;
    }
    m_lastTake.restart();
    ScanUpdate update = m_worker.takeUpdate();
    m_view.showUpdate(update);
    bool updateWaiting = false;
    if (update.box) {
        m_state = State::BoxOpen;
        const bool answer = m_view.showBox(*update.box);
        // Read before the reset below: a takeNow entered while showBox runs leaves its mark only
        // in m_state.
        updateWaiting = m_state == State::BoxOpenUpdateWaiting;
        m_state = State::Ready;
        m_worker.answerBox(answer);
    }
    if (update.finished) {
        emit finished(update.error);
        return;
    }
    m_view.updateShown();
    if (updateWaiting && !m_frameTimer->isActive())
        m_frameTimer->start(FrameMs);
}

} // namespace orbitest
