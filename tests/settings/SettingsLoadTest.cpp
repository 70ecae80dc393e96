/*
 * Checks what loading the settings leaves in the scan state and on the window, using a temporary
 * config folder and a fake window. One table of stored states drives two parameterized tests, a
 * full loadSettings and a bare loadStoredSettings, so both must agree on values and messages. The
 * trace tests then pin the order of activity texts and yields, and that a SettingsLoader reads the
 * store once per run. The store is given no path: TempConfig redirects XDG_CONFIG_HOME, so a
 * config object has to exist before a load runs. A last suite covers the text form of error
 * messages.
 */
#include "FakeWindow.h"
#include "support/TempConfig.h"

#include "settings/SettingsError.h"
#include "settings/SettingsLoad.h"
#include "settings/json/JsonSettingsStore.h"

#include "engine/DriveLetters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace orbitest {
namespace {

using test::FakeWindow;
using test::TempConfig;

// One zero byte, so its length is 1 and it differs from the empty string. It is the drive expected
// without stored settings, while a stored empty or missing drive gives "". Building it from the
// literal "\0" would stop at the zero and yield an empty string.
const std::string Nul(1, '\0');

// How SetUp prepares the settings path. DirectoryInPlace puts a directory where the file belongs,
// and the table expects that to load like nothing stored: the defaults, without an error.
enum class Stored { Nothing, File, DirectoryInPlace };

// One stored state and what the load leaves.
struct LoadCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the table and hold
    // letters, digits or underscores.
    const char* name;
    Stored stored;
    std::string contents; // the file's bytes when stored is File
    std::string error; // the raised message; empty when the load succeeds
    std::int32_t turns;
    std::int32_t wait;
    std::string drive;
    bool mark;
    // Built from the drive even when that is empty: drive "" gives ":\", which must still count as
    // no drive configured. Without stored settings it stays "".
    std::string scanRoot;
    std::string caption;
    bool configured; // a drive to scan is configured afterwards (what the start guard asks)
    std::string checkPanel;
    std::string configPanel;
    std::string activity;
    int gauge;
    friend void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }
};

// What a load from stored settings leaves, for the table's successful stored cases.
LoadCase stored(const char* name, std::string contents, std::int32_t turns, std::int32_t wait, const std::string& drive,
    bool mark, bool configured)
{
    // The drive goes into the texts unchanged: "CD" gives the scan root "CD:\" and the caption
    // "CD-ROM drive = CD:". The gauge is expected at 0 and the activity at "Ready." as after any
    // other load.
    return { name, Stored::File, std::move(contents), "", turns, wait, drive, mark, drive + ":\\",
        "CD-ROM drive = " + drive + ":", configured, checkingText(turns, wait), "Custom config", "Ready.", 0 };
}

// What a load that fails leaves: the error raised, and the state of a load without stored
// settings (no half-read value in memory, the gauge and the activity at rest).
LoadCase failed(const char* name, std::string contents, std::string error)
{
    // These are the same values as in defaults(), whatever was read before the error. In
    // WaitMissing the file holds a good "min" of 5, yet 3 turns are expected, so a load may not
    // apply members one at a time.
    return { name, Stored::File, std::move(contents), std::move(error), 3, 2, Nul, false, "", "CD-ROM drive = None",
        false, "Checking : 3 times/2 sec.", "Default config", "Ready.", 0 };
}

LoadCase defaults(const char* name, Stored how, std::string contents = "")
{
    // SetUp writes contents for Stored::File only, so the two rows that use this helper leave it
    // empty.
    return { name, how, std::move(contents), "", 3, 2, Nul, false, "", "CD-ROM drive = None", false,
        "Checking : 3 times/2 sec.", "Default config", "Ready.", 0 };
}

