// The worker thread and its one channel to the front end, with this test's thread as the front
// end: the pause behind the stop question, the answers Yes and No, the message boxes a command
// raises, and a change of the settings that waits for a yield point.
#include "session/CommandWorker.h"
#include "session/ScanSession.h"
#include "support/MemoryFileSystem.h"
#include "support/ScriptedView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace orbitest::test {
namespace {

using namespace std::chrono_literals;

// The in-memory disc, with one file whose first open waits until the test opens the gate, as a
// read of a damaged disc waits in the kernel. Every call is counted.
class GatedDisc final : public FileSystem {
public:
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        std::string path;
        bool open = false;
        bool waiting = false;
        std::atomic<long> calls { 0 };

        void release()
        {
            {
                std::lock_guard lock(mutex);
                open = true;
            }
            changed.notify_all();
        }
        bool waitUntilBlocked()
        {
            std::unique_lock lock(mutex);
            return changed.wait_for(lock, 10s, [&] { return waiting; });
        }
    };

    GatedDisc(std::unique_ptr<MemoryFileSystem> inner, Gate& gate)
        : m_inner(std::move(inner))
        , m_gate(gate)
    {
    }

    int listFirst(const std::string& pattern, ListedEntry& entry) override
    {
        ++m_gate.calls;
        return m_inner->listFirst(pattern, entry);
    }
    int listNext(ListedEntry& entry) override
    {
        ++m_gate.calls;
        return m_inner->listNext(entry);
    }
    void listClose(ListedEntry& entry) override { m_inner->listClose(entry); }
    bool isDirectory(const std::string& path) override
    {
        ++m_gate.calls;
        return m_inner->isDirectory(path);
    }
    std::unique_ptr<OpenFile> openRead(const std::string& path) override
    {
        ++m_gate.calls;
        {
            std::unique_lock lock(m_gate.mutex);
            if (path == m_gate.path && !m_gate.open) {
                m_gate.waiting = true;
                m_gate.changed.notify_all();
                m_gate.changed.wait(lock, [&] { return m_gate.open; });
                m_gate.waiting = false;
            }
        }
        return m_inner->openRead(path);
    }

private:
    std::unique_ptr<MemoryFileSystem> m_inner;
    Gate& m_gate;
};

// E:\A\ holds, in listing order: y0 (empty), a1, slow (several blocks; its open waits), z0
// (empty), a2.
std::unique_ptr<MemoryFileSystem> disc()
{
    auto fs = std::make_unique<MemoryFileSystem>();
    fs->addRoot("E:\\");
    fs->addDir("E:\\A\\");
    fs->addFile("E:\\A\\y0", 0);
    fs->addFile("E:\\A\\a1", 10);
    fs->addFile("E:\\A\\slow", 5 * 2048);
    fs->addFile("E:\\A\\z0", 0);
    fs->addFile("E:\\A\\a2", 5);
    return fs;
}

bool contains(const std::vector<std::string>& list, const std::string& entry)
{
    return std::find(list.begin(), list.end(), entry) != list.end();
}

// Polls condition until it holds or ten seconds have passed.
bool eventually(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The lists as a front end rebuilds them from the published changes alone.
void applyChanges(std::vector<std::string>& list, const ListChanges& changes)
{
    std::size_t next = 0;
    for (const ListChange& change : changes.changes) {
        switch (change.kind) {
        case ListChange::Kind::Append:
            for (std::size_t i = 0; i < change.value; ++i)
                list.emplace_back(changes.appended.at(next++));
            break;
        case ListChange::Kind::Remove:
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(change.value));
            break;
        case ListChange::Kind::Clear:
            list.clear();
            break;
        case ListChange::Kind::SelectLast:
            break;
        }
    }
}

