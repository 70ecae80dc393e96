#pragma once

#include "ScanUpdate.h"
#include "WatchedFileSystem.h"
#include "commands/CommandFrame.h"
#include "commands/CommandRequest.h"
#include "commands/scan/ScanCommands.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orbitest {

class ScanSession;

// Runs the session's commands on a thread of their own, so the front end's thread (the
// window's, or the command line's main thread) stays free to paint, take input and handle
// signals while a read waits for a damaged disc.
//
// The one channel between the two threads:
// - The worker publishes every change the front end shows (the pass and fail lists as changes,
//   caption, counters) the moment it is made, under one lock; takeUpdate() hands over everything
//   since the last take. The gauge and the activity text change with every block and every file:
//   the worker only leaves their latest values where takeUpdate() picks them up (the gauge in
//   atomics, the text under a lock of its own), without waking the front end more than once a
//   take. So whatever was set before a call that blocks is there to take while the call waits.
// - A message box the command raises becomes a BoxRequest in the update; the worker waits until
//   the front end has shown it and called answerBox().
// - The front end asks the worker to pause, to stop, or to change the scan state (a setting
//   applied during a run) through requests that the worker honours at its next yield point, the
//   only place where the single-threaded program let anything happen during a walk.
//
// Every member is for the front end's thread, except where said; the session's state belongs to
// the worker from start() until takeUpdate() has handed over the finished update.
class CommandWorker {
public:
    struct Options {
        bool showLists = true; // publish the pass and fail lists; the command line needs neither
    };

    // Takes over the session's view, list observers, command observer and message boxes for as
    // long as it lives.
    CommandWorker(ScanSession& session, Options options);
    // A command still running is abandoned: its boxes are answered No unseen, pauses end, a stop
    // is requested, and the destructor waits for it to return.
    ~CommandWorker();
    CommandWorker(const CommandWorker&) = delete;
    CommandWorker& operator=(const CommandWorker&) = delete;

    // Called on the worker's thread when something waits to be taken and nothing has been
    // announced since the last take: once a take, however much changes in between. The front end
    // schedules its take from here (it must not take inside the call).
    void setWake(std::function<void()> wake);

    // Starts the request's command on the worker when none runs and its row's guard lets it
    // (ScanSession::canStart); false and nothing done otherwise. The request's pointers (the hash
    // command's writer) must stay valid until the finished update has been taken.
    bool start(const CommandRequest& request);
    // From start() until the finished update has been taken.
    [[nodiscard]] bool running() const { return m_running; }

    // Everything published since the last take. When it carries finished, the worker has ended:
    // running() is false and the session's state is the front end's again. From a confirmed stop
    // until the end, the activity reads "Stopping ..." (the walks' own texts are held back); the
    // finished update carries the command's last activity again.
    [[nodiscard]] ScanUpdate takeUpdate();
    // Waits until a box or the end of the command waits to be taken, or timeout; true if so.
    bool waitForUrgent(std::chrono::milliseconds timeout);
    // The answer to the box of the last update (true for Yes/OK); the worker goes on.
    void answerBox(bool answer);

    // The scan button's click. Idle: MenuRequested when a command can start, Refused otherwise
    // (the front end opens the menu). Running: pauses the worker at its next yield point, asks the
    // stop question through boxes on this thread at once (also while a read blocks), and on Yes
    // has the worker set stopRequested at that yield point; the worker then goes on. Once a stop
    // has been confirmed, a click asks nothing again and answers StopRequested.
    ScanClickResult scanButtonClicked(MessageBoxes& boxes);
    // The drive the running command scans (the last one's once it has ended).
    [[nodiscard]] char scannedDrive() const { return m_scanDrive.load(std::memory_order_relaxed); }
    // A stop of the running command has been confirmed (a Yes, or requestStop).
    [[nodiscard]] bool stopConfirmed() const { return m_running && m_stopConfirmed; }