// The rows fix two kinds of message. A member that is missing, or a number that does not fit, is
// "Failed to get data": 2147483648 is one above the int32 maximum, and 2.5 is not whole. A member
// of another JSON type is "Invalid data type", as with a string for "min" or true for "mark". With
// several members missing, as in "{}", the message names "min". Values that fit are taken without
// a range check, so 0 turns and 42 seconds pass.
const LoadCase loadCases[] = {
    defaults("NoKey", Stored::Nothing),
    defaults("FileIsADirectory", Stored::DirectoryInPlace),
    stored("AllFour", R"({"min": 5, "wait": 7, "drive": "E", "mark": 1})", 5, 7, "E", true, true),
    stored("DriveMissing", R"({"min": 5, "wait": 7, "mark": 0})", 5, 7, "", false, false),
    stored("DriveEmpty", R"({"min": 5, "wait": 7, "drive": "", "mark": 0})", 5, 7, "", false, false),
    stored("DriveNulReadsEmpty", R"({"min": 5, "wait": 7, "drive": "\u0000", "mark": 0})", 5, 7, "", false, false),
    stored("DriveLowerCaseKept", R"({"min": 3, "wait": 2, "drive": "f", "mark": 0})", 3, 2, "f", false, true),
    stored("DriveCutToTwo", R"({"min": 3, "wait": 2, "drive": "CDROM", "mark": 0})", 3, 2, "CD", false, true),
    stored("NumbersUnchecked", R"({"min": 0, "wait": 42, "drive": "E", "mark": 0})", 0, 42, "E", false, true),
    stored("NegativeTurns", R"({"min": -1, "wait": 2, "drive": "E", "mark": 0})", -1, 2, "E", false, true),
    stored("Int32Limits", R"({"min": -2147483648, "wait": 2147483647, "drive": "E", "mark": 0})", INT32_MIN, INT32_MAX,
        "E", false, true),
    stored("MarkSevenIsTrue", R"({"min": 3, "wait": 2, "drive": "E", "mark": 7})", 3, 2, "E", true, true),
    stored(
        "UnknownMembersIgnored", R"({"min": 3, "wait": 2, "drive": "E", "mark": 0, "x": [1]})", 3, 2, "E", false, true),
    failed("EmptyKey", "{}", "Failed to get data for 'min'"),
    failed("NotJson", "this is not JSON", "Failed to get data for 'min'"),
    failed("EmptyFile", "", "Failed to get data for 'min'"),
    failed("JsonArray", "[5, 7]", "Failed to get data for 'min'"),
    failed("TurnsAsString", R"({"min": "3", "wait": 2, "drive": "E", "mark": 0})", "Invalid data type for 'min'"),
    failed(
        "TurnsAsLongString", R"({"min": "1234", "wait": 2, "drive": "E", "mark": 0})", "Invalid data type for 'min'"),
    failed(
        "TurnsTooLarge", R"({"min": 2147483648, "wait": 2, "drive": "E", "mark": 0})", "Failed to get data for 'min'"),
    failed("TurnsNotWhole", R"({"min": 2.5, "wait": 2, "drive": "E", "mark": 0})", "Failed to get data for 'min'"),
    failed("WaitMissing", R"({"min": 5, "drive": "E", "mark": 0})", "Failed to get data for 'wait'"),
    failed("WaitNull", R"({"min": 5, "wait": null, "drive": "E", "mark": 0})", "Invalid data type for 'wait'"),
    failed("DriveNumber", R"({"min": 5, "wait": 7, "drive": 69, "mark": 0})", "Invalid data type for 'drive'"),
    failed("OnlyMarkMissing", R"({"min": 5, "wait": 7, "drive": "E"})", "Failed to get data for 'mark'"),
    failed("MarkBoolean", R"({"min": 5, "wait": 7, "drive": "E", "mark": true})", "Invalid data type for 'mark'"),
};

// Each table row runs with its own config folder, since gtest builds a new fixture per test; no
// row sees a file left by another.
class SettingsLoadTest : public testing::TestWithParam<LoadCase> {
protected:
    // Stored::Nothing matches neither branch, so even the key directory is absent in that case.
    void SetUp() override
    {
        const LoadCase& c = GetParam();
        if (c.stored == Stored::File)
            config.writeSettings(c.contents);
        else if (c.stored == Stored::DirectoryInPlace)
            std::filesystem::create_directories(config.settingsFile());
    }

    TempConfig config;
};

