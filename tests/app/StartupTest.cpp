// The window as it starts: controls and their places, the design texts, and what the settings
// load at the first activation makes of them with and without stored settings.
#include "support/AppTest.h"

#include "app/AppLook.h"
#include "app/DirectoryTree.h"
#include "app/DriveBox.h"
#include "app/FocusMarker.h"
#include "app/GaugeWidget.h"
#include "app/ResultListView.h"
#include "app/SettingsDialog.h"
#include "app/StatusPanels.h"
#include "app/WidgetMessageBoxes.h"
#include "app/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

#include <filesystem>
#include <fstream>

using namespace orbitest;
using namespace orbitest::test;

// Builds the main window in one of two ways. A MainWindow made from tableWith({}) is not shown and
// still has its design texts; shownWindow() brings the window up and active, which runs the
// settings load. The base class supplies m_config for the stored settings, m_disc, whose path
// serves as drive E, and m_boxes, which collects what the message boxes are told. Tests compare
// exact counts in m_boxes, so it has to be empty when a test starts.
class StartupTest : public AppTest {
    Q_OBJECT

private slots:
    void geometry_data();
    void geometry();
    void windowIsFixedAndBlack();
    void designTexts();
    void menus_data();
    void menus();
    void looks_data();
    void looks();
    void tabOrderStartsAtTheTree();
    void loadWithoutStoredSettings();
    void loadWithStoredSettings();
    void loadRunsOnFirstActivationOnly();
    void shortErrorBoxesKeepTheirTitleWhole();
    void placementKeepsTheMainWindowOnScreen_data();
    void placementKeepsTheMainWindowOnScreen();
    void focusIsRingedWhereItCannotBeSeen_data();
    void focusIsRingedWhereItCannotBeSeen();
    void accessKeysReachTheControls_data();
    void accessKeysReachTheControls();
    void drivesFileWarningsAreShownOnce();
    void readableBackgroundRule_data();
    void readableBackgroundRule();
    void statusBarReadsUnderADarkPalette();
    void theWindowOpensWhereItWasLeft_data();
    void theWindowOpensWhereItWasLeft();
    void unreadableSettingsShowTheErrorReport_data();
    void unreadableSettingsShowTheErrorReport();
    void titlesReadAsTheProgramSetsThem();
};

// The status bar closes the window at the bottom, 325 + 19 = 344, and spans its full width of 488.
// The two lists share x = 148 and a size of 333 x 117, so moving or resizing one as a pair with
// the other means changing both rows.
void StartupTest::geometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("driveBox") << "driveBox" << QRect(4, 4, 137, 20);
    QTest::newRow("directoryTree") << "directoryTree" << QRect(4, 28, 137, 261);
    QTest::newRow("passedLabel") << "passedLabel" << QRect(208, 8, 187, 17);
    QTest::newRow("passedOkLabel") << "passedOkLabel" << QRect(400, 8, 32, 17);
    QTest::newRow("passedList") << "passedList" << QRect(148, 28, 333, 117);
    QTest::newRow("failedLabel") << "failedLabel" << QRect(216, 152, 187, 17);
    QTest::newRow("failedFailLabel") << "failedFailLabel" << QRect(408, 152, 36, 17);
    QTest::newRow("failedList") << "failedList" << QRect(148, 172, 333, 117);
    QTest::newRow("scanButton") << "scanButton" << QRect(8, 296, 89, 25);
    QTest::newRow("gauge") << "gauge" << QRect(108, 296, 189, 25);
    QTest::newRow("optionsButton") << "optionsButton" << QRect(308, 296, 83, 25);
    QTest::newRow("closeButton") << "closeButton" << QRect(400, 296, 75, 25);
    QTest::newRow("statusBar") << "statusBar" << QRect(0, 325, 488, 19);
}

void StartupTest::geometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    MainWindow window(tableWith({}));
    auto* widget = window.findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), rect);
}

