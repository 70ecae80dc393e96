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

void applySettingsChoice(const SettingsChoice& choice, ScanState& state, SettingsWindow& window, SettingsStore& store)
{
    if (choice.applied) {
        // APPLY with no drive chosen must not turn a configured drive into "no drive", nor
        // enable scanning of a drive that does not exist: only the other three settings apply.
        const bool driveChosen = isDriveLetter(choice.drive);
        if (driveChosen) {
            window.setDriveEntryCaption(appliedDriveCaption(choice.drive));
            state.scanRoot = driveRoot(choice.drive);
            state.settings.drive = std::string(1, choice.drive);
        }
        state.settings.turns = choice.turns;
        state.settings.waitSeconds = choice.waitSeconds;
        state.settings.markZeroLength = choice.markZeroLength;
        window.setCheckPanel(checkingText(state.settings.turns, state.settings.waitSeconds));
        storeScanSettings(state.settings, store);
        if (driveChosen)
            window.setScanEnabled(true);
    }
    if (window.driveEntryCaption() == NoDriveCaption)
        window.setScanEnabled(false);
}

} // namespace orbitest
