/*
 * Runs one command of the session at a time on a thread of its own, carrying its output to the
 * front end and the front end's requests back. Adapters installed in the session gather list
 * changes, captions and boxes in m_pending under m_mutex, and keep only the latest gauge and
 * activity. The front end is woken once, then collects everything with takeUpdate, which also
 * joins the thread when the command has finished. Pauses, stops and state changes go the other
 * way, as flags and tasks that the worker takes up in atYield.
 */
#include "CommandWorker.h"

#include "ScanSession.h"
#include "commands/CommandTexts.h"
#include "engine/DriveLetters.h"

#include <exception>
#include <utility>

namespace orbitest {

void ListChanges::append(std::string_view text)
{
    appended.append(text);
    countAppend();
}

void ListChanges::append(const StringList& list, std::size_t index)
{
    appended.appendFrom(list.texts(), index);
    countAppend();
}

// The texts lie in appended in order, and changes only says how many of them to use at each point.
// Three appends, a removal of entry 0 and one more append give Append 3, Remove 0, Append 1, with
// four texts.
void ListChanges::countAppend()
{
    if (!changes.empty() && changes.back().kind == ListChange::Kind::Append)
        ++changes.back().value;
    else
        changes.push_back({ ListChange::Kind::Append, 1 });
}

void ListChanges::remove(std::size_t index)
{
    changes.push_back({ ListChange::Kind::Remove, index });
}

// Whatever was gathered so far would be wiped by the clear anyway, so it is dropped with its
// texts, and Clear becomes the first change.
void ListChanges::clear()
{
    changes.clear();
    appended.clear();
    changes.push_back({ ListChange::Kind::Clear, 0 });
}

void ListChanges::selectLast()
{
    if (!changes.empty() && changes.back().kind == ListChange::Kind::SelectLast)
        return;
    changes.push_back({ ListChange::Kind::SelectLast, 0 });
}

void ListChanges::takeLater(ListChanges& later)
{
    // A clear is always the first change of its list of changes; it drops what came before.
    if (!later.changes.empty() && later.changes.front().kind == ListChange::Kind::Clear) {
        changes.clear();
        appended.clear();
    }
    // Runs that meet at the seam are joined as if recorded in one go: Append 2 followed by a later
    // Append 3 becomes Append 5. The texts are moved over below in the same order, so counts and
    // texts stay in step.
    for (const ListChange& change : later.changes) {
        if (change.kind == ListChange::Kind::Append && !changes.empty()
            && changes.back().kind == ListChange::Kind::Append)
            changes.back().value += change.value;
        else if (change.kind != ListChange::Kind::SelectLast || changes.empty()
            || changes.back().kind != ListChange::Kind::SelectLast)
            changes.push_back(change);
    }
    appended.takeAll(later.appended);
    later.changes.clear();
    later.appended.clear();
}

// The worker's scan view: gauge and activity published, yields honour the front end's requests.
class CommandWorker::View final : public ScanView {
public:
    explicit View(CommandWorker& worker)
        : m_worker(worker)
    {
    }
    void progressChanged(int progress) override
    {
        // Only the latest value is kept: a gauge that moves many times between two takes costs a
        // store each time and reaches the front end once.
        m_worker.m_progressNow.store(progress, std::memory_order_relaxed);
        m_worker.announce();
    }
    void colorChanged(GaugeColor color) override
    {
        m_worker.m_colorNow.store(color, std::memory_order_relaxed);
        m_worker.announce();
    }
    void activityChanged(const std::string& text) override
    {
        {
            // The text has a mutex of its own. addLatest takes it while holding m_mutex, so the
            // order is m_mutex first; announce may lock m_mutex and therefore has to wait until
            // this scope has ended.
            const std::lock_guard lock(m_worker.m_textMutex);
            m_worker.m_activityNow = text;
            ++m_worker.m_activityChanges;
        }
        m_worker.announce();
    }
    bool yield() override
    {
        // The usual yield costs one atomic load and no lock. The acquire pairs with the release
        // stores of m_attention; the requests themselves are then read under m_mutex in atYield.
        if (!m_worker.m_attention.load(std::memory_order_acquire))
            return false;
        m_worker.atYield(true);
        return true;
    }

private:
    CommandWorker& m_worker;
};

// One class serves both lists: the member pointer chooses which ListChanges of the pending update
// is filled. The callbacks run where the list is changed, so the entry's text is copied from the
// list before the front end hears of it.
class CommandWorker::ListPublisher final : public ListObserver {
public:
    ListPublisher(CommandWorker& worker, const StringList& list, ListChanges ScanUpdate::*changes)
        : m_worker(worker)
        , m_list(list)
        , m_changes(changes)
    {
    }
    void appended(std::size_t index) override
    {
        m_worker.publish([&](ScanUpdate& u) { (u.*m_changes).append(m_list, index); });
    }
    void removed(std::size_t index) override
    {
        m_worker.publish([&](ScanUpdate& u) { (u.*m_changes).remove(index); });
    }
    void cleared() override
    {
        m_worker.publish([&](ScanUpdate& u) { (u.*m_changes).clear(); });
    }
    void lastSelected() override
    {
        m_worker.publish([&](ScanUpdate& u) { (u.*m_changes).selectLast(); });
    }

private:
    CommandWorker& m_worker;
    const StringList& m_list;
    ListChanges ScanUpdate::*m_changes;
};

class CommandWorker::Publisher final : public CommandObserver {
public:
    explicit Publisher(CommandWorker& worker)
        : m_worker(worker)
    {
    }
    void commandStarted(char drive) override { m_worker.m_scanDrive.store(drive, std::memory_order_relaxed); }
    void scanCaptionChanged(const std::string& caption) override
    {
        m_worker.publish([&](ScanUpdate& u) { u.scanCaption = caption; });
    }
    void counterChanged(Counter item, const std::string& caption) override
    {
        m_worker.publish([&](ScanUpdate& u) { u.counters[static_cast<std::size_t>(item)] = caption; });
    }

private:
    CommandWorker& m_worker;
};

class CommandWorker::Boxes final : public MessageBoxes {
public:
    explicit Boxes(CommandWorker& worker)
        : m_worker(worker)
    {
    }
    void plain(const std::string& text) override { m_worker.ask(BoxRequest::Kind::Plain, text); }
    bool confirm(const std::string& text) override { return m_worker.ask(BoxRequest::Kind::Confirm, text); }
    void information(const std::string& text) override { m_worker.ask(BoxRequest::Kind::Information, text); }
    void errorReport(const std::string& text) override { m_worker.ask(BoxRequest::Kind::ErrorReport, text); }

private:
    CommandWorker& m_worker;
};

CommandWorker::CommandWorker(ScanSession& session, Options options)
    : m_session(session)
    , m_options(options)
    , m_view(std::make_unique<View>(*this))
    , m_passedPublisher(std::make_unique<ListPublisher>(*this, session.state().passed, &ScanUpdate::passed))
    , m_failedPublisher(std::make_unique<ListPublisher>(*this, session.state().failed, &ScanUpdate::failed))
    , m_publisher(std::make_unique<Publisher>(*this))
    , m_boxes(std::make_unique<Boxes>(*this))
{
    ScanState& state = m_session.state();
    state.setView(m_view.get());
    if (m_options.showLists) {
        state.passed.setObserver(m_passedPublisher.get());
        state.failed.setObserver(m_failedPublisher.get());
    }
    m_session.commands().setObserver(m_publisher.get());
    // The session's own boxes are remembered before they are replaced, as the destructor has to
    // put them back.
    m_previousBoxes = &m_session.messageBoxes();
    m_session.setMessageBoxes(*m_boxes);
}

// A command still running is told to stop at its next yield. m_abandoned ends a wait for a pause
// or a box that nobody will answer now; without it the join could block for ever. The observers
// are taken out only after the join, since the worker may call them until then.
CommandWorker::~CommandWorker()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_abandoned = true;
            m_pauseRequested = false;
            m_stopPending = true;
            m_attention.store(true, std::memory_order_release);
        }
        m_workerWakes.notify_all();
        m_thread.join();
    }
    ScanState& state = m_session.state();
    state.setView(nullptr);
    state.passed.setObserver(nullptr);
    state.failed.setObserver(nullptr);
    m_session.commands().setObserver(nullptr);
    m_session.setMessageBoxes(*m_previousBoxes);
}