void StartupTest::windowIsFixedAndBlack()
{
    MainWindow window(tableWith({}));
    QCOMPARE(window.size(), QSize(488, 344));
    // Equal smallest and largest sizes keep the user from resizing the window.
    QCOMPARE(window.minimumSize(), QSize(488, 344));
    QCOMPARE(window.maximumSize(), QSize(488, 344));
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(window.palette().color(QPalette::Window), QColor(Qt::black));
    // "Orbitest" and five blanks make 13 characters, so a title longer than 13 has more text after
    // them.
    QVERIFY(window.windowTitle().startsWith(QStringLiteral("Orbitest     ")));
    QVERIFY(window.windowTitle().size() > 13);
    // isVisible() would be false for any child of a window that is not shown. isVisibleTo() tells
    // whether the view would appear together with the window.
    QVERIFY(!control<ResultListView>(&window, "workListView")->isVisibleTo(&window));
}

// These are the texts from before the settings load, which is why the window is not activated.
// After the load, loadWithoutStoredSettings() finds panel 0 changed from "Check time : 5 sec." to
// "Checking : 3 times/2 sec." and panel 1 from "Redy." to "Ready.".
void StartupTest::designTexts()
{
    MainWindow window(tableWith({}));
    QCOMPARE(control<QPushButton>(&window, "scanButton")->text(), QStringLiteral("&Scaning ..."));
    QCOMPARE(control<QPushButton>(&window, "optionsButton")->text(), QStringLiteral("&Options ..."));
    QCOMPARE(control<QPushButton>(&window, "closeButton")->text(), QStringLiteral("&Close"));
    QCOMPARE(control<QLabel>(&window, "passedLabel")->text(), QStringLiteral("Tested Directory/Files Pass:"));
    QCOMPARE(control<QLabel>(&window, "failedLabel")->text(), QStringLiteral("Tested Directory/Files Pass:"));
    QCOMPARE(control<QLabel>(&window, "passedOkLabel")->text(), QStringLiteral("O.K."));
    QCOMPARE(control<QLabel>(&window, "failedFailLabel")->text(), QStringLiteral("FAIL"));
    QCOMPARE(control<StatusPanels>(&window, "statusBar")->panelText(0), QStringLiteral("Check time : 5 sec."));
    QCOMPARE(control<StatusPanels>(&window, "statusBar")->panelText(1), QStringLiteral("Redy."));
    QCOMPARE(control<StatusPanels>(&window, "statusBar")->panelText(2), QStringLiteral("Default config"));
    QCOMPARE(control<StatusPanels>(&window, "statusBar")->panel(0)->alignment(), Qt::AlignCenter);
    QCOMPARE(control<StatusPanels>(&window, "statusBar")->panel(1)->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(control<StatusPanels>(&window, "statusBar")->panel(2)->alignment(), Qt::AlignCenter);
    QCOMPARE(control<GaugeWidget>(&window, "gauge")->progress(), 0);
    QCOMPARE(control<GaugeWidget>(&window, "gauge")->text(), QStringLiteral("0%"));
    QCOMPARE(control<GaugeWidget>(&window, "gauge")->foreColor(), GaugeColor::Yellow);
}

// A "-" stands for a separator. Qt draws the part after a tab, as in "&Help\tCtrl+H", in the
// menu's shortcut column, but it binds no key.
void StartupTest::menus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("commandMenu") << "commandMenu"
                                 << QStringList { "&Full scan whole CD", "Full scan only file &Size",
                                        "Full scan only &Directory structure", "-",
                                        "Scan and compare &With selected directory", "Scan and &Compare size only", "-",
                                        "&Verify checksums ...", "Create checksum &list ...",
                                        "Compare c&ontent with selected directory", "-", "&Rescue to folder ...",
                                        "S&urface scan ...", "-", "Drive &information" };
    QTest::newRow("optionsMenu") << "optionsMenu"
                                 << QStringList { "&Setings\tCtrl+S", "-", "&Help\tCtrl+H", "&About ...\tCtrl+A", "-",
                                        "CD-ROM drive = None", "-", "Save &report ...\tCtrl+R", "Read &profile ...",
                                        "Disc &history ..." };
    QTest::newRow("passedMenu") << "passedMenu"
                                << QStringList { "Pass O.K. details", "-", "Directory: 0/0", "Files: 0/0" };
    QTest::newRow("failedMenu") << "failedMenu"
                                << QStringList { "Pass FAIL details", "-", "Directory: 0/0", "Files: 0/0" };
}

