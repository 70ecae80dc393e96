#include "ScanSession.h"

namespace orbitest {

// Wires the engine and the commands to one state and one m_boxes, whose target is the caller's
// boxes, kept by address.
ScanSession::ScanSession(
    std::unique_ptr<FileSystem> fs, std::unique_ptr<Clock> clock, MessageBoxes& boxes, ReferenceDirectory* reference)
    : m_fs(std::move(fs))
    , m_clock(std::move(clock))
    , m_engine(m_state, m_fs, *m_clock, m_boxes)
    , m_commands(m_state, m_engine, m_boxes, reference)
{
    m_boxes.target = &boxes;
}

} // namespace orbitest
