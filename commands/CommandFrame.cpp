/*
 * Keeps one caption string as the state of whether a command runs, and brackets a run with a
 * scoped object. Constructing a Run resets the shared ScanState flags and turns the caption to
 * running, which makes canStart() false. The command then calls clearStop() and passes its result
 * to end(), which shows the boxes and returns the caption to idle. If end() is not completed, the
 * destructor does the resetting instead.
 */
#include "CommandFrame.h"

#include "CommandTexts.h"
#include "LossSummary.h"

#include "engine/DriveLetters.h"
#include "engine/UnreadEntries.h"

namespace orbitest {

CommandFrame::CommandFrame(ScanState& state, MessageBoxes& boxes)
    : m_state(state)
    , m_boxes(boxes)
    , m_caption(IdleCaption)
    , m_counters(initialCounters())
{
}

std::string CommandFrame::stopQuestion(char drive)
{
    return std::string("Do you wish terminate scaning drive ") + drive + ": ?";
}

bool CommandFrame::running() const
{
    return m_caption != IdleCaption;
}

bool CommandFrame::driveConfigured() const
{
    // The qualifier is needed: inside the class the plain name finds this member, which takes no
    // arguments.
    return orbitest::driveConfigured(m_state.settings.drive, m_state.scanRoot);
}

bool CommandFrame::canStart() const
{
    return !running() && driveConfigured();
}

void CommandFrame::setCaption(const std::string& caption)
{
    if (caption == m_caption)
        return;
    // Stored before the observer is told, so an observer that calls running() from the callback
    // gets the new state.
    m_caption = caption;
    if (m_observer)
        m_observer->scanCaptionChanged(m_caption);
}

void CommandFrame::writeCounters(const CounterCaptions& counters)
{
    m_counters = counters;
    if (!m_observer)
        return;
    for (Counter item :
        { Counter::PassedDirectories, Counter::PassedFiles, Counter::FailedDirectories, Counter::FailedFiles })
        m_observer->counterChanged(item, m_counters[item]);
}

CommandFrame::Run::Run(CommandFrame& frame)
    : m_frame(frame)
{
    // The one place the scanned drive is taken: the guard saw a root when the command started.
    m_frame.m_scannedDrive = driveOfRoot(m_frame.m_state.scanRoot);
    // Both outlive a run in the shared state, and end() reads them; left over, they would report
    // the previous disc's removal again.
    m_frame.m_state.mediumGone = false;
    m_frame.m_state.notChecked.clear();
    if (m_frame.m_observer)
        m_frame.m_observer->commandStarted(m_frame.m_scannedDrive);
    m_frame.setCaption(RunningCaption);
}

CommandFrame::Run::~Run()
{
    if (m_finished)
        return;
    m_frame.m_state.stopRequested = false;
    m_frame.setCaption(IdleCaption);
}

bool CommandFrame::Run::clearStop()
{
    // mediumGone stays set here, so end() can still add its line and choose the stopped activity
    // although this returns false.
    const bool stopped = m_frame.m_state.stopRequested && !m_frame.m_state.mediumGone;
    m_frame.m_state.stopRequested = false;
    return stopped;
}

std::string takenOutLine(char drive)
{
    // 'E' gives "drive E:", while ' ' (no command yet) or NUL gives "the drive".
    const std::string where
        = drive == ' ' || drive == '\0' ? std::string("the drive") : "drive " + std::string(1, drive) + ":";
    return "The disc was taken out of " + where + " before the end: what was not checked is not damaged.";
}

void CommandFrame::Run::writeCounters(const CounterCaptions& counters)
{
    m_frame.writeCounters(counters);
}

void CommandFrame::Run::end(std::string& summary, bool stopped, Gauge gauge)
{
    ScanState& state = m_frame.m_state;
    // Appends to the caller's own string, so the caller's summary matches the box afterwards.
    if (state.mediumGone)
        summary += "\r\n" + takenOutLine(m_frame.m_scannedDrive);
    m_frame.m_boxes.information(summary);
    // What the failures cost, beside the summary's counts.
    if (const std::string loss = lossSummary(lossOf(state)); !loss.empty())
        m_frame.m_boxes.plain(loss);
    // What read, but only just: the clean summary above does not hide it.
    if (const std::string weak = weakAreaSummary(state.failures); !weak.empty())
        m_frame.m_boxes.plain(weak);
    // Anything the walks found worth saying beyond the lists follows in plain boxes.
    for (const std::string& note : state.notes)
        m_frame.m_boxes.plain(note);
    if (const std::string note = entriesNote(state.notChecked, " was not checked: the disc was taken out.",
            " entries were not checked: the disc was taken out (a directory stands for what lies in it):");
        !note.empty())
        m_frame.m_boxes.plain(note);
    state.stopRequested = false;
    if (gauge == Gauge::Emptied)
        state.gauge.setProgress(0);
    state.setActivity(stopped || state.mediumGone ? StoppedActivity : DoneActivity);
    // Set only after the boxes and state updates, so an exception from one of them leaves the
    // destructor to restore idle.
    m_finished = true;
    m_frame.setCaption(IdleCaption);
}

} // namespace orbitest