// Compares the captions in order, separators included. After that no action may carry a shortcut:
// if one key belonged to two enabled actions of the window, Qt would find it ambiguous and trigger
// neither.
void StartupTest::menus()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, captions);
    MainWindow window(tableWith({}));
    auto* popup = window.findChild<QMenu*>(menu);
    QVERIFY(popup);
    QStringList shown;
    for (QAction* action : popup->actions())
        shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(shown, captions);
    // The Options menu only shows its shortcuts; the hidden menu owns the keys.
    for (QAction* action : popup->actions())
        QVERIFY(action->shortcut().isEmpty());
}

// An invalid QColor() means that the row leaves that colour unchecked: the labels give no
// background, and the scan button gives no colour at all.
void StartupTest::looks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::newRow("passedList") << "passedList" << QColor(0, 128, 0) << QColor(0, 255, 0) << "Arial" << 11;
    QTest::newRow("failedList") << "failedList" << QColor(128, 0, 0) << QColor(255, 0, 0) << "Arial" << 11;
    QTest::newRow("passedLabel") << "passedLabel" << QColor() << QColor(255, 255, 0) << "Times New Roman" << 15;
    QTest::newRow("passedOkLabel") << "passedOkLabel" << QColor() << QColor(0, 255, 0) << "Times New Roman" << 15;
    QTest::newRow("failedFailLabel") << "failedFailLabel" << QColor() << QColor(255, 0, 0) << "Times New Roman" << 15;
    QTest::newRow("statusBar") << "statusBar" << QColor() << QColor(0, 0, 128) << "Times New Roman" << 13;
    QTest::newRow("scanButton") << "scanButton" << QColor() << QColor() << "MS Sans Serif" << 13;
}

void StartupTest::looks()
{
    QFETCH(QString, name);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    MainWindow window(tableWith({}));
    auto* widget = window.findChild<QWidget*>(name);
    QVERIFY(widget);
    if (background.isValid())
        QCOMPARE(widget->palette().color(QPalette::Base), background);
    // Item views draw their text in the palette's Text role and labels in WindowText, so the role
    // to compare depends on the class.
    if (text.isValid())
        QCOMPARE(widget->palette().color(widget->inherits("QAbstractItemView") ? QPalette::Text : QPalette::WindowText),
            text);
    // family() gives the name that was asked for, not the font Qt found for it, so this also holds
    // on a machine without these fonts.
    QCOMPARE(widget->font().family(), family);
    QCOMPARE(widget->font().pixelSize(), pixels);
    QVERIFY(widget->font().bold());
}

// Walks the focus chain from the directory tree and expects the six controls in turn, with Options
// ahead of the scan button. The walk does not ask whether a control is enabled, so the scan button
// is met even though no drive is set.
void StartupTest::tabOrderStartsAtTheTree()
{
    auto window = shownWindow(tableWith({}), m_boxes);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(control<DirectoryTree>(window, "directoryTree")));
    const QList<QWidget*> order { control<DriveBox>(window, "driveBox"), control<ResultListView>(window, "passedList"),
        control<ResultListView>(window, "failedList"), control<QPushButton>(window, "optionsButton"),
        control<QPushButton>(window, "scanButton"), control<QPushButton>(window, "closeButton") };
    QWidget* w = control<DirectoryTree>(window, "directoryTree");
    for (QWidget* next : order) {
        w = w->nextInFocusChain();
        // Skips widgets that take no focus, hidden ones, and those inside a control, such as a
        // list's viewport. The chain is a ring, so if a control is missing the walk comes round to
        // another one and the comparison fails, instead of running into a null.
        while (w->focusPolicy() == Qt::NoFocus || !w->isVisible() || w->parentWidget() != window.get())
            w = w->nextInFocusChain();
        QCOMPARE(w, next);
    }
}

// The table has a drive E but none is stored, so no drive is chosen and the scan button stays
// disabled. Turns and wait fall back to 3 and 2.
void StartupTest::loadWithoutStoredSettings()
{
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    QVERIFY(window->settingsLoader().loaded());
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panelText(0), QStringLiteral("Checking : 3 times/2 sec."));
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panelText(1), QStringLiteral("Ready."));
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panelText(2), QStringLiteral("Default config"));
    QCOMPARE(control<QAction>(window, "driveEntryAction")->text(), QStringLiteral("CD-ROM drive = None"));
    QVERIFY(!control<QPushButton>(window, "scanButton")->isEnabled());
    // Options, Close and the drive box still work.
    QVERIFY(control<QPushButton>(window, "optionsButton")->isEnabled());
    QVERIFY(control<QPushButton>(window, "closeButton")->isEnabled());
    QVERIFY(control<DriveBox>(window, "driveBox")->isEnabled());
    QVERIFY(m_boxes.errors.empty());
    // Panels 150 and 220 pixels wide (each with its 2-pixel gap), the last to the right edge.
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panel(0)->x(), 0);
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panel(1)->x(), 150);
    // The third panel starts where the first two end: 150 + 220 = 370.
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panel(2)->x(), 370);
    // QRect::right() is x + width - 1, so in a bar 488 wide the last panel must end at 487.
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panel(2)->geometry().right(),
        control<StatusPanels>(window, "statusBar")->width() - 1);
}

