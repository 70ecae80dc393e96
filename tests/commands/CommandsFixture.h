#pragma once

// The commands over an in-memory drive E: (and C: for references elsewhere), with a recording
// view, recorded message boxes and an observer that records what the front end would show.

#include "commands/CommandTable.h"
#include "commands/CommandTexts.h"
#include "commands/scan/ScanCommands.h"
#include "support/MemoryFileSystem.h"
#include "support/ScriptedView.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace orbitest::test {

using Strings = std::vector<std::string>;

class RecordingObserver final : public CommandObserver {
public:
    void commandStarted(char drive) override
    {
        startedDrives += drive;
        captionsAtStart.push_back(captions.size());
    }
    void scanCaptionChanged(const std::string& caption) override { captions.push_back(caption); }
    void counterChanged(Counter item, const std::string& caption) override { counters.emplace_back(item, caption); }

    Strings captions;
    std::vector<std::pair<Counter, std::string>> counters;
    std::string startedDrives; // a letter a command start
    std::vector<std::size_t> captionsAtStart; // how many captions had been shown at each start
};

class CommandsFixture : public ::testing::Test {
protected:
    CommandsFixture()
        : fs(&clock)
        , engine(state, fs, clock, boxes)
        , commands(state, engine, boxes, &reference)
    {
        fs.addRoot("E:\\");
        fs.addRoot("C:\\");
        state.setView(&view);
        state.scanRoot = "E:\\";
        state.settings = { 3, 2, "E", false };
        commands.setObserver(&observer);
    }

    [[nodiscard]] CounterCaptions counters(std::string d1, std::string f1, std::string d2, std::string f2) const
    {
        return { std::move(d1), std::move(f1), std::move(d2), std::move(f2) };
    }

    // STOP pressed during a run, as the window's worker asks it at a yield point: the stop
    // question about the drive being scanned, and on Yes stopRequested.
    ScanClickResult pressStop()
    {
        if (!boxes.confirm(CommandFrame::stopQuestion(commands.frame().scannedDrive())))
            return ScanClickResult::StopDeclined;
        state.stopRequested = true;
        return ScanClickResult::StopRequested;
    }

    // Presses STOP (answering Yes) at the first yield at which the activity panel shows text.
    void stopWhenActivityIs(const std::string& text) { stopWhenLastListed(text, nullptr, {}); }

    // Presses STOP (answering Yes) at the first yield at which the activity panel shows text and
    // entry is the last of list: the entry after it is then in hand.
    void stopWhenLastListed(const std::string& text, const StringList* list, std::string entry)
    {
        view.onYield = [this, text, list, entry = std::move(entry)](int) {
            if (stopped || state.activity() != text)
                return;
            if (list && (list->empty() || (*list)[list->count() - 1] != entry))
                return;
            stopped = true;
            EXPECT_EQ(pressStop(), ScanClickResult::StopRequested);
        };
    }

    // The command table's guard and run function of command, over these scan commands.
    [[nodiscard]] bool canStart(Command command) { return commandRow(command).canStart(CommandSet { commands }); }
    bool run(Command command)
    {
        CommandSet set { commands };
        return !commandRow(command).run(set, CommandRequest(command)).summary.empty();
    }

    // Each entry of failed with the kind of its failure record ("E:\a.txt read@5": and the
    // offset, where one is known); "-" after an entry without a record (the marker line).
    [[nodiscard]] Strings reasons() const
    {
        Strings out;
        for (std::size_t i = 0; i < state.failed.count(); ++i) {
            const FailureRecord* record = state.failures.find(i);
            std::string line = std::string(state.failed[i]) + ' ';
            if (!record) {
                out.push_back(line + '-');
                continue;
            }
            line += kindName(record->kind);
            if (record->offset >= 0)
                line += '@' + std::to_string(record->offset);
            out.push_back(line);
        }
        return out;
    }

    [[nodiscard]] std::string lastSummary() const
    {
        return boxes.informations.empty() ? std::string() : boxes.informations.back();
    }

    FakeClock clock;
    MemoryFileSystem fs;
    ScanState state;
    ScriptedView view;
    RecordingBoxes boxes;
    ScanEngine engine;
    FixedReferenceDirectory reference;
    ScanCommands commands;
    RecordingObserver observer;
    bool stopped = false;
};

} // namespace orbitest::test

namespace orbitest {
inline void PrintTo(const CounterCaptions& c, std::ostream* os)
{
    *os << "{" << c.passedDirectories << " | " << c.passedFiles << " | " << c.failedDirectories << " | "
        << c.failedFiles << "}";
}
} // namespace orbitest