void CommandWorker::setWake(std::function<void()> wake)
{
    std::lock_guard lock(m_mutex);
    m_wake = std::move(wake);
    m_wakeReady.store(m_wakeArmed && m_wake, std::memory_order_relaxed);
}

// The caller holds m_mutex. Hands out the callback at most once per take: the first change after
// takeUpdate disarms it, and further changes just gather until the next take arms it again. An
// empty function means that no wake is due.
std::function<void()> CommandWorker::takeWakeLocked()
{
    if (!m_wakeArmed || !m_wake)
        return {};
    m_wakeArmed = false;
    m_wakeReady.store(false, std::memory_order_relaxed);
    return m_wake;
}

template <typename Change> void CommandWorker::publish(Change&& change)
{
    std::function<void()> wake;
    {
        std::lock_guard lock(m_mutex);
        change(m_pending);
        wake = takeWakeLocked();
    }
    // The callback runs on the publishing thread with m_mutex released, so it may call functions
    // that lock it.
    if (wake)
        wake();
}

void CommandWorker::announce()
{
    // A take after this store sees the latest values: nothing to publish, only a wake to give.
    if (m_wakeReady.load(std::memory_order_relaxed))
        publish([](ScanUpdate&) {});
}

// Progress and colour are compared by value, so a gauge that went from 10 to 11 and back to 10
// between two takes reports nothing. Activity is compared by its change count, so the same text
// set again is reported again.
void CommandWorker::addLatest(ScanUpdate& update)
{
    const int progress = m_progressNow.load(std::memory_order_relaxed);
    if (progress != m_progressTaken)
        update.progress = m_progressTaken = progress;
    const GaugeColor color = m_colorNow.load(std::memory_order_relaxed);
    if (color != m_colorTaken)
        update.color = m_colorTaken = color;
    const std::lock_guard lock(m_textMutex);
    if (m_activityChanges != m_activityTaken) {
        update.activity = m_activityNow;
        m_activityTaken = m_activityChanges;
    }
}