void StartupTest::loadWithStoredSettings()
{
    // Has to come before shownWindow(), because the load runs at the first activation. The
    // arguments are turns, wait, drive and the mark flag.
    m_config->storeSettings(5, 7, "E", 1);
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panelText(0), QStringLiteral("Checking : 5 times/7 sec."));
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panelText(1), QStringLiteral("Ready."));
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panelText(2), QStringLiteral("Custom config"));
    // The stored letter shows up in three places: this menu entry, the enabled scan button and the
    // state's scanRoot, which gets a colon and a backslash added.
    QCOMPARE(control<QAction>(window, "driveEntryAction")->text(), QStringLiteral("CD-ROM drive = E:"));
    QVERIFY(control<QPushButton>(window, "scanButton")->isEnabled());
    QCOMPARE(window->state().scanRoot, std::string("E:\\"));
    QCOMPARE(window->state().settings.turns, 5);
    QVERIFY(window->state().settings.markZeroLength);
    QCOMPARE(control<GaugeWidget>(window, "gauge")->progress(), 0);
}

// A second load would be noticed: the stored E would turn panel 2 to "Custom config" and enable
// the scan button, as loadWithStoredSettings() shows.
void StartupTest::loadRunsOnFirstActivationOnly()
{
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panelText(2), QStringLiteral("Default config"));
    // Settings stored behind the program's back are not read at a later activation.
    m_config->storeSettings(4, 4, "E", 0);
    // Another window has to take the activation first, or activating the main window again would
    // be no change and prove nothing.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panelText(2), QStringLiteral("Default config"));
    QVERIFY(!control<QPushButton>(window, "scanButton")->isEnabled());
}

void StartupTest::placementKeepsTheMainWindowOnScreen_data()
{
    // The main window's frame (488 x 344 and a 1-pixel border with a 27-pixel title bar) at its
    // designed place 198, 112 or where it was left, on screens as they are in logical pixels.
    QTest::addColumn<QPoint>("wanted");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("expected");
    // Fits as it is: the frame ends at 198 + 490 = 688 across and 112 + 372 = 484 down.
    QTest::newRow("as designed on 1024 x 768") << QPoint(198, 112) << QRect(0, 0, 1024, 768) << QPoint(198, 112);
    // The last place that fits is x = 640 - 490 = 150 and, as the panel moves the usable area down
    // by 12, y = 12 + 388 - 372 = 28.
    QTest::newRow("QT_SCALE_FACTOR=2 on 1280 x 800 with a panel")
        << QPoint(198, 112) << QRect(0, 12, 640, 388) << QPoint(150, 28);
    QTest::newRow("QT_SCALE_FACTOR=1.5 on 1024 x 600") << QPoint(198, 112) << QRect(0, 0, 682, 400) << QPoint(192, 28);
    QTest::newRow("left beyond the right edge") << QPoint(5000, 300) << QRect(0, 0, 1024, 768) << QPoint(534, 300);
    QTest::newRow("left above and left of the screen") << QPoint(-300, -40) << QRect(0, 0, 1024, 768) << QPoint(0, 0);
    // The limits count from the screen's own origin: 1024 + 1280 - 490 = 1814 across and 1024 -
    // 372 = 652 down.
    QTest::newRow("a second screen to the right")
        << QPoint(1900, 700) << QRect(1024, 0, 1280, 1024) << QPoint(1814, 652);
    // The right-hand limit would be 400 - 490 = -90 and the lower one 300 - 372 = -72. The left
    // and top edges win over them, which gives 0, 0.
    QTest::newRow("a screen smaller than the window: the title bar stays on it")
        << QPoint(198, 112) << QRect(0, 0, 400, 300) << QPoint(0, 0);
}