TEST_P(SettingsLoadTest, LoadLeavesItsState)
{
    const LoadCase& c = GetParam();
    ScanState state;
    // Raised beforehand so that the check at the end proves the load cleared it, rather than
    // finding the initial value.
    state.stopRequested = true;
    FakeWindow window(state);
    JsonSettingsStore store;

    std::string error;
    // Stays empty when the load throws, which lets the test compare has_value() with whether an
    // error was expected.
    std::optional<SettingsDecision> decision;
    try {
        decision = loadSettings(state, window, store);
    } catch (const SettingsError& e) {
        // Only SettingsError is expected here; any other exception escapes and fails the test.
        error = e.what();
    }

    EXPECT_EQ(error, c.error);
    EXPECT_EQ(state.settings.turns, c.turns);
    EXPECT_EQ(state.settings.waitSeconds, c.wait);
    EXPECT_EQ(state.settings.drive, c.drive);
    EXPECT_EQ(state.settings.markZeroLength, c.mark);
    EXPECT_EQ(state.scanRoot, c.scanRoot);
    EXPECT_EQ(window.caption, c.caption);
    EXPECT_EQ(driveConfigured(state.settings.drive, state.scanRoot), c.configured);
    EXPECT_EQ(window.checkPanel, c.checkPanel);
    EXPECT_EQ(window.configPanel, c.configPanel);
    // What the load returns is what it set and wrote.
    EXPECT_EQ(decision.has_value(), c.error.empty());
    if (decision) {
        EXPECT_EQ(decision->drive, c.drive);
        EXPECT_EQ(decision->driveConfigured, c.configured);
        // The decision carries a caption only for stored settings. With defaults it has none,
        // although the window itself shows "CD-ROM drive = None".
        EXPECT_EQ(decision->driveCaption,
            c.stored == Stored::File ? std::optional<std::string>(c.caption) : std::optional<std::string>());
        EXPECT_EQ(decision->checkPanel, c.checkPanel);
        EXPECT_EQ(decision->configPanel, c.configPanel);
    }
    EXPECT_EQ(window.activity, c.activity);
    EXPECT_EQ(state.gauge.progress(), c.gauge);
    // Every load ends with its last step, also one that failed.
    EXPECT_FALSE(state.stopRequested);
}

// Runs the same rows through the reading step alone. It reports a failure in its result instead of
// throwing, so there is no try block here.
TEST_P(SettingsLoadTest, LoadStoredSettingsReadsTheSame)
{
    const LoadCase& c = GetParam();
    JsonSettingsStore store;
    const StoredSettings result = loadStoredSettings(store);

    EXPECT_EQ(result.error, c.error);
    // After a failure only the source and the message are specified; the settings in the result
    // are not compared.
    if (!c.error.empty()) {
        EXPECT_EQ(result.source, SettingsSource::Failed);
        return;
    }
    EXPECT_EQ(result.source, c.stored == Stored::File ? SettingsSource::Stored : SettingsSource::Defaults);
    EXPECT_EQ(result.settings.turns, c.turns);
    EXPECT_EQ(result.settings.waitSeconds, c.wait);
    EXPECT_EQ(result.settings.drive, c.drive);
    EXPECT_EQ(result.settings.markZeroLength, c.mark);
}

INSTANTIATE_TEST_SUITE_P(StoredStates, SettingsLoadTest, testing::ValuesIn(loadCases),
    [](const testing::TestParamInfo<LoadCase>& item) { return std::string(item.param.name); });

// Declaration order matters: config comes first, so the environment is redirected before the other
// members exist and restored after they are gone, and state precedes the window built from it.
class SettingsLoadTrace : public testing::Test {
protected:
    TempConfig config;
    ScanState state;
    FakeWindow window { state };
    JsonSettingsStore store;
};

TEST_F(SettingsLoadTrace, DefaultPathShowsEachStepAndYieldsThreeTimes)
{
    loadSettings(state, window, store);

    // The whole list is compared, so an added, missing or reordered text fails the test.
    const std::vector<std::string> activities { "Loading config file ...", "Error in config file ...",
        "Seting default ...", "Ready." };
    EXPECT_EQ(window.activities, activities);
    // Each pair holds the activity shown at the yield and the number passed with it. "Ready." has
    // no entry because the load does not yield after it.
    const std::vector<std::pair<std::string, int>> yields { { "Loading config file ...", 10 },
        { "Error in config file ...", 10 }, { "Seting default ...", 20 } };
    EXPECT_EQ(window.yields, yields);
    EXPECT_FALSE(std::filesystem::exists(config.keyDirectory())) << "a load never creates the key";
}

