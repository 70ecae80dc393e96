// The main window's menus: the command menu, the Options menu (and its Help and About), the
// lists' context menus with the counters, the hidden menu whose items act only through their
// shortcuts, and the bindings of every control and item to its handler.
#include "MainWindow.h"

#include "AboutBox.h"
#include "DriveBox.h"
#include "HelpFile.h"
#include "HelpViewer.h"
#include "ResultListView.h"

#include "commands/CommandTexts.h"
#include "settings/SettingsTexts.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <algorithm>
#include <vector>

namespace orbitest {

namespace {

QAction* menuItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

// An item that shows a shortcut without owning it: the text after a tab is drawn in the
// shortcut column, and no key is bound.
QAction* itemShowingShortcut(QMenu* menu, const char* name, const QString& caption, const QString& keys)
{
    return menuItem(menu, name, caption + QLatin1Char('\t') + keys);
}

void addSeparator(QMenu* menu, const char* name)
{
    menu->addSeparator()->setObjectName(QLatin1String(name));
}

QMenu* popupMenu(QWidget* parent, const char* name)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

} // namespace

void MainWindow::buildMenus()
{
    buildCommandMenu();
    buildOptionsMenu();
    buildListMenus();
    buildHiddenMenu();
}

void MainWindow::buildCommandMenu()
{
    // One item a row of the command table, in the rows' menu order; each triggers the one handler.
    std::vector<const CommandRow*> rows;
    for (const CommandRow& row : commandTable())
        rows.push_back(&row);
    std::sort(
        rows.begin(), rows.end(), [](const CommandRow* a, const CommandRow* b) { return a->menuPlace < b->menuPlace; });
    commandMenu = popupMenu(this, "commandMenu");
    for (const CommandRow* row : rows) {
        if (row->separatorAbove)
            addSeparator(commandMenu, row->separatorAbove);
        QAction* item = menuItem(commandMenu, row->menuItem, QString::fromUtf8(row->caption));
        const Command command = row->command;
        connect(item, &QAction::triggered, this, [this, command] { runCommand(command); });
    }
}

void MainWindow::buildOptionsMenu()
{
    optionsMenu = popupMenu(this, "optionsMenu");
    settingsAction
        = itemShowingShortcut(optionsMenu, "settingsAction", QStringLiteral("&Setings"), QStringLiteral("Ctrl+S"));
    addSeparator(optionsMenu, "N3");
    helpAction = itemShowingShortcut(optionsMenu, "helpAction", QStringLiteral("&Help"), QStringLiteral("Ctrl+H"));
    aboutAction
        = itemShowingShortcut(optionsMenu, "aboutAction", QStringLiteral("&About ..."), QStringLiteral("Ctrl+A"));
    addSeparator(optionsMenu, "N2");
    driveEntryAction = menuItem(optionsMenu, "driveEntryAction", QLatin1String(NoDriveCaption));
    addSeparator(optionsMenu, "reportSeparator");
    saveReportAction = itemShowingShortcut(
        optionsMenu, "saveReportAction", QStringLiteral("Save &report ..."), QStringLiteral("Ctrl+R"));
    readProfileAction = menuItem(optionsMenu, "readProfileAction", QStringLiteral("Read &profile ..."));
    discHistoryAction = menuItem(optionsMenu, "discHistoryAction", QStringLiteral("Disc &history ..."));
}

void MainWindow::buildListMenus()
{
    passedMenu = popupMenu(this, "passedMenu");
    passedDetailsAction = menuItem(passedMenu, "passedDetailsAction", QStringLiteral("Pass O.K. details"));
    addSeparator(passedMenu, "N4");
    passedDirectories = menuItem(passedMenu, "passedDirectories", QLatin1String(InitialDirectoryCounter));
    passedFiles = menuItem(passedMenu, "passedFiles", QLatin1String(InitialFilesCounter));

    failedMenu = popupMenu(this, "failedMenu");
    failedDetailsAction = menuItem(failedMenu, "failedDetailsAction", QStringLiteral("Pass FAIL details"));
    addSeparator(failedMenu, "N5");
    failedDirectories = menuItem(failedMenu, "failedDirectories", QLatin1String(InitialDirectoryCounter));
    failedFiles = menuItem(failedMenu, "failedFiles", QLatin1String(InitialFilesCounter));

    for (ResultListView* list : { passedList, failedList }) {
        QMenu* menu = list == passedList ? passedMenu : failedMenu;
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, menu,
            [list, menu](const QPoint& at) { menu->popup(list->viewport()->mapToGlobal(at)); });
    }
}