class CommandWorkerTest : public testing::Test {
protected:
    CommandWorkerTest()
        : session(std::make_unique<GatedDisc>(disc(), gate), std::make_unique<FakeClock>(), unused)
        , worker(session, CommandWorker::Options {})
    {
        gate.path = "E:\\A\\slow";
        session.state().settings = { 3, 2, "E", false };
        session.state().scanRoot = "E:\\";
    }
    // A test that failed halfway must not leave the worker waiting at the gate for ever.
    ~CommandWorkerTest() override { gate.release(); }

    // Takes updates until the command has ended, answering its boxes through boxes, and
    // rebuilds the two lists from the published changes.
    void runToEnd()
    {
        for (;;) {
            ASSERT_TRUE(worker.waitForUrgent(10s)) << "the command neither ended nor raised a box";
            const ScanUpdate update = worker.takeUpdate();
            applyChanges(shownPassed, update.passed);
            applyChanges(shownFailed, update.failed);
            if (update.activity)
                shownActivities.push_back(*update.activity);
            if (update.box)
                worker.answerBox(showBox(boxes, *update.box));
            if (update.finished)
                return;
        }
    }

    RecordingBoxes unused;
    GatedDisc::Gate gate;
    ScanSession session;
    CommandWorker worker;
    RecordingBoxes boxes;
    std::vector<std::string> shownPassed;
    std::vector<std::string> shownFailed;
    std::vector<std::string> shownActivities;
};

// The stop question: the worker pauses at its next yield point and makes no file-system call
// until the question is answered; Yes ends the read of the file in hand at its next block and
// stops the walk, No lets it go on.
struct StopCase {
    const char* name;
    bool answer;
    ScanClickResult result;
    bool stopped;
    friend void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }
};

class StopQuestion : public CommandWorkerTest, public testing::WithParamInterface<StopCase> { };

TEST_P(StopQuestion, PausesTheWorkerUntilAnswered)
{
    const StopCase& c = GetParam();
    ASSERT_TRUE(worker.start(CommandRequest(Command::FullScan)));
    ASSERT_TRUE(gate.waitUntilBlocked());

    struct AskingBoxes final : RecordingBoxes {
        std::function<void()> whileOpen;
        bool confirm(const std::string& text) override
        {
            whileOpen();
            return RecordingBoxes::confirm(text);
        }
    } asking;
    asking.answer = c.answer;
    bool paused = false;
    long callsWhenPaused = -1;
    long callsLater = -2;
    asking.whileOpen = [&] {
        // The question is open while the open call still waits; then the disc answers.
        gate.release();
        paused = eventually([&] { return worker.pausedAtYield(); });
        callsWhenPaused = gate.calls.load();
        std::this_thread::sleep_for(50ms);
        callsLater = gate.calls.load();
    };
    EXPECT_EQ(worker.scanButtonClicked(asking), c.result);
    EXPECT_TRUE(paused);
    EXPECT_EQ(callsLater, callsWhenPaused) << "the worker went on while the question was open";
    EXPECT_EQ(asking.confirms, std::vector<std::string> { CommandFrame::stopQuestion('E') });
    // Once stopping, a click asks nothing again.
    EXPECT_EQ(worker.stopConfirmed(), c.stopped);
    if (c.stopped) {
        EXPECT_EQ(worker.scanButtonClicked(asking), ScanClickResult::StopRequested);
    }
    EXPECT_EQ(asking.confirms.size(), std::size_t(1));

    runToEnd();
    EXPECT_EQ(session.commands().lastOutcome().stopped, c.stopped);
    ASSERT_NE(session.lastRun(), nullptr);
    EXPECT_EQ(session.lastRun()->stopped, c.stopped) << "the run's record says whether a stop was confirmed";
    const std::vector<std::string>& passed = session.state().passed.items();
    // After a Yes the file in hand is neither passed nor failed, and named; the ones after it are
    // checked only without a stop.
    EXPECT_EQ(contains(passed, "E:\\A\\slow"), !c.stopped);
    EXPECT_FALSE(contains(session.state().failed.items(), "E:\\A\\slow"));
    EXPECT_EQ(session.state().unfinished, c.stopped ? "E:\\A\\slow" : "");
    EXPECT_EQ(contains(passed, "E:\\A\\a2"), !c.stopped);
    // From the Yes on the activity reads "Stopping ..."; the end says that the run was stopped.
    ASSERT_FALSE(shownActivities.empty());
    EXPECT_EQ(shownActivities.back(), c.stopped ? "Stopped: not every entry checked." : "Done.");
    if (c.stopped) {
        EXPECT_EQ(shownActivities.front(), "Stopping ...");
    }
    EXPECT_FALSE(session.state().stopRequested);
    EXPECT_EQ(shownPassed, passed);
    EXPECT_EQ(shownFailed, session.state().failed.items());
}

