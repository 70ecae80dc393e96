#include "SettingsApply.h"

#include "SettingsTexts.h"

#include "engine/DriveLetters.h"

namespace orbitest {

void storeScanSettings(const ScanSettings& settings, SettingsStore& store)
{
    StoreCloser closer(store);
    // Whether the key could be opened is not passed: the first write reports it.
    store.openForWriting();
    store.writeInteger(ValueTurns, settings.turns);
    store.writeInteger(ValueWait, settings.waitSeconds);
    // A NUL drive ("no drive") is stored as the empty string, which is also how it reads back.
    store.writeString(ValueDrive, settings.drive.substr(0, settings.drive.find('\0')));
    store.writeBool(ValueMark, settings.markZeroLength);
}

SettingsDecision applySettingsChoice(
    const SettingsChoice& choice, ScanState& state, SettingsWindow& window, SettingsStore& store)
{
    SettingsDecision decision;
    if (choice.applied) {
        // APPLY with no drive chosen must not turn a configured drive into "no drive", nor
        // configure a drive that does not exist: only the other three settings apply.
        if (isDriveLetter(choice.drive)) {
            decision.driveCaption = appliedDriveCaption(choice.drive);
            window.setDriveEntryCaption(*decision.driveCaption);
            state.scanRoot = driveRoot(choice.drive);
            state.settings.drive = std::string(1, choice.drive);
            decision.drive = state.settings.drive;
        }
        state.settings.turns = choice.turns;
        state.settings.waitSeconds = choice.waitSeconds;
        state.settings.markZeroLength = choice.markZeroLength;
        decision.checkPanel = checkingText(state.settings.turns, state.settings.waitSeconds);
        window.setCheckPanel(*decision.checkPanel);
        storeScanSettings(state.settings, store);
    }
    decision.driveConfigured = driveConfigured(state.settings.drive, state.scanRoot);
    return decision;
}

} // namespace orbitest
