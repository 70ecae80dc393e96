#include "SettingsApply.h"

#include "SettingsTexts.h"

namespace orbitest {

bool isDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void storeScanSettings(const ScanSettings& settings, SettingsStore& store)
{
    KeyCloser closer(store);
    // Whether the key could be opened is not tested: the first write reports it.
    store.createKey();
    store.writeInteger(ValueTurns, settings.Turns);
    store.writeInteger(ValueWait, settings.WaitSeconds);
    // A NUL drive ("no drive") is stored as the empty string, which is also how it reads back.
    store.writeString(ValueDrive, settings.Drive.substr(0, settings.Drive.find('\0')));
    store.writeBool(ValueMark, settings.MarkZeroLength);
}

void applySettingsChoice(const DriveselChoice& choice, ScanState& state, SettingsWindow& window, SettingsStore& store)
{
    if (choice.Applied) {
        // APPLY with no drive chosen must not turn a configured drive into "no drive", nor
        // enable scanning of a drive that does not exist: only the other three settings apply.
        const bool driveChosen = isDriveLetter(choice.Drive);
        if (driveChosen) {
            window.setDriveEntryCaption(appliedDriveCaption(choice.Drive));
            state.ScanRoot = std::string(1, choice.Drive) + ":\\";
            state.ScanSettings.Drive = std::string(1, choice.Drive);
        }
        state.ScanSettings.Turns = choice.Turns;
        state.ScanSettings.WaitSeconds = choice.WaitSeconds;
        state.ScanSettings.MarkZeroLength = choice.MarkZeroLength;
        window.setCheckPanel(checkingText(state.ScanSettings.Turns, state.ScanSettings.WaitSeconds));
        storeScanSettings(state.ScanSettings, store);
        if (driveChosen)
            window.setScanEnabled(true);
    }
    if (window.driveEntryCaption() == NoDriveCaption)
        window.setScanEnabled(false);
}

} // namespace orbitest
