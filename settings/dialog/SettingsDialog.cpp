#include "SettingsDialog.h"

#include "Tdrivesel.h"

#include <QPointer>

namespace orbitest {

void runSettingsDialog(QWidget* parent, ScanState& state, const std::vector<DriveBoxEntry>& drives,
    SettingsWindow& window, SettingsStore& store, DriveselChoice& choice)
{
    // A QPointer, because the parent may go away during the nested event loop and take the
    // dialog with it.
    QPointer<Tdrivesel> dialog = new Tdrivesel(state.ScanSettings, choice, drives, parent);
    dialog->exec();
    delete dialog.data();
    applySettingsChoice(choice, state, window, store);
}

} // namespace orbitest
