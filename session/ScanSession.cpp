#include "ScanSession.h"

namespace orbitest {

ScanSession::ScanSession(
    std::unique_ptr<FileSystem> fs, std::unique_ptr<Clock> clock, MessageBoxes& boxes, ReferenceDirectory* reference)
    : m_fs(std::move(fs))
    , m_clock(std::move(clock))
    , m_engine(m_state, m_fs, *m_clock, m_boxes)
    , m_commands(m_state, m_engine, m_boxes, reference)
{
    m_boxes.target = &boxes;
}

ScanSession::ScanSession(std::unique_ptr<FileSystem> fs, std::unique_ptr<Clock> clock, ReferenceDirectory* reference)
    : ScanSession(std::move(fs), std::move(clock), m_noBoxes, reference)
{
}

void ScanSession::setUpContent(std::unique_ptr<FileSystem> referenceFs, std::unique_ptr<DigestFactory> digests)
{
    m_content.reset();
    m_referenceFs = std::move(referenceFs);
    m_digests = std::move(digests);
    m_content = std::make_unique<ContentCommands>(m_state, m_engine, m_commands, m_fs, *m_referenceFs, *m_digests);
}

CommandSet ScanSession::commandSet()
{
    return CommandSet { m_commands, m_content.get(), &m_fs, m_clock.get() };
}

bool ScanSession::canStart(Command command)
{
    return commandRow(command).canStart(commandSet());
}

const CommandOutcome& ScanSession::run(const CommandRequest& request)
{
    // Should the command end with an exception, no outcome of an earlier one stands for it.
    m_outcome = CommandOutcome(request.command);
    CommandSet set = commandSet();
    m_outcome = commandRow(request.command).run(set, request);
    return m_outcome;
}

} // namespace orbitest
