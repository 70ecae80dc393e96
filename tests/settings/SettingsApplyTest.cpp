/*
 * Checks how an applied settings choice reaches the state in memory, the window and the settings
 * file, and what remains of it when the choice is not applied, names no drive or cannot be stored.
 * The fixture's state, window and temporary configuration are shared by all calls within a test,
 * so a second apply builds on the first. Memory and window are updated before the file, and the
 * file is replaced once for each value, in an order that starts with min and wait. The
 * parameterised tests break off single replacements and load the stored result into a second state
 * and window.
 */
#include "FakeWindow.h"
#include "support/TempConfig.h"

#include "settings/SettingsApply.h"
#include "settings/SettingsError.h"
#include "settings/SettingsLoad.h"
#include "settings/json/JsonSettingsStore.h"

#include "engine/DriveLetters.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace orbitest {
namespace {

using test::FakeWindow;
using test::TempConfig;

// A choice with its applied flag set. A drive of '\0' means that no drive was picked.
SettingsChoice applied(char drive, std::int32_t turns, std::int32_t wait, bool mark)
{
    return { true, drive, turns, wait, mark };
}

class SettingsApplyTest : public testing::Test {
protected:
    // The state a run without stored settings starts from.
    void loadDefaults()
    {
        // The tests that call this do so before anything is stored, so the load finds no file and
        // leaves 3 turns and 2 seconds.
        JsonSettingsStore store;
        loadSettings(state, window, store);
    }

    QJsonObject storedObject() const
    {
        // Reads the file anew at each call. Text that does not parse gives an empty object, whose
        // values read as 0 and "".
        return QJsonDocument::fromJson(QByteArray::fromStdString(config.readSettings())).object();
    }