TEST_F(SettingsLoadTrace, StoredPathYieldsOnceAfterTheFirstText)
{
    config.writeSettings(R"({"min": 5, "wait": 7, "drive": "E", "mark": 1})");
    loadSettings(state, window, store);

    const std::vector<std::string> activities { "Loading config file ...", "Ready." };
    EXPECT_EQ(window.activities, activities);
    const std::vector<std::pair<std::string, int>> yields { { "Loading config file ...", 10 } };
    EXPECT_EQ(window.yields, yields);
}

TEST_F(SettingsLoadTrace, LoadsOncePerRunAlsoAfterAFailure)
{
    // An empty object makes the first load throw, as in the EmptyKey row.
    config.writeSettings("{}");
    SettingsLoader loader;
    EXPECT_THROW(loader.loadOnce(state, window, store), SettingsError);
    EXPECT_TRUE(loader.loaded());

    // The file is now valid, but the failed attempt has used up the one load: loadOnce returns
    // false and the scan root stays "" instead of becoming "E:\".
    config.writeSettings(R"({"min": 5, "wait": 7, "drive": "E", "mark": 1})");
    EXPECT_FALSE(loader.loadOnce(state, window, store));
    EXPECT_EQ(state.scanRoot, "");
    EXPECT_EQ(window.activity, "Ready.");
}

TEST_F(SettingsLoadTrace, LaterActivationsKeepTheSettingsInMemory)
{
    config.writeSettings(R"({"min": 5, "wait": 7, "drive": "E", "mark": 1})");
    SettingsLoader loader;
    EXPECT_TRUE(loader.loadOnce(state, window, store));
    // 8 occurs in neither file (5 and 1), so finding it afterwards shows that the second call
    // neither reread the store nor restored the first values.
    state.settings.turns = 8;
    config.writeSettings(R"({"min": 1, "wait": 1, "drive": "F", "mark": 0})");
    EXPECT_FALSE(loader.loadOnce(state, window, store));
    EXPECT_EQ(state.settings.turns, 8);
    EXPECT_EQ(state.scanRoot, "E:\\");
}

struct ErrorTextCase {
    const char* name;
    const char* message;
    const char* shown;
    friend void PrintTo(const ErrorTextCase& c, std::ostream* out) { *out << c.name; }
};

class StandardErrorText : public testing::TestWithParam<ErrorTextCase> { };

TEST_P(StandardErrorText, AppendsAFullStopAfterCharactersAboveIt)
{
    EXPECT_EQ(standardErrorText(GetParam().message), GetParam().shown);
}

// The rule compares the last character with '.', which is 46. A quote (39) and a hyphen (45) lie
// below it and get nothing, and '.' itself is not doubled; a slash (47) and letters get a full
// stop. The last byte of the multibyte case, 0xA9, must count as 169: as a signed char it would be
// negative and fall below. An empty message stays empty.
INSTANTIATE_TEST_SUITE_P(Messages, StandardErrorText,
    testing::Values(ErrorTextCase { .name = "EndsWithQuote",
                        .message = "Failed to get data for 'min'",
                        .shown = "Failed to get data for 'min'" },
        ErrorTextCase { .name = "EndsWithQuoteToo",
            .message = "Invalid data type for 'drive'",
            .shown = "Invalid data type for 'drive'" },
        ErrorTextCase { .name = "EndsWithLetter", .message = "Disk full", .shown = "Disk full." },
        ErrorTextCase { .name = "EndsWithFullStop", .message = "Done.", .shown = "Done." },
        ErrorTextCase { .name = "EndsWithHyphen", .message = "a-", .shown = "a-" },
        ErrorTextCase { .name = "EndsWithSlash", .message = "path/", .shown = "path/." },
        ErrorTextCase { .name = "Empty", .message = "", .shown = "" },
        ErrorTextCase { .name = "EndsWithMultibyteCharacter", .message = "caf\xc3\xa9", .shown = "caf\xc3\xa9." }),
    [](const auto& item) { return std::string(item.param.name); });

} // namespace
} // namespace orbitest
