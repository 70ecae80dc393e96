#pragma once

#include "session/CommandWorker.h"

#include <QElapsedTimer>
#include <QObject>

#include <string>

class QTimer;

namespace orbitest {

// Where the pump shows what it takes from the worker: the window.
class PumpView {
public:
    PumpView() = default;
    PumpView(const PumpView&) = delete;
    PumpView& operator=(const PumpView&) = delete;

    // Shows what update holds besides its box; with a box or the command's end, the lists as they
    // are by then.
    virtual void showUpdate(ScanUpdate& update) = 0;
    // Shows the box the worker waits on; the answer to hand back (true for Yes/OK).
    virtual bool showBox(const BoxRequest& box) = 0;
    // A take of a command that goes on has been shown (its box answered).
    virtual void updateShown() = 0;

protected:
    ~PumpView() = default;
};

// Carries a running command's updates from the worker to the window: takes them at most once a
// frame, shows a box the worker waits on and answers it, and says when the command's end has
// been shown. The window's handlers start a command and return; what follows its end reacts to
// finished.
class CommandPump : public QObject {
    Q_OBJECT

public:
    // A frame: the pump takes what the worker published at most this often.
    static constexpr int FrameMs = 16;

    // Takes over the worker's wake for as long as it lives; worker and view outlive it.
    CommandPump(CommandWorker& worker, PumpView& view, QObject* parent = nullptr);

    // The worker has something to show: take it now, or a frame after the last take. Between
    // commands (the settings' texts) nothing waits for a frame.
    void announced();
    // Takes what the worker published and shows it now ("Stopping ..." as soon as a stop is
    // confirmed, the texts the settings wrote between commands).
    void takeNow();

    // What the pump is doing between two takes.
    enum class State {
        Ready, // a take shows the update at once
        BoxOpen, // a box of the last take is open; the worker waits on it
        BoxOpenUpdateWaiting, // so, and more was announced meanwhile: taken a frame after the answer
    };
    [[nodiscard]] State state() const { return m_state; }

signals:
    // The command's finished update has been shown; error is what ended it early (empty when
    // nothing did), which the window still has to report.
    void finished(const std::string& error);

private:
    CommandWorker& m_worker;
    PumpView& m_view;
    QTimer* m_frameTimer = nullptr; // the next take, a frame after the last
    QElapsedTimer m_lastTake;
    State m_state = State::Ready;
};

} // namespace orbitest
