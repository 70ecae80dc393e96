/*
 * Wires one scan's state, engine and commands together and runs one command at a time, keeping a
 * record of the latest run. run() starts a fresh record, points the box relay at its message list,
 * and lets the command's table row do the work. endRecord() closes the record whether the command
 * returned or threw.
 */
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
    // The old commands go first because they were built on references to the file system and
    // digests replaced below.
    m_content.reset();
    m_referenceFs = std::move(referenceFs);
    m_digests = std::move(digests);
    m_content = std::make_unique<ContentCommands>(m_state, m_engine, m_commands, m_fs, *m_referenceFs, *m_digests);
}

CommandSet ScanSession::commandSet()
{
    return CommandSet { m_commands, m_content.get(), &m_fs, m_clock.get(), m_frontEnd };
}

bool ScanSession::canStart(Command command)
{
    return commandRow(command).canStart(commandSet());
}

const CommandOutcome& ScanSession::run(const CommandRequest& request)
{
    // Should the command end with an exception, no record of an earlier one stands for it.
    m_lastRun.emplace();
    RunRecord& record = *m_lastRun;
    record.command = request.command;
    // Copied before the command runs, since a setting may change during it.
    record.drive = m_state.settings.drive;
    record.scanRoot = m_state.scanRoot;
    record.outcome = CommandOutcome(request.command);
    m_boxes.shown = &record.messages;
    try {
        CommandSet set = commandSet();
        record.outcome = commandRow(request.command).run(set, request);
        // Set after the assignment above, which replaces the whole outcome.
        record.outcome.takenOut = m_state.mediumGone;
    } catch (const std::exception& e) {
        endRecord(e.what());
        throw;
    } catch (...) {
        endRecord("Unknown error");
        throw;
    }
    endRecord(record.outcome.error);
    return record.outcome;
}

void ScanSession::endRecord(std::string error)
{
    // Detaches the relay from this record's messages, which the next run's emplace() destroys.
    m_boxes.shown = nullptr;
    m_lastRun->error = std::move(error);
    m_lastRun->date = runDate();
}

void ScanSession::noteStopped()
{
    if (m_lastRun)
        m_lastRun->stopped = true;
}

} // namespace orbitest