void StartupTest::placementKeepsTheMainWindowOnScreen()
{
    QFETCH(QPoint, wanted);
    QFETCH(QRect, available);
    QFETCH(QPoint, expected);
    // A border pixel on each side makes 488 + 2 = 490. The title bar and a border pixel below make
    // 344 + 27 + 1 = 372.
    const QSize frame(490, 372);
    const QPoint placed = keptOnScreen(wanted, frame, available);
    QCOMPARE(placed, expected);
    // A frame that fits must lie wholly inside the available area; for one that does not, its
    // top-left corner must. This is tested apart from the expected point, so a mistaken row in the
    // table is noticed as well.
    if (frame.width() <= available.width() && frame.height() <= available.height())
        QVERIFY(available.contains(QRect(placed, frame)));
    else
        QVERIFY(available.contains(placed));
}

void StartupTest::focusIsRingedWhereItCannotBeSeen_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("ringed");
    QTest::newRow("directory tree") << "directoryTree" << true;
    QTest::newRow("pass list") << "passedList" << true;
    QTest::newRow("fail list") << "failedList" << true;
    QTest::newRow("drive box") << "driveBox" << true;
    QTest::newRow("scan button") << "scanButton" << true;
    QTest::newRow("Options") << "optionsButton" << true;
    QTest::newRow("Close") << "closeButton" << true;
}

// The tree and the lists draw the focus as a thin dark frame, unseen on the black window, the
// buttons and the drive box as a dotted line of one pixel: a white ring of two in the margin about
// each shows where the focus is.
void StartupTest::focusIsRingedWhereItCannotBeSeen()
{
    QFETCH(QString, focus);
    QFETCH(bool, ringed);
    m_config->storeSettings(3, 2, "E", 0); // the scan button takes the focus while it is enabled
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    auto* target = window->findChild<QWidget*>(focus);
    QVERIFY(target);
    target->setFocus();
    // Retried, since the focus may reach the control only after further events have been handled.
    QTRY_VERIFY(target->hasFocus());
    auto* marker = control<FocusMarker>(window, "focusMarker");
    QCOMPARE(marker->isVisible(), ringed);
    if (!ringed)
        return;
    // The marker encloses the control and is larger than it, which leaves a margin to draw in. For
    // the last check the control's rectangle is shifted by the marker's position, because a
    // widget's mask is given in the widget's own coordinates.
    QVERIFY(marker->geometry().contains(target->geometry()));
    QVERIFY(marker->geometry() != target->geometry());
    QVERIFY(contrastRatio(FocusMarker::color(), Qt::black) >= 4.5);
    // The ring covers none of the control.
    QVERIFY(!marker->mask().intersects(target->geometry().translated(-marker->pos())));
}

void StartupTest::accessKeysReachTheControls_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("key");
    QTest::newRow("Alt+S") << "scanButton"
                           << "&Scaning ..." << int(Qt::Key_S);
    QTest::newRow("Alt+O") << "optionsButton"
                           << "&Options ..." << int(Qt::Key_O);
    QTest::newRow("Alt+C") << "closeButton"
                           << "&Close" << int(Qt::Key_C);
}

// The buttons' captions keep their letters, with the first one their access key.
void StartupTest::accessKeysReachTheControls()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(int, key);
    // With drive E stored the scan button is enabled; a disabled button would not answer to its
    // access key.
    m_config->storeSettings(3, 2, "E", 0);
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    auto* pushButton = control<QPushButton>(window, qPrintable(button));
    QCOMPARE(pushButton->text(), caption);
    // Connected before the key is sent, so that the click is counted however soon it comes.
    QSignalSpy clicked(pushButton, &QPushButton::clicked);
    QTest::keyClick(window->windowHandle(), static_cast<Qt::Key>(key), Qt::AltModifier);
    // An access key presses the button as a click does, a moment later.
    QTRY_COMPARE(clicked.count(), 1);
    // If the click opened a menu, it is closed here, since an open popup would take the keyboard
    // and mouse input of whatever runs next.
    if (auto* popup = QApplication::activePopupWidget())
        popup->close();
}