    TempConfig config;
    ScanState state;
    // Declared after state, because its constructor registers the window as the view of that
    // state.
    FakeWindow window { state };
};

TEST_F(SettingsApplyTest, ApplyTakesTheChoiceStoresItAndConfiguresTheDrive)
{
    loadDefaults();
    JsonSettingsStore store;
    const SettingsDecision decision = applySettingsChoice(applied('E', 4, 6, true), state, window, store);

    EXPECT_EQ(window.caption, "CD-ROM drive = Drive E:");
    EXPECT_EQ(state.scanRoot, "E:\\");
    EXPECT_EQ(state.settings.drive, "E");
    EXPECT_EQ(state.settings.turns, 4);
    EXPECT_EQ(state.settings.waitSeconds, 6);
    EXPECT_TRUE(state.settings.markZeroLength);
    EXPECT_EQ(window.checkPanel, "Checking : 4 times/6 sec.");
    EXPECT_EQ(decision.drive, "E");
    EXPECT_TRUE(decision.driveConfigured);
    EXPECT_EQ(decision.driveCaption, "CD-ROM drive = Drive E:");
    EXPECT_EQ(decision.checkPanel, "Checking : 4 times/6 sec.");
    // An empty optional in the decision marks a part that this call did not change.
    EXPECT_EQ(decision.configPanel, std::nullopt);
    // Panels 1 and 2 belong to the load.
    EXPECT_EQ(window.configPanel, "Default config");
    EXPECT_EQ(window.activity, "Ready.");

    const QJsonObject stored = storedObject();
    EXPECT_EQ(stored.value("min").toInt(), 4);
    EXPECT_EQ(stored.value("wait").toInt(), 6);
    EXPECT_EQ(stored.value("drive").toString(), "E");
    EXPECT_EQ(stored.value("mark").toInt(), 1);
    // Only the four settings are stored; the scan root is not among them.
    EXPECT_EQ(stored.size(), 4);
}

TEST_F(SettingsApplyTest, NoApplyChangesNothingAndConfiguresNoDrive)
{
    loadDefaults();
    JsonSettingsStore store;
    // Every other value is usable, so the applied flag alone is what holds the choice back.
    SettingsChoice choice = applied('E', 4, 6, true);
    choice.applied = false;
    const SettingsDecision decision = applySettingsChoice(choice, state, window, store);

    EXPECT_FALSE(decision.driveConfigured);
    EXPECT_EQ(decision.drive, std::nullopt);
    EXPECT_EQ(decision.driveCaption, std::nullopt);
    EXPECT_EQ(decision.checkPanel, std::nullopt);
    EXPECT_EQ(window.caption, "CD-ROM drive = None");
    EXPECT_EQ(window.checkPanel, "Checking : 3 times/2 sec.");
    EXPECT_EQ(state.settings.turns, 3);
    EXPECT_EQ(state.scanRoot, "");
    // Neither the load of the defaults nor the refused choice creates the folder.
    EXPECT_FALSE(std::filesystem::exists(config.keyDirectory()));
}

TEST_F(SettingsApplyTest, NoApplyLeavesAConfiguredDriveAlone)
{
    JsonSettingsStore store;
    applySettingsChoice(applied('E', 4, 6, true), state, window, store);
    const SettingsDecision decision = applySettingsChoice(SettingsChoice {}, state, window, store);
    // This tells whether the state has a drive after the call, here the E of the first apply,
    // while the empty decision.drive tells that this call set none.
    EXPECT_TRUE(decision.driveConfigured);
    EXPECT_EQ(decision.drive, std::nullopt);
    EXPECT_EQ(state.settings.drive, "E");
    EXPECT_EQ(state.scanRoot, "E:\\");
    EXPECT_EQ(window.caption, "CD-ROM drive = Drive E:");
}

TEST_F(SettingsApplyTest, NoDriveChosenAppliesTheRestAndKeepsTheDrive)
{
    JsonSettingsStore store;
    applySettingsChoice(applied('E', 4, 6, true), state, window, store);

    // The turns, wait and mark are taken over although no drive is given, so such a choice is not
    // the same as one that was not applied.
    const SettingsDecision decision = applySettingsChoice(applied('\0', 7, 8, false), state, window, store);

    EXPECT_EQ(state.settings.drive, "E");
    EXPECT_EQ(state.scanRoot, "E:\\");
    EXPECT_EQ(window.caption, "CD-ROM drive = Drive E:");
    EXPECT_EQ(decision.drive, std::nullopt) << "the drive stays as it was";
    EXPECT_EQ(decision.driveCaption, std::nullopt);
    EXPECT_TRUE(decision.driveConfigured);
    EXPECT_EQ(decision.checkPanel, "Checking : 7 times/8 sec.");
    EXPECT_EQ(state.settings.turns, 7);
    EXPECT_EQ(state.settings.waitSeconds, 8);
    EXPECT_FALSE(state.settings.markZeroLength);
    EXPECT_EQ(window.checkPanel, "Checking : 7 times/8 sec.");
    const QJsonObject stored = storedObject();
    EXPECT_EQ(stored.value("min").toInt(), 7);
    // The file keeps E as well: a missing pick does not blank the stored drive.
    EXPECT_EQ(stored.value("drive").toString(), "E");
    EXPECT_EQ(stored.value("mark").toInt(), 0);
}

TEST_F(SettingsApplyTest, NoDriveChosenFromDefaultsStoresNoDriveAndConfiguresNone)
{
    loadDefaults();
    JsonSettingsStore store;
    const SettingsDecision decision = applySettingsChoice(applied('\0', 5, 5, true), state, window, store);

    // In memory, "no drive" is a string holding one NUL character, not an empty string, but the
    // stored value reads back as empty.
    EXPECT_EQ(state.settings.drive, std::string(1, '\0'));
    EXPECT_EQ(state.scanRoot, "");
    EXPECT_EQ(window.caption, "CD-ROM drive = None");
    EXPECT_FALSE(decision.driveConfigured);
    EXPECT_EQ(decision.drive, std::nullopt);
    EXPECT_EQ(storedObject().value("drive").toString(), "");
    EXPECT_EQ(storedObject().value("min").toInt(), 5);
}

TEST_F(SettingsApplyTest, FailedWriteKeepsMemoryUpdated)
{
    loadDefaults();
    // A plain file where the key's folder should be: the folder cannot be created.
    std::ofstream(config.keyDirectory()) << "in the way";
    JsonSettingsStore store;

    try {
        applySettingsChoice(applied('E', 4, 6, true), state, window, store);
        FAIL() << "the write should fail";
    } catch (const SettingsError& error) {
        // The error names min because it is the first value written, and the apply stops there.
        EXPECT_STREQ(error.what(), "Failed to set data for 'min'");
    }
    EXPECT_EQ(state.settings.drive, "E");
    EXPECT_EQ(state.scanRoot, "E:\\");
    EXPECT_EQ(window.caption, "CD-ROM drive = Drive E:");
    EXPECT_EQ(window.checkPanel, "Checking : 4 times/6 sec.");
    // The drive is in memory, so a command can start: the settings just were not kept.
    EXPECT_TRUE(driveConfigured(state.settings.drive, state.scanRoot));
}

// A store whose n-th file replacement stops before the new file is committed, as a crash or a
// full disk would: the temporary file holds a torn write and is never renamed.
class InterruptedStore : public JsonSettingsStore {
public:
    // Counts from 1: with 2, the first replacement goes through and the second breaks off.
    explicit InterruptedStore(int failingWrite)
        : m_failingWrite(failingWrite)
    {
    }

protected:
    // Overrides the step that ends a file replacement. Returning false reports it as failed, which
    // the caller sees as a SettingsError for the value being written.
    bool finishWrite(QSaveFile& file) override
    {
        if (++m_writes != m_failingWrite)
            return JsonSettingsStore::finishWrite(file);
        // The file is left without a commit. QSaveFile writes to a temporary file and renames it
        // only on commit, so the settings file keeps its old contents.
        file.write("{\"min\": 9, \"wa");
        return false;
    }

private:
    int m_failingWrite;
    int m_writes = 0;
};

// One point of interruption, with the value the error must name and the numbers the file must hold
// afterwards.
struct InterruptCase {
    const char* name;
    int failingWrite;
    const char* failingValue;
    std::int32_t storedTurns; // what min holds afterwards
    std::int32_t storedWait;
    friend void PrintTo(const InterruptCase& c, std::ostream* out) { *out << c.name; }
};

class InterruptedApply : public SettingsApplyTest, public testing::WithParamInterface<InterruptCase> { };

TEST_P(InterruptedApply, TheOldFileSurvivesWholeAndEarlierValuesStayStored)
{
    JsonSettingsStore first;
    // Stores 4, 6, E and marked through an ordinary store, so that the interrupted apply has a
    // whole file to lose.
    applySettingsChoice(applied('E', 4, 6, true), state, window, first);
    const std::string before = config.readSettings();

    InterruptedStore store(GetParam().failingWrite);
    try {
        applySettingsChoice(applied('F', 2, 3, false), state, window, store);
        FAIL() << "the write should fail";
    } catch (const SettingsError& error) {
        EXPECT_EQ(std::string(error.what()), std::string("Failed to set data for '") + GetParam().failingValue + "'");
    }

    // With the break at the second write, min is already 2 from the new choice, while wait is
    // still 6. Drive and mark come later and keep E and 1, so the file mixes both choices but
    // stays valid JSON.
    const QJsonObject stored = storedObject();
    EXPECT_EQ(stored.value("min").toInt(), GetParam().storedTurns);
    EXPECT_EQ(stored.value("wait").toInt(), GetParam().storedWait);
    EXPECT_EQ(stored.value("drive").toString(), "E");
    EXPECT_EQ(stored.value("mark").toInt(), 1);
    // Only a break at the first write leaves the file untouched; in the other case min has already
    // been replaced.
    if (GetParam().failingWrite == 1) {
        EXPECT_EQ(config.readSettings(), before) << "the old file, byte for byte";
    }
    // No temporary file is left behind.
    int files = 0;
    // QSaveFile puts its temporary file beside the target, so a leftover would show up here as a
    // second entry.
    for (const auto& entry : std::filesystem::directory_iterator(config.keyDirectory())) {
        EXPECT_EQ(entry.path().filename(), "settings.json");
        ++files;
    }
    EXPECT_EQ(files, 1);
}

// Each case pairs the number of the replacement with the value written by it. The names become the
// suffixes of the test names.
INSTANTIATE_TEST_SUITE_P(Writes, InterruptedApply,
    testing::Values(InterruptCase { "AtMin", 1, "min", 4, 6 }, InterruptCase { "AtWait", 2, "wait", 2, 6 }),
    [](const testing::TestParamInfo<InterruptCase>& item) { return std::string(item.param.name); });

struct RoundTripCase {
    const char* name;
    SettingsChoice choice;
    friend void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }
};