bool CommandWorker::start(const CommandRequest& request)
{
    if (m_running || !m_session.canStart(request.command))
        return false;
    {
        // All flags are reset before the thread exists, so a stop or an answer left from the last
        // command cannot reach this one. Tasks still queued are kept, and raise the attention flag
        // for the first yield.
        std::lock_guard lock(m_mutex);
        m_pauseRequested = false;
        m_paused = false;
        m_stopPending = false;
        m_boxAnswered = false;
        m_abandoned = false;
        m_attention.store(!m_tasks.empty(), std::memory_order_release);
    }
    // A first value for the stop question, until commandStarted gives the drive of the command
    // itself.
    m_scanDrive.store(driveOfRoot(m_session.state().scanRoot), std::memory_order_relaxed);
    m_running = true;
    m_stopConfirmed = false;
    m_stoppingShown = false;
    m_thread = std::thread([this, request] { runCommand(request); });
    return true;
}

void CommandWorker::runCommand(const CommandRequest& request)
{
    std::string error;
    // An exception that left the thread's function would end the whole program, so it becomes the
    // error text of the finished update.
    try {
        (void)m_session.run(request);
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "Unknown error";
    }
    // A pause asked for at the very end still holds the end back until it is answered, so
    // nothing the front end shows changes behind the stop question. A stop comes too late now:
    // it never reaches the next command.
    atYield(false);
    publish([&](ScanUpdate& u) {
        u.finished = true;
        u.error = std::move(error);
    });
    m_frontWakes.notify_all();
}

