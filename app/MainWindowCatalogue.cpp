// The main window and the disc catalogue: each run recorded when it ends (unless the Disc history
// dialog's check box says not to), a disc new to the catalogue asked a label once, without
// holding the window, and the Disc history dialog.
#include "MainWindow.h"

#include "DiscHistoryDialog.h"
#include "WindowCatalogue.h"

#include "catalogue/ScanRecordOfReport.h"

#include "engine/DriveLetters.h"
#include "report/SessionReport.h"
#include "session/RunRecord.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orbitest {

void MainWindow::recordInCatalogue()
{
    const CatalogueChoice choice = loadCatalogueChoice();
    const RunRecord* run = m_session.lastRun();
    if (!choice.record || !run || !run->error.empty() || !isCatalogued(run->command))
        return;
    const Drive* drive = m_drives.find(driveOfRoot(m_scanRootDuringRun));
    if (!drive)
        return;
    const int status = exitCode(exitStatusOf(*run, state().failures, false));
    const WindowRecording recording = recordWindowRun(choice, reportOf(m_session), *drive, m_settingsDuringRun,
        static_cast<double>(m_runClock.elapsed()) / 1000.0, status);
    m_lastCatalogueLine = QString::fromStdString(recording.error.empty() ? recording.change : recording.error);
    if (recording.newEdition && choice.askLabel)
        askCopyLabel(recording.disc);
}

void MainWindow::askCopyLabel(std::int64_t disc)
{
    // Asked beside the window, not over it: the run is recorded already, the label can come later
    // or never.
    auto* ask = new QDialog(this);
    ask->setObjectName(QStringLiteral("copyLabelDialog"));
    ask->setWindowTitle(QStringLiteral("A new disc"));
    ask->setAttribute(Qt::WA_DeleteOnClose);
    // Nor does it take the keyboard from the window: a shortcut typed next still acts there.
    ask->setAttribute(Qt::WA_ShowWithoutActivating);
    auto* label = new QLineEdit(ask);
    label->setObjectName(QStringLiteral("copyLabel"));
    label->setPlaceholderText(QStringLiteral("Box 3/17"));
    auto* never = new QCheckBox(QStringLiteral("Do not ask again"), ask);
    never->setObjectName(QStringLiteral("neverAskLabel"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, ask);
    auto* layout = new QVBoxLayout(ask);
    layout->addWidget(new QLabel(
        QStringLiteral("This disc is new to the catalogue. A label tells this copy from others of it:"), ask));
    layout->addWidget(label);
    layout->addWidget(never);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, ask, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, ask, &QDialog::reject);
    connect(ask, &QDialog::finished, this, [this, never, label, disc](int result) {
        CatalogueChoice choice = loadCatalogueChoice();
        if (never->isChecked()) {
            choice.askLabel = false;
            (void)saveCatalogueChoice(choice);
        }
        const std::string text = label->text().trimmed().toStdString();
        if (result != QDialog::Accepted || text.empty())
            return;
        Catalogue::Opened opened = openChosenCatalogue(choice, Catalogue::Access::Write);
        std::string error;
        if (opened.catalogue && !opened.catalogue->labelCopy(disc, text, error))
            m_lastCatalogueLine = QString::fromStdString(error);
    });
    ask->show();
}

void MainWindow::showDiscHistory()
{
    DiscHistoryDialog dialog(m_lastCatalogueLine, this);
    dialog.exec();
}

} // namespace orbitest
