#pragma once

// An engine over an in-memory drive X: with a recording view and message boxes.

#include "engine/ScanEngine.h"
#include "support/MemoryFileSystem.h"
#include "support/ScriptedView.h"

#include <gtest/gtest.h>

namespace orbitest::test {

class EngineFixture : public ::testing::Test {
protected:
    EngineFixture()
        : fs(&clock)
        , engine(state, fs, clock, boxes)
    {
        fs.addRoot("X:\\");
        state.setView(&view);
        state.scanRoot = "X:\\";
        state.settings = { 3, 2, "X", false };
    }

    std::vector<std::string> list(const StringList& l) const { return l.items(); }

    FakeClock clock;
    MemoryFileSystem fs;
    ScanState state;
    ScriptedView view;
    RecordingBoxes boxes;
    ScanEngine engine;
};

using Strings = std::vector<std::string>;

} // namespace orbitest::test