// Belongs to the front end's thread. It must not be called straight from the wake callback, which
// can run on the worker: with a finished update the thread would then try to join itself.
ScanUpdate CommandWorker::takeUpdate()
{
    ScanUpdate update;
    {
        std::lock_guard lock(m_mutex);
        update = std::move(m_pending);
        m_pending = ScanUpdate();
        m_wakeArmed = true;
        m_wakeReady.store(static_cast<bool>(m_wake), std::memory_order_relaxed);
        // Under the lock, so a finished update carries the values the command ended with.
        addLatest(update);
    }
    if (update.activity)
        m_activity = *update.activity;
    // After a confirmed stop the first take shows StoppingActivity, and later ones put it over
    // each new activity text. m_activity keeps the command's real text meanwhile, so that the
    // finished update can bring it back.
    if (m_stopConfirmed && update.finished) {
        if (m_stoppingShown)
            update.activity = m_activity;
    } else if (m_stopConfirmed && (update.activity || !m_stoppingShown)) {
        m_stoppingShown = true;
        update.activity = StoppingActivity;
    }
    if (update.finished) {
        // The join comes before the session is touched, so the worker can no longer be using it.
        m_thread.join();
        if (m_stopConfirmed)
            m_session.noteStopped();
        m_running = false;
        // Tasks queued after the worker's last atYield would otherwise be left over; they run
        // here, in order. The lock is released first, and m_running is already false, so a task
        // that calls changeState is served at once.
        std::vector<std::function<void(ScanState&)>> tasks;
        {
            std::lock_guard lock(m_mutex);
            tasks.swap(m_tasks);
            m_attention.store(false, std::memory_order_release);
        }
        for (auto& task : tasks)
            task(m_session.state());
    }
    return update;
}

// Returns false only when the timeout passes with neither a box nor the end pending. Both stay
// pending until takeUpdate, so calling again without a take returns true at once.
bool CommandWorker::waitForUrgent(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_frontWakes.wait_for(lock, timeout, [&] { return m_pending.box.has_value() || m_pending.finished; });
}

void CommandWorker::answerBox(bool answer)
{
    {
        std::lock_guard lock(m_mutex);
        m_boxAnswer = answer;
        m_boxAnswered = true;
    }
    m_workerWakes.notify_all();
}

bool CommandWorker::ask(BoxRequest::Kind kind, const std::string& text)
{
    // Not a yield point: a stop waits for the next one (the summary box comes after the command
    // has cleared its stop request, and a stop must never outlive the command).
    atYield(false);
    std::unique_lock lock(m_mutex);
    if (m_abandoned)
        return false;
    // Reset under the same lock that publishes the box, so an earlier answer cannot be taken for
    // this one.
    m_boxAnswered = false;
    m_pending.box = BoxRequest { kind, text };
    std::function<void()> wake = takeWakeLocked();
    lock.unlock();
    if (wake)
        wake();
    m_frontWakes.notify_all();
    lock.lock();
    // The answer may arrive while the lock is released for the wake. The condition is checked
    // before sleeping, so that answer is not missed. An abandoned box without an answer counts as
    // no.
    m_workerWakes.wait(lock, [&] { return m_boxAnswered || m_abandoned; });
    return m_boxAnswered && m_boxAnswer;
}

