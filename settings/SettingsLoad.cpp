#include "SettingsLoad.h"

#include "SettingsError.h"
#include "SettingsTexts.h"

#include "engine/DriveLetters.h"

#include <exception>
#include <utility>

namespace orbitest {

namespace {

// The text up to the first NUL, at most two characters: what a stored drive loads as.
std::string loadedDrive(const std::string& stored)
{
    const std::string text = stored.substr(0, stored.find('\0'));
    return text.substr(0, 2);
}

// Writes the panels (and with a drive entry caption, that too) to the window and into decision.
void show(SettingsWindow& window, SettingsDecision& decision, const char* configPanel, const ScanSettings& settings,
    std::optional<std::string> driveCaption)
{
    decision.configPanel = configPanel;
    window.setConfigPanel(*decision.configPanel);
    decision.checkPanel = checkingText(settings.turns, settings.waitSeconds);
    window.setCheckPanel(*decision.checkPanel);
    decision.driveCaption = std::move(driveCaption);
    if (decision.driveCaption)
        window.setDriveEntryCaption(*decision.driveCaption);
}

SettingsDecision loadFromStore(ScanState& state, SettingsWindow& window, SettingsStore& store)
{
    // Whether the open succeeds is not passed here: a key that cannot be opened has no
    // values, so the first read reports it.
    store.openForReading();
    readStoredSettings(store, state.settings);
    const ScanSettings& settings = state.settings;
    state.scanRoot = driveRoot(settings.drive);
    SettingsDecision decision;
    decision.drive = settings.drive;
    show(window, decision, CustomConfigText, settings, loadedDriveCaption(settings.drive));
    state.gauge.setProgress(20);
    store.close();
    return decision;
}

SettingsDecision loadDefaults(ScanState& state, SettingsWindow& window)
{
    state.setActivity(ConfigErrorText);
    state.yield();
    state.gauge.setProgress(20);
    state.setActivity(SettingDefaultText);
    state.yield();
    state.settings = defaultScanSettings();
    // The drive entry and scanRoot stay as they are.
    SettingsDecision decision;
    decision.drive = state.settings.drive;
    show(window, decision, DefaultConfigText, state.settings, std::nullopt);
    return decision;
}

} // namespace

ScanSettings defaultScanSettings()
{
    ScanSettings settings;
    settings.turns = 3;
    settings.waitSeconds = 2;
    settings.drive = std::string(1, '\0');
    settings.markZeroLength = false;
    return settings;
}

void readStoredSettings(SettingsStore& store, ScanSettings& settings)
{
    settings.turns = store.readInteger(ValueTurns);
    settings.waitSeconds = store.readInteger(ValueWait);
    settings.drive = loadedDrive(store.readString(ValueDrive));
    settings.markZeroLength = store.readBool(ValueMark);
}

SettingsDecision loadSettings(ScanState& state, SettingsWindow& window, SettingsStore& store)
{
    StoreCloser closer(store);
    state.setActivity(LoadingText);
    state.gauge.setProgress(10);
    state.yield();

    // A store that exists but cannot be read leaves no half-loaded settings behind: the load
    // goes on as with none stored and ends cleanly; then its error goes on to the error report.
    std::exception_ptr failure;
    SettingsDecision decision;
    if (store.fileExists()) {
        try {
            decision = loadFromStore(state, window, store);
        } catch (const SettingsError&) {
            failure = std::current_exception();
            store.close();
            decision = loadDefaults(state, window);
        }
    } else {
        decision = loadDefaults(state, window);
    }

    store.close();
    state.gauge.setProgress(0);
    state.setActivity(ReadyText);
    decision.driveConfigured = driveConfigured(state.settings.drive, state.scanRoot);
    state.stopRequested = false;
    if (failure)
        std::rethrow_exception(failure);
    return decision;
}

std::optional<SettingsDecision> SettingsLoader::loadOnce(ScanState& state, SettingsWindow& window, SettingsStore& store)
{
    if (m_loaded)
        return std::nullopt;
    // Set first: a load that raised is not tried again at the next activation.
    m_loaded = true;
    return loadSettings(state, window, store);
}

StoredSettings loadStoredSettings(SettingsStore& store)
{
    StoreCloser closer(store);
    StoredSettings result;
    result.settings = defaultScanSettings();
    if (!store.fileExists())
        return result;
    try {
        store.openForReading();
        readStoredSettings(store, result.settings);
        result.source = SettingsSource::Stored;
    } catch (const SettingsError& error) {
        result.source = SettingsSource::Failed;
        result.error = error.what();
    }
    return result;
}

} // namespace orbitest