// A line of the drives file that is not taken leaves a drive out of the box: the window says so,
// once, at start.
void StartupTest::drivesFileWarningsAreShownOnce()
{
    // An output stream does not create missing folders, so the directory has to exist before the
    // file is opened.
    std::filesystem::create_directories(m_config->keyDirectory());
    // The second line gives F a relative path, and the warning must name both the line and that
    // path. The temporary stream closes at the end of the statement, before
    // DriveTable::fromSystem() is called.
    std::ofstream(m_config->keyDirectory() / "drives") << "E=" << m_disc->path() << "\nF=relative/disc\n";
    auto window = shownWindow(DriveTable::fromSystem(), m_boxes);
    QCOMPARE(m_boxes.plains.size(), std::size_t(1));
    const QString shown = QString::fromStdString(m_boxes.plains.front());
    QVERIFY2(shown.startsWith(QStringLiteral("Some lines of the drives file were not taken:")), qPrintable(shown));
    QVERIFY2(
        shown.contains(QStringLiteral("line 2")) && shown.contains(QStringLiteral("relative/disc")), qPrintable(shown));
    // Later activations show nothing again.
    QEvent activate(QEvent::WindowActivate);
    // sendEvent() returns after the event has been handled, so the count can be compared at once,
    // without waiting for the window system.
    QApplication::sendEvent(window.get(), &activate);
    QCOMPARE(m_boxes.plains.size(), std::size_t(1));
}

// The palette's own colour stays when the text can be read on it; otherwise silver is taken, or
// black where silver does not serve, as for white text. The mid grey row shows that being lighter
// than the text is not enough: navy on 0x80 grey still moves to silver.
void StartupTest::readableBackgroundRule_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("palette");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("navy on a light palette: the palette's")
        << Navy << QColor(0xef, 0xef, 0xef) << QColor(0xef, 0xef, 0xef);
    QTest::newRow("navy on Fusion's dark scheme: silver") << Navy << QColor(0x35, 0x35, 0x35) << Silver;
    QTest::newRow("navy on black: silver") << Navy << QColor(Qt::black) << Silver;
    QTest::newRow("navy on a mid grey: silver") << Navy << QColor(0x80, 0x80, 0x80) << Silver;
    QTest::newRow("white text on silver: black") << QColor(Qt::white) << QColor(0xc8, 0xc8, 0xc8) << QColor(Qt::black);
}

void StartupTest::readableBackgroundRule()
{
    QFETCH(QColor, text);
    QFETCH(QColor, palette);
    QFETCH(QColor, expected);
    const QColor chosen = readableBackground(text, palette);
    QCOMPARE(chosen, expected);
    // Checked apart from the expected colour, so a row that names an unreadable background fails
    // even if the function returns just that.
    QVERIFY(contrastRatio(text, chosen) >= 4.5);
}

// Under a dark palette the status bar's navy text still stands on a background it can be read on.
void StartupTest::statusBarReadsUnderADarkPalette()
{
    const QPalette saved = QApplication::palette();
    QPalette dark = saved;
    for (QPalette::ColorRole role : { QPalette::Window, QPalette::Base, QPalette::Button })
        dark.setColor(role, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    // Set before the window is constructed, so that the panel gets its colours with the dark
    // palette already in force.
    QApplication::setPalette(dark);
    {
        MainWindow window(tableWith({}));
        const auto* panel = control<QLabel>(&window, "Panel1");
        const QPalette shown = panel->palette();
        const double ratio = contrastRatio(shown.color(QPalette::WindowText), shown.color(QPalette::Window));
        // The saved palette goes back before the check, because a failed QVERIFY2 returns at once
        // and would leave the dark one to later tests. The ratio is already computed, from a copy
        // of the panel's palette.
        QApplication::setPalette(saved);
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
    }
    QApplication::setPalette(saved);
}

void StartupTest::theWindowOpensWhereItWasLeft_data()
{
    QTest::addColumn<QPoint>("leftAt");
    QTest::addColumn<bool>("onScreen");
    QTest::newRow("on the screen") << QPoint(60, 50) << true;
    QTest::newRow("off the screen") << QPoint(9000, 7000) << false;
}

// Its place is remembered in the config folder when the window closes, and the next window opens
// there, kept on the screen.
void StartupTest::theWindowOpensWhereItWasLeft()
{
    QFETCH(QPoint, leftAt);
    QFETCH(bool, onScreen);
    {
        // The first window has a block of its own, so it is closed and destroyed before the second
        // one is made.
        auto first = shownWindow(tableWith({}), m_boxes);
        first->move(leftAt);
        first->close();
    }
    QVERIFY(std::filesystem::exists(m_config->keyDirectory() / "window.json"));
    auto second = shownWindow(tableWith({}), m_boxes);
    const QRect available = second->screen()->availableGeometry();
    // For the place 9000, 7000 it is enough that the whole frame is on the screen. The place 60,
    // 50 must come back exactly; move() and pos() both refer to the corner of the frame, so title
    // bar and border do not shift it.
    QVERIFY(available.contains(second->frameGeometry()));
    if (onScreen)
        QCOMPARE(second->pos(), leftAt);
}

// A box with a short text ("I/O error 5.") is still wide enough for its title beside the window
// manager's buttons.
void StartupTest::shortErrorBoxesKeepTheirTitleWhole()
{
    WidgetMessageBoxes boxes(nullptr);
    int width = 0;
    int titleWidth = 0;
    // Queued before errorReport(), which blocks until the box is closed; accept() closes it once
    // both widths are read. If no message box is active, titleWidth stays 0 and the check after
    // the call fails.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            width = box->width();
            // The window manager draws the real title, so its width is estimated with the font Qt
            // has for the title bars of its own subwindows.
            titleWidth
                = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(box->windowTitle());
            box->accept();
        }
    });
    nameApplication();
    boxes.errorReport("I/O error 5.");
    QVERIFY(titleWidth > 0);
    // Room for an icon and three buttons of about title height each, and margins.
    QVERIFY2(width >= titleWidth + 160, qPrintable(QStringLiteral("%1 < %2 + 160").arg(width).arg(titleWidth)));
}