ScanClickResult CommandWorker::scanButtonClicked(MessageBoxes& boxes)
{
    if (!m_running)
        return m_session.commands().canStart() ? ScanClickResult::MenuRequested : ScanClickResult::Refused;
    if (m_stopConfirmed)
        return ScanClickResult::StopRequested;
    // The command is held at its next yield while the question is open. Each way out has to call
    // resume, also when the box throws, or the worker would wait on.
    requestPause();
    bool yes = false;
    try {
        yes = boxes.confirm(CommandFrame::stopQuestion(m_scanDrive.load(std::memory_order_relaxed)));
    } catch (...) {
        resume(false);
        throw;
    }
    resume(yes);
    m_stopConfirmed = yes;
    return yes ? ScanClickResult::StopRequested : ScanClickResult::StopDeclined;
}

// The caller holds m_mutex and calls this after changing any of the three reasons. A missed call
// would leave a request unnoticed at the yields, or send every yield through the lock for nothing.
void CommandWorker::noteAttentionLocked()
{
    m_attention.store(m_pauseRequested || m_stopPending || !m_tasks.empty(), std::memory_order_release);
}

// With no command running the pending stop has no effect, since start clears it. A pause is not
// lifted here: a paused worker sees the stop only after resume.
void CommandWorker::requestStop()
{
    m_stopConfirmed = m_running;
    {
        std::lock_guard lock(m_mutex);
        m_stopPending = true;
        noteAttentionLocked();
    }
    m_workerWakes.notify_all();
}

void CommandWorker::requestPause()
{
    std::lock_guard lock(m_mutex);
    m_pauseRequested = true;
    noteAttentionLocked();
}

void CommandWorker::resume(bool stop)
{
    {
        // The stop is set in the same locked step that ends the pause, so the worker finds it as
        // soon as it wakes and does not run on to another yield.
        std::lock_guard lock(m_mutex);
        m_pauseRequested = false;
        if (stop)
            m_stopPending = true;
        noteAttentionLocked();
    }
    m_workerWakes.notify_all();
}

bool CommandWorker::pausedAtYield() const
{
    std::lock_guard lock(m_mutex);
    return m_paused;
}

// Without a command the task runs at once on the caller's thread. Otherwise it waits for the
// worker's next atYield, or for the takeUpdate that ends the command, so it never changes the
// state beside the worker.
void CommandWorker::changeState(std::function<void(ScanState&)> task)
{
    if (!m_running) {
        task(m_session.state());
        return;
    }
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
    noteAttentionLocked();
}

// The order matters: the pause is waited out first, so tasks queued during it are taken too, and
// the stop is set after they have run. With applyStop false a pending stop stays pending and keeps
// m_attention raised for the next real yield. Tasks run without the lock, on the worker's thread.
void CommandWorker::atYield(bool applyStop)
{
    std::vector<std::function<void(ScanState&)>> tasks;
    bool stop = false;
    {
        std::unique_lock lock(m_mutex);
        if (m_pauseRequested && !m_abandoned) {
            m_paused = true;
            m_workerWakes.wait(lock, [&] { return !m_pauseRequested || m_abandoned; });
            m_paused = false;
        }
        tasks.swap(m_tasks);
        if (applyStop)
            stop = std::exchange(m_stopPending, false);
        noteAttentionLocked();
    }
    ScanState& state = m_session.state();
    for (auto& task : tasks)
        task(state);
    if (stop)
        state.stopRequested = true;
}

std::int64_t CommandWorker::waitingFor(std::int64_t nowNs)
{
    if (!m_running)
        return 0;
    return m_stall.look(m_session.fileSystemCalls().serial(), nowNs);
}

// Only Confirm carries a real answer; the other kinds return true once shown. The last return is
// reached only by a value outside the enumeration.
bool showBox(MessageBoxes& boxes, const BoxRequest& request)
{
    switch (request.kind) {
    case BoxRequest::Kind::Plain:
        boxes.plain(request.text);
        return true;
    case BoxRequest::Kind::Confirm:
        return boxes.confirm(request.text);
    case BoxRequest::Kind::Information:
        boxes.information(request.text);
        return true;
    case BoxRequest::Kind::ErrorReport:
        boxes.errorReport(request.text);
        return true;
    }
    return false;
}

} // namespace orbitest