    // stopRequested := true at the worker's next yield point, as a Yes would; for a stop signal.
    void requestStop();
    // The pause behind the stop question, for front ends that ask in their own way.
    void requestPause();
    void resume(bool stop);
    // True while the worker waits at a yield point for resume(); for tests.
    [[nodiscard]] bool pausedAtYield() const;

    // Runs task on the scan state now when no command runs, else on the worker at its next yield
    // point (or, should the command end first, when the finished update is taken).
    void changeState(std::function<void(ScanState&)> task);

    // For how long one file-system call of the command has been waiting, as far as this thread
    // has seen (see StallWatch); 0 when none is. nowNs from a monotonic clock of the caller's.
    [[nodiscard]] std::int64_t waitingFor(std::int64_t nowNs);

private:
    class View;
    class ListPublisher;
    class Publisher;
    class Boxes;

    void runCommand(const CommandRequest& request);
    // At a yield point of the worker: waits out a pause, runs state tasks and, with applyStop,
    // sets a stop request.
    void atYield(bool applyStop);
    // The worker's side of a box: publish the request and wait for the answer.
    bool ask(BoxRequest::Kind kind, const std::string& text);
    template <typename Change> void publish(Change&& change);
    // The wake to call when one is armed (and disarms it); m_mutex held.
    [[nodiscard]] std::function<void()> takeWakeLocked();
    // Wakes the front end for the latest values when a wake is armed; costs one load otherwise.
    void announce();
    // Adds the latest gauge and activity to update where they differ from what was taken last.
    void addLatest(ScanUpdate& update);
    void noteAttentionLocked();

    ScanSession& m_session;
    Options m_options;
    std::unique_ptr<View> m_view;
    std::unique_ptr<ListPublisher> m_passedPublisher;
    std::unique_ptr<ListPublisher> m_failedPublisher;
    std::unique_ptr<Publisher> m_publisher;
    std::unique_ptr<Boxes> m_boxes;
    MessageBoxes* m_previousBoxes = nullptr;

    std::thread m_thread;
    bool m_running = false; // front end's thread only
    bool m_stopConfirmed = false; // front end's thread only, as the next two
    bool m_stoppingShown = false; // takeUpdate has handed out "Stopping ..."
    std::string m_activity; // the latest activity the walks published
    StallWatch m_stall; // front end's thread only

    mutable std::mutex m_mutex;
    std::condition_variable m_workerWakes; // the worker waits for resume() or answerBox()
    std::condition_variable m_frontWakes; // waitForUrgent waits for a box or the end
    std::function<void()> m_wake;
    ScanUpdate m_pending;
    bool m_wakeArmed = true;
    // m_wakeArmed with a wake set, readable without the lock.
    std::atomic<bool> m_wakeReady { false };
    // The latest gauge, written by the worker; what the front end took last.
    std::atomic<int> m_progressNow { 0 };
    std::atomic<GaugeColor> m_colorNow { GaugeColor::Yellow };
    int m_progressTaken = 0;
    GaugeColor m_colorTaken = GaugeColor::Yellow;
    // The latest activity text and how often it changed, under m_textMutex.
    std::mutex m_textMutex;
    std::string m_activityNow;
    std::uint64_t m_activityChanges = 0;
    std::uint64_t m_activityTaken = 0;
    bool m_pauseRequested = false;
    bool m_paused = false;
    bool m_stopPending = false;
    bool m_boxAnswered = false;
    bool m_boxAnswer = false;
    bool m_abandoned = false;
    std::vector<std::function<void(ScanState&)>> m_tasks;
    // Set while a pause, stop or task waits for the worker, so a yield with nothing to do costs
    // one load.
    std::atomic<bool> m_attention { false };
    // The drive being scanned, for the stop question: the scan root's as start() is called, then
    // the one the frame announces as the command's run begins (CommandFrame::scannedDrive).
    std::atomic<char> m_scanDrive { ' ' };
};

// Shows request through boxes (on the caller's thread) and returns the answer to hand back.
bool showBox(MessageBoxes& boxes, const BoxRequest& request);

} // namespace orbitest
