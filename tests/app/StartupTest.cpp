// The window as it starts: controls and their places, the design texts, and what the settings
// load at the first activation makes of them with and without stored settings.
#include "support/AppTest.h"

#include "app/AppLook.h"

#include "app/DirectoryTree.h"
#include "app/DriveBox.h"
#include "app/GaugeWidget.h"
#include "app/ResultList.h"
#include "app/StatusPanels.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

using namespace orbitest;
using namespace orbitest::test;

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
    void unreadableSettingsShowTheErrorReport();
    void titlesReadAsTheProgramSetsThem();
};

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
    QCOMPARE(window.minimumSize(), QSize(488, 344));
    QCOMPARE(window.maximumSize(), QSize(488, 344));
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(window.palette().color(QPalette::Window), QColor(Qt::black));
    QVERIFY(window.windowTitle().startsWith(QStringLiteral("Orbitest     ")));
    QVERIFY(window.windowTitle().size() > 13);
    QVERIFY(!control<ResultList>(&window, "workListView")->isVisibleTo(&window));
}

void StartupTest::designTexts()
{
    MainWindow window(tableWith({}));
    QCOMPARE(control<QPushButton>(&window, "scanButton")->text(), QStringLiteral("Scaning ..."));
    QCOMPARE(control<QPushButton>(&window, "optionsButton")->text(), QStringLiteral("Options ..."));
    QCOMPARE(control<QPushButton>(&window, "closeButton")->text(), QStringLiteral("Close"));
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
                                        "S&urface scan ..." };
    QTest::newRow("optionsMenu") << "optionsMenu"
                                 << QStringList { "&Setings\tCtrl+S", "-", "&Help\tCtrl+H", "&About ...\tCtrl+A", "-",
                                        "CD-ROM drive = None", "-", "Save &report ...\tCtrl+R", "Read &profile ..." };
    QTest::newRow("passedMenu") << "passedMenu"
                                << QStringList { "Pass O.K. details", "-", "Directory: 0/0", "Files: 0/0" };
    QTest::newRow("failedMenu") << "failedMenu"
                                << QStringList { "Pass FAIL details", "-", "Directory: 0/0", "Files: 0/0" };
}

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
    if (text.isValid())
        QCOMPARE(widget->palette().color(widget->inherits("QAbstractItemView") ? QPalette::Text : QPalette::WindowText),
            text);
    QCOMPARE(widget->font().family(), family);
    QCOMPARE(widget->font().pixelSize(), pixels);
    QVERIFY(widget->font().bold());
}

void StartupTest::tabOrderStartsAtTheTree()
{
    auto window = shownWindow(tableWith({}), m_boxes);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(control<DirectoryTree>(window, "directoryTree")));
    const QList<QWidget*> order { control<DriveBox>(window, "driveBox"), control<ResultList>(window, "passedList"),
        control<ResultList>(window, "failedList"), control<QPushButton>(window, "optionsButton"),
        control<QPushButton>(window, "scanButton"), control<QPushButton>(window, "closeButton") };
    QWidget* w = control<DirectoryTree>(window, "directoryTree");
    for (QWidget* next : order) {
        w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || !w->isVisible() || w->parentWidget() != window.get())
            w = w->nextInFocusChain();
        QCOMPARE(w, next);
    }
}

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
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panel(2)->x(), 370);
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panel(2)->geometry().right(),
        control<StatusPanels>(window, "statusBar")->width() - 1);
}

void StartupTest::loadWithStoredSettings()
{
    m_config->storeSettings(5, 7, "E", 1);
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panelText(0), QStringLiteral("Checking : 5 times/7 sec."));
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panelText(1), QStringLiteral("Ready."));
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panelText(2), QStringLiteral("Custom config"));
    QCOMPARE(control<QAction>(window, "driveEntryAction")->text(), QStringLiteral("CD-ROM drive = E:"));
    QVERIFY(control<QPushButton>(window, "scanButton")->isEnabled());
    QCOMPARE(window->state().scanRoot, std::string("E:\\"));
    QCOMPARE(window->state().settings.turns, 5);
    QVERIFY(window->state().settings.markZeroLength);
    QCOMPARE(control<GaugeWidget>(window, "gauge")->progress(), 0);
}

void StartupTest::loadRunsOnFirstActivationOnly()
{
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panelText(2), QStringLiteral("Default config"));
    // Settings stored behind the program's back are not read at a later activation.
    m_config->storeSettings(4, 4, "E", 0);
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panelText(2), QStringLiteral("Default config"));
    QVERIFY(!control<QPushButton>(window, "scanButton")->isEnabled());
}

void StartupTest::unreadableSettingsShowTheErrorReport()
{
    m_config->writeSettings(R"({"min": "three", "wait": 2, "drive": "E", "mark": 0})");
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    QCOMPARE(m_boxes.errors, std::vector<std::string> { "Invalid data type for 'min'" });
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panelText(1), QStringLiteral("Loading config file ..."));
}

void StartupTest::titlesReadAsTheProgramSetsThem()
{
    nameApplication();
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Orbitest"));
    // No display name of the program's own: the window system would add it to every title
    // ("Confirm", a dash, "Orbitest"). Without one, the display name follows the application's name.
    QApplication::setApplicationName(QStringLiteral("probe"));
    const QString displayName = QApplication::applicationDisplayName();
    QApplication::setApplicationName(QStringLiteral("Orbitest"));
    QCOMPARE(displayName, QStringLiteral("probe"));
}

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
