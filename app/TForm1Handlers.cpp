// The main window's handlers: the shell's own (Options, Close, Help, the drive box), the result
// lists' tooltips, About, and the bindings of every control and item to its handler.
#include "TForm1.h"

#include "DirectoryTree.h"
#include "DriveBox.h"
#include "HelpFile.h"
#include "HelpViewer.h"
#include "ResultList.h"
#include "TAboutBox.h"

#include "settings/dialog/SettingsDialog.h"
#include "settings/json/JsonSettingsStore.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

namespace orbitest {

void TForm1::connectHandlers()
{
    connect(Drivelist, &QComboBox::activated, this, &TForm1::DrivelistChange);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(scan, &QPushButton::clicked, this, &TForm1::scanClick);

    connect(FSWC1, &QAction::triggered, this, &TForm1::FSWC1Click);
    connect(FSOFS1, &QAction::triggered, this, &TForm1::FSOFS1Click);
    connect(FSODS1, &QAction::triggered, this, &TForm1::FSODS1Click);
    connect(SACWSD1, &QAction::triggered, this, &TForm1::SACWSD1Click);
    connect(SACSO1, &QAction::triggered, this, &TForm1::SACSO1Click);

    connect(Setings1, &QAction::triggered, this, &TForm1::Setings1Click);
    connect(Help1, &QAction::triggered, this, &TForm1::Help1Click);
    connect(About1, &QAction::triggered, this, &TForm1::About1Click);
    connect(Scaneddrive1, &QAction::triggered, this, &TForm1::Setings1Click);

    connect(Scaning1, &QAction::triggered, this, &TForm1::FSWC1Click);
    connect(Setings2, &QAction::triggered, this, &TForm1::Setings1Click);
    connect(SetingsShortcut, &QAction::triggered, this, &TForm1::Setings1Click);
    connect(Help2, &QAction::triggered, this, &TForm1::Help1Click);
    connect(About2, &QAction::triggered, this, &TForm1::About1Click);
    connect(exit1, &QAction::triggered, this, &TForm1::Button2Click);
    connect(CancelShortcut, &QAction::triggered, this, &TForm1::Button2Click);

    connect(Tested, &ResultList::userSelectionChanged, this, &TForm1::TestedClick);
    connect(Tested, &ResultList::userDoubleClicked, this, &TForm1::TestedDblClick);
    connect(Netested, &ResultList::userSelectionChanged, this, &TForm1::NetestedClick);
    connect(Netested, &ResultList::userDoubleClicked, this, &TForm1::NetestedDblClick);
}

void TForm1::showInitialDirectory()
{
    // The tree opens where the program was started, on the drive that holds that directory;
    // failing that at the root of C:, failing that empty. Nothing is reported: the user has
    // not asked for a drive yet.
    const std::string cwd = QDir::currentPath().toStdString();
    const std::optional<std::string> windows = m_fs.drives().toWindows(cwd);
    try {
        Dirlist->showDirectory(windows ? windows->front() : 'C', cwd);
    } catch (const std::exception&) {
        try {
            Dirlist->setDrive('C');
        } catch (const std::exception&) {
        }
    }
    Drivelist->setDrive(Dirlist->drive());
}

void TForm1::FormActivate()
{
    guarded([&] {
        JsonSettingsStore store;
        m_loader.loadOnce(m_state, *this, store);
    });
}

void TForm1::DrivelistChange()
{
    guarded([&] {
        try {
            Dirlist->setDrive(Drivelist->drive());
        } catch (...) {
            // The tree still shows its old drive; so does the box, so the two never disagree.
            Drivelist->setDrive(Dirlist->drive());
            throw;
        }
    });
}

void TForm1::Button1Click()
{
    PopupMenu2->popup(menuPoint(Button1));
}

void TForm1::Button2Click()
{
    close();
}

void TForm1::Help1Click()
{
    guarded([&] {
        if (!m_help)
            m_help = new HelpViewer(this);
        m_help->showContents(helpFile());
    });
}

void TForm1::scanClick()
{
    guarded([&] { (void)m_commands.scanClick(); });
}

void TForm1::FSODS1Click()
{
    runCommand(ScanCommand::DirectoryStructure);
}

void TForm1::FSOFS1Click()
{
    runCommand(ScanCommand::SizeScan);
}

void TForm1::FSWC1Click()
{
    runCommand(ScanCommand::FullScan);
}

void TForm1::SACWSD1Click()
{
    runCommand(ScanCommand::FullCompare);
}

void TForm1::SACSO1Click()
{
    runCommand(ScanCommand::SizeCompare);
}

void TForm1::Setings1Click()
{
    guarded([&] {
        JsonSettingsStore store;
        refreshDrives(); // a drive attached since start-up can be chosen
        runSettingsDialog(this, m_state, driveBoxEntries(m_fs.drives()), *this, store, m_choice);
    });
}

void TForm1::About1Click()
{
    guarded([&] {
        // A box of its own for every run; the QPointer because the window may go during the run.
        QPointer<TAboutBox> box = new TAboutBox(this);
        const auto destroy = qScopeGuard([&box] { delete box.data(); });
        box->exec();
    });
}

void TForm1::listSelectionClick(ResultList* list)
{
    if (list->selectedRow() < 0) {
        list->setShowHint(false);
        return;
    }
    list->setHint(list->selectedText());
    list->setShowHint(true);
}

void TForm1::TestedClick()
{
    guarded([&] { listSelectionClick(Tested); });
}

void TForm1::NetestedClick()
{
    guarded([&] { listSelectionClick(Netested); });
}

void TForm1::TestedDblClick()
{
    Tested->clearSelectionQuietly();
}

void TForm1::NetestedDblClick()
{
    Netested->clearSelectionQuietly();
}

} // namespace orbitest
