#pragma once

#include "engine/ScanState.h"

#include <atomic>

namespace orbitest {

// The base of the observers through which a command of its own reading (the rescue, the surface
// scan) tells the scan state what it does, as the walks tell it what they do. Its stop question is
// the walks' yield point: the front end runs (the user may press STOP), then the stop flag answers.
template <typename Observer> class InFrameObserver : public Observer {
public:
    explicit InFrameObserver(ScanState& state)
        : m_state(state)
    {
    }

    bool stopRequested() override
    {
        m_state.yield();
        return m_state.stopRequested;
    }

protected:
    ScanState& m_state;
};

// What such a command empties as it starts: the run's lists and records (a file an earlier scan's
// stop left unfinished is no file of this run) and its byte counts.
inline void clearReadingRun(ScanState& state)
{
    state.clearRun();
}

} // namespace orbitest