class ApplyRoundTrip : public SettingsApplyTest, public testing::WithParamInterface<RoundTripCase> { };

// Stores a choice and loads it as a new start would, with the settings file as the only link
// between the two.
TEST_P(ApplyRoundTrip, TheNextStartLoadsWhatWasApplied)
{
    const SettingsChoice& choice = GetParam().choice;
    loadDefaults();
    JsonSettingsStore store;
    applySettingsChoice(choice, state, window, store);

    // A fresh state, window and store, so that nothing can be carried over in memory.
    ScanState next;
    FakeWindow nextWindow(next);
    JsonSettingsStore nextStore;
    loadSettings(next, nextWindow, nextStore);

    EXPECT_EQ(next.settings.turns, choice.turns);
    EXPECT_EQ(next.settings.waitSeconds, choice.waitSeconds);
    EXPECT_EQ(next.settings.drive, std::string(1, choice.drive));
    EXPECT_EQ(next.settings.markZeroLength, choice.markZeroLength);
    EXPECT_EQ(next.scanRoot, state.scanRoot);
    // The load words the caption differently from the apply: for E it is "CD-ROM drive = E:" here,
    // against "CD-ROM drive = Drive E:" after an apply.
    EXPECT_EQ(nextWindow.caption, std::string("CD-ROM drive = ") + choice.drive + ":");
    // A load that finds stored settings changes this panel from "Default config"; an apply leaves
    // it alone.
    EXPECT_EQ(nextWindow.configPanel, "Custom config");
    EXPECT_EQ(nextWindow.checkPanel, window.checkPanel);
}

// Every choice here names a drive, which the expected caption is built from. Turns and wait take
// both 1 and 9, and the mark is stored both ways.
INSTANTIATE_TEST_SUITE_P(Choices, ApplyRoundTrip,
    testing::Values(RoundTripCase { "E4x6Marked", applied('E', 4, 6, true) },
        RoundTripCase { "F9x1", applied('F', 9, 1, false) }, RoundTripCase { "Z1x9Marked", applied('Z', 1, 9, true) }),
    [](const testing::TestParamInfo<RoundTripCase>& item) { return std::string(item.param.name); });

} // namespace
} // namespace orbitest
