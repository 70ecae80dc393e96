#pragma once

// The command frame over drive X: for the tests of a command that reads the drive in its own way
// (the rescue, the surface scan): the scan state with a scripted view, recorded message boxes and
// the scan commands, and a run of a command's row of the command table over the drive's listing.
// For test targets that link the commands (orbitest_commands).

#include "commands/CommandTable.h"
#include "commands/CommandTexts.h"
#include "support/MemoryFileSystem.h"
#include "support/ScriptedView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbitest::test {

class InFrameCommands {
protected:
    InFrameCommands(FileSystem& listing, Clock& clock)
        : m_listing(listing)
        , m_clock(clock)
        , engine(state, listing, clock, boxes)
        , commands(state, engine, boxes)
    {
        state.setView(&view);
        state.scanRoot = "X:\\";
        state.settings = { 3, 2, "X", false };
    }

    // The request's command run through its row of the command table.
    CommandOutcome runRow(const CommandRequest& request)
    {
        CommandSet set { commands, nullptr, &m_listing, &m_clock };
        return commandRow(request.command).run(set, request);
    }

    // Whether the command's row lets it start.
    [[nodiscard]] bool rowCanStart(Command command)
    {
        const CommandSet set { commands, nullptr, &m_listing, &m_clock };
        return commandRow(command).canStart(set);
    }

    // What the frame leaves of a command a STOP ended, whose summary ends with lastSummaryLine:
    // "Stopped: ..." shown, the stop cleared, and no file an earlier command left unfinished named.
    void expectEndedByTheStop(const CommandOutcome& outcome, const std::string& lastSummaryLine)
    {
        EXPECT_FALSE(outcome.completed);
        EXPECT_EQ(state.activity(), StoppedActivity);
        EXPECT_EQ(state.unfinished, "") << "the report names no file of another run";
        EXPECT_EQ(lastLine(outcome.summary), lastSummaryLine);
        EXPECT_FALSE(state.stopRequested) << "the frame clears the stop";
    }

    // The kind of each entry's failure record in the fail list ("-" for an entry without one).
    [[nodiscard]] std::vector<std::string> kinds() const
    {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < state.failed.count(); ++i) {
            const FailureRecord* record = state.failures.find(i);
            out.push_back(record ? std::string(kindName(record->kind)) : "-");
        }
        return out;
    }

    // The summary's last line.
    [[nodiscard]] static std::string lastLine(const std::string& summary)
    {
        return summary.substr(summary.rfind("\r\n") + 2);
    }

private:
    FileSystem& m_listing;
    Clock& m_clock;

protected:
    ScanState state;
    ScriptedView view;
    RecordingBoxes boxes;
    ScanEngine engine;
    ScanCommands commands;
};

} // namespace orbitest::test