INSTANTIATE_TEST_SUITE_P(Answers, StopQuestion,
    testing::Values(
        StopCase { .name = "Yes", .answer = true, .result = ScanClickResult::StopRequested, .stopped = true },
        StopCase { .name = "No", .answer = false, .result = ScanClickResult::StopDeclined, .stopped = false }),
    [](const testing::TestParamInfo<StopCase>& item) { return std::string(item.param.name); });

TEST_F(CommandWorkerTest, ABoxWaitsForTheFrontEndsAnswer)
{
    gate.release();
    ASSERT_TRUE(worker.start(CommandRequest(Command::DirectoryStructure)));
    ASSERT_TRUE(worker.waitForUrgent(10s));
    ScanUpdate update = worker.takeUpdate();
    ASSERT_TRUE(update.box.has_value());
    EXPECT_FALSE(update.finished);
    EXPECT_EQ(update.box->kind, BoxRequest::Kind::Information);
    EXPECT_EQ(update.box->text, "Drive E: has no errors on directory structure.");
    // Unanswered, the command does not end.
    EXPECT_FALSE(worker.waitForUrgent(50ms));
    EXPECT_TRUE(worker.running());
    worker.answerBox(true);
    ASSERT_TRUE(worker.waitForUrgent(10s));
    update = worker.takeUpdate();
    EXPECT_TRUE(update.finished);
    EXPECT_TRUE(update.error.empty());
    EXPECT_FALSE(worker.running());
}

TEST_F(CommandWorkerTest, ASettingChangedDuringARunHoldsFromTheNextYieldPoint)
{
    ASSERT_TRUE(worker.start(CommandRequest(Command::SizeScan)));
    ASSERT_TRUE(gate.waitUntilBlocked());
    worker.changeState([](ScanState& state) { state.settings.markZeroLength = true; });
    // The worker holds the state: the change waits while the open does.
    gate.release();
    runToEnd();
    EXPECT_TRUE(session.state().settings.markZeroLength);
    // y0 was measured before the change, z0 after it.
    EXPECT_TRUE(contains(session.state().passed.items(), "E:\\A\\y0"));
    EXPECT_EQ(session.state().failed.items(), std::vector<std::string> { "E:\\A\\z0" });
    EXPECT_EQ(shownFailed, session.state().failed.items());
}

TEST_F(CommandWorkerTest, AStopSignalEndsTheWalkWithoutAQuestion)
{
    ASSERT_TRUE(worker.start(CommandRequest(Command::FullScan)));
    ASSERT_TRUE(gate.waitUntilBlocked());
    worker.requestStop();
    gate.release();
    runToEnd();
    EXPECT_TRUE(session.commands().lastOutcome().stopped);
    EXPECT_FALSE(contains(session.state().passed.items(), "E:\\A\\a2"));
    EXPECT_TRUE(boxes.confirms.empty());
}