void MainWindow::buildHiddenMenu()
{
    // Actions added to the window itself: the window shows none of them, and their shortcuts act
    // wherever the focus is inside the window (a list, the tree, a button), but not while a modal
    // box is open.
    auto shortcut = [this](const char* name, const QString& caption, const QKeySequence& keys) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        return action;
    };
    scanShortcut = shortcut("scanShortcut", QStringLiteral("Scaning"), QKeySequence(Qt::CTRL | Qt::Key_O));
    settingsShortcut = shortcut("settingsShortcut", QStringLiteral("Setings"), QKeySequence(Qt::CTRL | Qt::Key_M));
    settingsCtrlSShortcut
        = shortcut("settingsCtrlSShortcut", QStringLiteral("Setings"), QKeySequence(Qt::CTRL | Qt::Key_S));
    helpShortcut = shortcut("helpShortcut", QStringLiteral("Help"), QKeySequence(Qt::CTRL | Qt::Key_H));
    aboutShortcut = shortcut("aboutShortcut", QStringLiteral("About ..."), QKeySequence(Qt::CTRL | Qt::Key_A));
    exitShortcut = shortcut("exitShortcut", QStringLiteral("exit"), QKeySequence(Qt::CTRL | Qt::Key_X));
    escapeShortcut = shortcut("escapeShortcut", QStringLiteral("Close"), QKeySequence(Qt::Key_Escape));
    saveReportShortcut
        = shortcut("saveReportShortcut", QStringLiteral("Save report ..."), QKeySequence(Qt::CTRL | Qt::Key_R));
}

void MainWindow::connectHandlers()
{
    connect(driveBox, &QComboBox::activated, this, &MainWindow::showDriveInTree);
    connect(optionsButton, &QPushButton::clicked, this, &MainWindow::openOptionsMenu);
    connect(closeButton, &QPushButton::clicked, this, &MainWindow::closeWindow);
    connect(scanButton, &QPushButton::clicked, this, &MainWindow::scanButtonClicked);

    // The command menu's items are bound as the menu is built (buildCommandMenu).
    connect(settingsAction, &QAction::triggered, this, &MainWindow::openSettings);
    connect(helpAction, &QAction::triggered, this, &MainWindow::openHelp);
    connect(aboutAction, &QAction::triggered, this, &MainWindow::openAbout);
    connect(driveEntryAction, &QAction::triggered, this, &MainWindow::openSettings);

    connect(scanShortcut, &QAction::triggered, this, [this] { runCommand(Command::FullScan); });
    connect(settingsShortcut, &QAction::triggered, this, &MainWindow::openSettings);
    connect(settingsCtrlSShortcut, &QAction::triggered, this, &MainWindow::openSettings);
    connect(helpShortcut, &QAction::triggered, this, &MainWindow::openHelp);
    connect(aboutShortcut, &QAction::triggered, this, &MainWindow::openAbout);
    connect(exitShortcut, &QAction::triggered, this, &MainWindow::closeWindow);
    connect(escapeShortcut, &QAction::triggered, this, &MainWindow::closeWindow);
    connect(saveReportAction, &QAction::triggered, this, &MainWindow::saveReport);
    connect(saveReportShortcut, &QAction::triggered, this, &MainWindow::saveReport);
    connect(readProfileAction, &QAction::triggered, this, &MainWindow::showReadProfile);
    connect(discHistoryAction, &QAction::triggered, this, &MainWindow::showDiscHistory);

    connect(passedList, &ResultListView::userSelectionChanged, this, &MainWindow::passedListClicked);
    connect(passedList, &ResultListView::userDoubleClicked, this, &MainWindow::passedListDoubleClicked);
    connect(failedList, &ResultListView::userSelectionChanged, this, &MainWindow::failedListClicked);
    connect(failedList, &ResultListView::userDoubleClicked, this, &MainWindow::failedListDoubleClicked);
}

void MainWindow::openOptionsMenu()
{
    optionsMenu->popup(menuPoint(optionsButton));
}

QPoint MainWindow::menuPoint(const QWidget* button) const
{
    // The window's position on the screen plus the button's inside the client area, moved
    // right by 5 and down by 24 pixels: the menu opens over the button's lower part.
    return frameGeometry().topLeft() + button->pos() + QPoint(5, 24);
}

void MainWindow::openHelp()
{
    guarded([&] {
        if (!m_help)
            m_help = new HelpViewer(this);
        m_help->showContents(helpFile());
    });
}

void MainWindow::openAbout()
{
    guarded([&] {
        // A box of its own for every run; the QPointer because the window may go during the run.
        QPointer<AboutBox> box = new AboutBox(this);
        const auto destroy = qScopeGuard([&box] { delete box.data(); });
        box->exec();
    });
}

} // namespace orbitest
