// The main window's menus: the command menu, the Options menu, the lists' context menus with
// the counters, and the hidden menu whose items act only through their shortcuts.
#include "TForm1.h"

#include "ResultList.h"

#include "commands/CommandTexts.h"
#include "settings/SettingsTexts.h"

#include <QAction>
#include <QMenu>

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

void TForm1::buildMenus()
{
    buildCommandMenu();
    buildOptionsMenu();
    buildListMenus();
    buildHiddenMenu();
}

void TForm1::buildCommandMenu()
{
    PopupMenu1 = popupMenu(this, "PopupMenu1");
    FSWC1 = menuItem(PopupMenu1, "FSWC1", QStringLiteral("&Full scan whole CD"));
    FSOFS1 = menuItem(PopupMenu1, "FSOFS1", QStringLiteral("Full scan only file &Size"));
    FSODS1 = menuItem(PopupMenu1, "FSODS1", QStringLiteral("Full scan only &Directory structure"));
    addSeparator(PopupMenu1, "N1");
    SACWSD1 = menuItem(PopupMenu1, "SACWSD1", QStringLiteral("Scan and compare &With selected directory"));
    SACSO1 = menuItem(PopupMenu1, "SACSO1", QStringLiteral("Scan and &Compare size only"));
}

void TForm1::buildOptionsMenu()
{
    PopupMenu2 = popupMenu(this, "PopupMenu2");
    Setings1 = itemShowingShortcut(PopupMenu2, "Setings1", QStringLiteral("&Setings"), QStringLiteral("Ctrl+S"));
    addSeparator(PopupMenu2, "N3");
    Help1 = itemShowingShortcut(PopupMenu2, "Help1", QStringLiteral("&Help"), QStringLiteral("Ctrl+H"));
    About1 = itemShowingShortcut(PopupMenu2, "About1", QStringLiteral("&About ..."), QStringLiteral("Ctrl+A"));
    addSeparator(PopupMenu2, "N2");
    Scaneddrive1 = menuItem(PopupMenu2, "Scaneddrive1", QLatin1String(NoDriveCaption));
}

void TForm1::buildListMenus()
{
    PopupMenu3 = popupMenu(this, "PopupMenu3");
    PassOKdetails1 = menuItem(PopupMenu3, "PassOKdetails1", QStringLiteral("Pass O.K. details"));
    addSeparator(PopupMenu3, "N4");
    Directory1 = menuItem(PopupMenu3, "Directory1", QLatin1String(InitialDirectoryCounter));
    Files1 = menuItem(PopupMenu3, "Files1", QLatin1String(InitialFilesCounter));

    PopupMenu4 = popupMenu(this, "PopupMenu4");
    PassFAILdetails1 = menuItem(PopupMenu4, "PassFAILdetails1", QStringLiteral("Pass FAIL details"));
    addSeparator(PopupMenu4, "N5");
    Directory2 = menuItem(PopupMenu4, "Directory2", QLatin1String(InitialDirectoryCounter));
    Files2 = menuItem(PopupMenu4, "Files2", QLatin1String(InitialFilesCounter));

    for (ResultList* list : { Tested, Netested }) {
        QMenu* menu = list == Tested ? PopupMenu3 : PopupMenu4;
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, menu,
            [list, menu](const QPoint& at) { menu->popup(list->viewport()->mapToGlobal(at)); });
    }
}

void TForm1::buildHiddenMenu()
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
    Scaning1 = shortcut("Scaning1", QStringLiteral("Scaning"), QKeySequence(Qt::CTRL | Qt::Key_O));
    Setings2 = shortcut("Setings2", QStringLiteral("Setings"), QKeySequence(Qt::CTRL | Qt::Key_M));
    SetingsShortcut = shortcut("SetingsShortcut", QStringLiteral("Setings"), QKeySequence(Qt::CTRL | Qt::Key_S));
    Help2 = shortcut("Help2", QStringLiteral("Help"), QKeySequence(Qt::CTRL | Qt::Key_H));
    About2 = shortcut("About2", QStringLiteral("About ..."), QKeySequence(Qt::CTRL | Qt::Key_A));
    exit1 = shortcut("exit1", QStringLiteral("exit"), QKeySequence(Qt::CTRL | Qt::Key_X));
    CancelShortcut = shortcut("CancelShortcut", QStringLiteral("Close"), QKeySequence(Qt::Key_Escape));
}

} // namespace orbitest