// The stall watch: a file-system call that does not return (a read the kernel retries on a
// damaged disc) is seen from the front end's thread, counted from the first look that saw it, so
// the gauge and the progress line can say that the run waits for the disc.
TEST_F(CommandWorkerTest, ACallThatWaitsForTheDiscIsSeenFromTheFrontEnd)
{
    constexpr std::int64_t Second = 1'000'000'000;
    EXPECT_EQ(worker.waitingFor(100 * Second), 0) << "nothing runs";
    ASSERT_TRUE(worker.start(CommandRequest(Command::FullScan)));
    ASSERT_TRUE(gate.waitUntilBlocked());
    EXPECT_EQ(worker.waitingFor(100 * Second), 0) << "the first look starts the count";
    EXPECT_EQ(worker.waitingFor(105 * Second), 5 * Second);
    EXPECT_EQ(worker.waitingFor(107 * Second), 7 * Second) << "the same call, still waiting";
    gate.release();
    runToEnd();
    EXPECT_EQ(worker.waitingFor(200 * Second), 0) << "the command has ended";
}

TEST_F(CommandWorkerTest, OnlyOneCommandAtATime)
{
    ASSERT_TRUE(worker.start(CommandRequest(Command::SizeScan)));
    ASSERT_TRUE(gate.waitUntilBlocked());
    EXPECT_FALSE(worker.start(CommandRequest(Command::FullScan)));
    gate.release();
    runToEnd();
    EXPECT_EQ(boxes.informations.size(), 1u);
    // Once the end has been taken, the next command may start.
    EXPECT_TRUE(worker.start(CommandRequest(Command::DirectoryStructure)));
    runToEnd();
    EXPECT_EQ(boxes.informations.size(), 2u);
}

// Changes taken one after another and held by a front end until it shows them: the merged
// changes rebuild the same list as the two applied in turn.
struct HeldChangesCase {
    const char* name;
    std::function<void(ListChanges&)> first;
    std::function<void(ListChanges&)> later;
    friend void PrintTo(const HeldChangesCase& c, std::ostream* out) { *out << c.name; }
};

class HeldChanges : public testing::TestWithParam<HeldChangesCase> { };

TEST_P(HeldChanges, RebuildTheSameList)
{
    const std::vector<std::string> start { "x", "y", "z" };
    ListChanges first;
    ListChanges later;
    GetParam().first(first);
    GetParam().later(later);
    std::vector<std::string> inTurn = start;
    applyChanges(inTurn, first);
    applyChanges(inTurn, later);

    ListChanges merged = first;
    ListChanges taken = later;
    merged.takeLater(taken);
    std::vector<std::string> atOnce = start;
    applyChanges(atOnce, merged);
    EXPECT_EQ(atOnce, inTurn);
    EXPECT_TRUE(taken.empty());
    EXPECT_TRUE(taken.appended.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldChanges,
    testing::Values(HeldChangesCase { .name = "AppendsAfterAppends",
                        .first = [](ListChanges& c) { c.append("a"), c.selectLast(), c.append("b"); },
                        .later = [](ListChanges& c) { c.append("c"), c.selectLast(); } },
        HeldChangesCase { .name = "RemovesKeepTheirPlace",
            .first = [](ListChanges& c) { c.append("a"), c.remove(0); },
            .later = [](ListChanges& c) { c.remove(1), c.append("b"), c.remove(2); } },
        HeldChangesCase { .name = "ALaterClearDropsWhatCameBefore",
            .first = [](ListChanges& c) { c.append("a"), c.remove(1); },
            .later = [](ListChanges& c) { c.clear(), c.append("b"), c.append("c"); } },
        HeldChangesCase { .name = "AClearFirstIsKept",
            .first = [](ListChanges& c) { c.clear(), c.append("a"); },
            .later = [](ListChanges& c) { c.append("b"), c.remove(0); } },
        HeldChangesCase {
            .name = "NothingLater", .first = [](ListChanges& c) { c.append("a"); }, .later = [](ListChanges&) {} },
        HeldChangesCase { .name = "NothingFirst",
            .first = [](ListChanges&) {},
            .later = [](ListChanges& c) { c.remove(2), c.append("a"); } }),
    [](const testing::TestParamInfo<HeldChangesCase>& item) { return std::string(item.param.name); });

} // namespace
} // namespace orbitest::test
