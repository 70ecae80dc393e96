#include "CommandFrame.h"

#include "CommandTexts.h"

namespace orbitest {

CommandFrame::CommandFrame(ScanState& state, MessageBoxes& boxes)
    : m_state(state)
    , m_boxes(boxes)
    , m_caption(IdleCaption)
    , m_counters(initialCounters())
{
}

bool CommandFrame::running() const
{
    return m_caption != IdleCaption;
}

bool CommandFrame::driveConfigured() const
{
    const std::string& drive = m_state.ScanSettings.Drive;
    if (drive.empty())
        return false;
    const char c = drive.front();
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // ScanRoot is derived from the drive; a settings load that failed half-way can leave a drive
    // without a root, and a command must never walk from an empty one.
    return letter && !m_state.ScanRoot.empty();
}

bool CommandFrame::canStart() const
{
    return !running() && driveConfigured();
}

ScanClickResult CommandFrame::scanClick()
{
    if (!running()) {
        if (!canStart())
            return ScanClickResult::Refused;
        if (m_observer)
            m_observer->commandMenuRequested();
        return ScanClickResult::MenuRequested;
    }
    const char drive = m_state.ScanRoot.empty() ? ' ' : m_state.ScanRoot.front();
    if (!m_boxes.confirm(std::string("Do you wish terminate scaning drive ") + drive + ": ?"))
        return ScanClickResult::StopDeclined;
    m_state.StopRequested = true;
    return ScanClickResult::StopRequested;
}

void CommandFrame::setCaption(const std::string& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    if (m_observer)
        m_observer->scanCaptionChanged(m_caption);
}

void CommandFrame::writeCounters(const CounterCaptions& counters)
{
    m_counters = counters;
    if (!m_observer)
        return;
    for (Counter item : { Counter::Directory1, Counter::Files1, Counter::Directory2, Counter::Files2 })
        m_observer->counterChanged(item, m_counters[item]);
}

CommandFrame::Run::Run(CommandFrame& frame)
    : m_frame(frame)
{
    m_frame.setCaption(RunningCaption);
}

CommandFrame::Run::~Run()
{
    if (m_finished)
        return;
    m_frame.m_state.StopRequested = false;
    m_frame.setCaption(IdleCaption);
}

bool CommandFrame::Run::clearStop()
{
    const bool stopped = m_frame.m_state.StopRequested;
    m_frame.m_state.StopRequested = false;
    return stopped;
}

void CommandFrame::Run::writeCounters(const CounterCaptions& counters)
{
    m_frame.writeCounters(counters);
}

void CommandFrame::Run::showSummary(const std::string& text)
{
    m_frame.m_boxes.information(text);
}

void CommandFrame::Run::finish()
{
    m_finished = true;
    m_frame.setCaption(IdleCaption);
}

} // namespace orbitest