// Both rows fail at 'min', in two ways: a string where a number belongs, and a file cut off inside
// its second key. In the first row wait and drive are sound, so a load that kept them would show 7
// and E in the dialog.
void StartupTest::unreadableSettingsShowTheErrorReport_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("error");
    QTest::newRow("a value of the wrong type") << R"({"min": "three", "wait": 7, "drive": "E", "mark": 0})"
                                               << "Invalid data type for 'min'";
    QTest::newRow("a file that is not JSON") << "{\"min\": 5, \"wai"
                                             << "Failed to get data for 'min'";
}

// A store that cannot be read: its error box, then the load ends cleanly (gauge and activity at
// rest) and the settings dialog offers the defaults, not what was half read.
void StartupTest::unreadableSettingsShowTheErrorReport()
{
    QFETCH(QString, stored);
    QFETCH(QString, error);
    m_config->writeSettings(stored.toStdString());
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    // Exactly one box in all, not one for each value that cannot be read.
    QCOMPARE(m_boxes.errors, std::vector<std::string> { error.toStdString() });
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panelText(1), QStringLiteral("Ready."));
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panelText(0), QStringLiteral("Checking : 3 times/2 sec."));
    QCOMPARE(control<GaugeWidget>(window, "gauge")->progress(), 0);
    QVERIFY(!control<QPushButton>(window, "scanButton")->isEnabled());
    int turns = 0;
    int wait = 0;
    // Starts as 'x' because '\0' is the expected result. If the dialog were not found, the
    // comparison would fail instead of passing by accident.
    char drive = 'x';
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget())) {
            turns = control<QSpinBox>(dialog, "turnsSpin")->value();
            wait = control<QSpinBox>(dialog, "waitSpin")->value();
            drive = dialog->driveValue();
            dialog->reject();
        }
    });
    // Opens the dialog modally and returns after the queued lambda has rejected it, so the three
    // values are set by the next line.
    control<QAction>(window, "settingsShortcut")->trigger();
    QCOMPARE(turns, 3);
    QCOMPARE(wait, 2);
    QCOMPARE(drive, '\0');
}

void StartupTest::titlesReadAsTheProgramSetsThem()
{
    nameApplication();
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Orbitest"));
    // No display name of the program's own: the window system would add it to every title
    // ("Confirm", a dash, "Orbitest"). Without one, the display name follows the application's name.
    QApplication::setApplicationName(QStringLiteral("probe"));
    // Qt gives the application's name when no display name is set. Had nameApplication() set one,
    // this would return it and not "probe".
    const QString displayName = QApplication::applicationDisplayName();
    // Put back before the comparison, which returns from the test when it fails and would leave
    // the name "probe" in force.
    QApplication::setApplicationName(QStringLiteral("Orbitest"));
    QCOMPARE(displayName, QStringLiteral("probe"));
}

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
