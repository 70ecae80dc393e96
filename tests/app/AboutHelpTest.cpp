// The About box and the help viewer, from the Options menu and from their shortcuts.
#include "support/AppTest.h"

#include "app/AboutBox.h"
#include "app/DirectoryTree.h"
#include "app/HelpFile.h"
#include "app/HelpViewer.h"
#include "app/StatusPanels.h"
#include "app/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>

using namespace orbitest;
using namespace orbitest::test;

// Drives the About box and the help viewer through real windows, and checks the help file lookup,
// the manual's wording and the placement arithmetic directly. Tests that need the main window
// build it over a drive table without mappings, then open a box by menu action or shortcut. The
// About box holds up the call that opens it, so those tests queue a zero-delay timer first and
// collect what they see in locals, checked after the box has closed. The help viewer does not
// block and is inspected straight after the command. The help file path outlives each test and is
// therefore set again before every one.
class AboutHelpTest : public AppTest {
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name before every test function and again before every data
    // row, so it is not a test itself.
    void init();

    void aboutBoxShowsNameAndVersion();
    // A slot ending in _data fills the table for the slot of the same name without the suffix; the
    // two names must change together.
    void aboutCloses_data();
    void aboutCloses();
    void help_data();
    void help();
    void missingHelpFileIsReported();
    void helpFileFoundBesideTheProgram();
    void manualSaysTheDrivesFileIsReadBeforeEachCommand();
    void placementKeepsTheFrameOnScreen_data();
    void placementKeepsTheFrameOnScreen();
    void windowsOpenWhollyOnScreen_data();
    void windowsOpenWhollyOnScreen();
};

void AboutHelpTest::init()
{
    // This slot hides the base class's init, so the base set-up runs only because it is called
    // here.
    AppTest::init();
    // Undoes the path that missingHelpFileIsReported leaves behind; without it, a later help test
    // would look for a manual that does not exist.
    setHelpFile(findHelpFile(QApplication::applicationDirPath()));
}

void AboutHelpTest::aboutBoxShowsNameAndVersion()
{
    AboutBox box;
    QCOMPARE(box.windowTitle(), QStringLiteral("About Orbitest"));
    QCOMPARE(box.size(), QSize(220, 175));
    QCOMPARE(box.palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(control<QLabel>(&box, "productName")->text(), QStringLiteral("Orbitest"));
    QCOMPARE(control<QLabel>(&box, "version")->text(), QStringLiteral("Version 1.0"));
    QVERIFY(!control<QLabel>(&box, "copyright")->text().isEmpty());
    QVERIFY(!control<QLabel>(&box, "webAddress")->text().isEmpty());
    QCOMPARE(control<QFrame>(&box, "panel")->geometry(), QRect(8, 8, 201, 129));
    QCOMPARE(control<QLabel>(&box, "programIconLabel")->geometry(), QRect(32, 20, 33, 33));
    QVERIFY(!control<QLabel>(&box, "programIconLabel")->pixmap().isNull());
    QCOMPARE(control<QPushButton>(&box, "okButton")->geometry(), QRect(67, 144, 75, 25));
    // The "Ctrl+A, Enter" row of aboutCloses depends on this: Return sent to a dialog clicks its
    // default button.
    QVERIFY(control<QPushButton>(&box, "okButton")->isDefault());
    QVERIFY(!(box.windowFlags() & Qt::WindowMaximizeButtonHint));
}

void AboutHelpTest::aboutCloses_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("closer");
    // The strings are matched by aboutCloses: an opener other than "aboutAction" means the
    // shortcut, and a closer other than OK, Enter or Escape means close().
    QTest::newRow("menu, OK") << "aboutAction"
                              << "OK";
    QTest::newRow("Ctrl+A, Enter") << "Ctrl+A"
                                   << "Enter";
    QTest::newRow("Ctrl+A, Escape") << "Ctrl+A"
                                    << "Escape";
    QTest::newRow("menu, close box") << "aboutAction"
                                     << "close";
}

void AboutHelpTest::aboutCloses()
{
    QFETCH(QString, opener);
    QFETCH(QString, closer);
    auto window = shownWindow(tableWith({}), m_boxes);
    const QString statusBefore = control<StatusPanels>(window, "statusBar")->panelText(1);
    QString shownProduct;
    bool wasModal = false;
    // Must be queued before the box is opened, because the opening call returns only when the box
    // has closed. If no About box is up when it fires, wasModal stays false and the test fails on
    // that.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<AboutBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        wasModal = box->isModal();
        shownProduct = control<QLabel>(box, "productName")->text();
        if (closer == QLatin1String("OK"))
            control<QPushButton>(box, "okButton")->click();
        else if (closer == QLatin1String("Enter"))
            QTest::keyClick(box, Qt::Key_Return);
        else if (closer == QLatin1String("Escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->close();
    });
    // The shortcut is typed into the directory tree, not the window, so it has to work while a
    // child widget receives the keys.
    if (opener == QLatin1String("aboutAction"))
        control<QAction>(window, "aboutAction")->trigger();
    else
        QTest::keyClick(control<DirectoryTree>(window, "directoryTree"), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(wasModal);
    QCOMPARE(shownProduct, QStringLiteral("Orbitest"));
    // The box of the run is gone, and the window is as before: nothing reloaded.
    QTRY_COMPARE(window->findChildren<AboutBox*>().size(), 0);
    QVERIFY(window->isVisible());
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panelText(1), statusBefore);
    QVERIFY(m_boxes.errors.empty());
}

void AboutHelpTest::help_data()
{
    QTest::addColumn<bool>("shortcut");
    QTest::newRow("helpAction") << false;
    QTest::newRow("Ctrl+H") << true;
}

void AboutHelpTest::help()
{
    QFETCH(bool, shortcut);
    auto window = shownWindow(tableWith({}), m_boxes);
    // No viewer exists until help is first asked for, so the one found below was made by this
    // command.
    QVERIFY(!window->helpViewer());
    if (shortcut)
        QTest::keyClick(control<DirectoryTree>(window, "directoryTree"), Qt::Key_H, Qt::ControlModifier);
    else
        control<QAction>(window, "helpAction")->trigger();
    QVERIFY(m_boxes.errors.empty());
    HelpViewer* viewer = window->helpViewer();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    // Only the end of the path is compared, since the manual may be found in an installed folder
    // or in the sources.
    QVERIFY(viewer->browser()->source().toLocalFile().endsWith(QStringLiteral("manual/index.html")));
    QVERIFY(viewer->browser()->toPlainText().contains(QStringLiteral("Full scan whole CD")));
    QVERIFY(viewer->browser()->toPlainText().contains(QStringLiteral("X=/home/me/burned/Disc1")));
}

void AboutHelpTest::missingHelpFileIsReported()
{
    auto window = shownWindow(tableWith({}), m_boxes);
    // Set after the window is built, so the test also requires the path to be looked up when the
    // command runs.
    setHelpFile(QStringLiteral("/nonexistent/orbitest/manual/index.html"));
    control<QAction>(window, "helpAction")->trigger();
    // Comparing the whole list also rules out a second message.
    QCOMPARE(m_boxes.errors,
        std::vector<std::string> { "Cannot open the help file /nonexistent/orbitest/manual/index.html." });
}

void AboutHelpTest::helpFileFoundBesideTheProgram()
{
    // Installed: <prefix>/bin/orbitest finds <prefix>/share/orbitest/manual/index.html.
    QTemporaryDir prefix;
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("share/orbitest/manual")));
    const QString installed = prefix.path() + QStringLiteral("/share/orbitest/manual/index.html");
    QFile manual(installed);
    QVERIFY(manual.open(QIODevice::WriteOnly));
    // The file stays empty: the lookup has to go by its being there, not by its contents.
    manual.close();
    // An exact string match, so a result still containing "bin/.." would fail.
    QCOMPARE(findHelpFile(prefix.path() + QStringLiteral("/bin")), installed);
    // Not installed: the manual of the sources the program was built from.
    QTemporaryDir buildTree;
    QVERIFY(findHelpFile(buildTree.path()).endsWith(QStringLiteral("app/manual/index.html")));
    QVERIFY(QFileInfo::exists(findHelpFile(buildTree.path())));
}

void AboutHelpTest::manualSaysTheDrivesFileIsReadBeforeEachCommand()
{
    // The window reads the drive table again before each command (see CommandsTest's
    // discInsertedAfterStartIsScanned); the manual must not send the user to restart.
    QFile manual(findHelpFile(QApplication::applicationDirPath()));
    QVERIFY(manual.open(QIODevice::ReadOnly));
    // Collapses line breaks and indentation, so a phrase wrapped in the HTML source still matches.
    // Tags stay in, so markup inside the phrase would break the match.
    const QString text = QString::fromUtf8(manual.readAll()).simplified();
    QVERIFY(!text.contains(QStringLiteral("Start Orbitest again")));
    QVERIFY(text.contains(QStringLiteral("it reads the file anew before every command")));
}

void AboutHelpTest::placementKeepsTheFrameOnScreen_data()
{
    // The help viewer (640 x 560) centred over the main window's client area, on a 1024 x 768
    // screen under a window manager that draws a 1-pixel border and a 20-pixel title bar.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("centre");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");
    const QSize help(640, 560);
    const QRect screen(0, 0, 1024, 768);
    // Centring alone gives 443 - 320 = 123 and 304 - 280 = 24; the title bar then starts at 4, so
    // nothing has to move.
    QTest::newRow("over the window as designed") << help << QPoint(443, 304) << screen << QRect(123, 24, 640, 560);
    // Centring would give -75, -88; the position is held at 1, 20 to leave room for the border and
    // title bar.
    QTest::newRow("over a window at the top") << help << QPoint(245, 192) << screen << QRect(1, 20, 640, 560);
    // Centring would give 459, 315; the limits are 1024 - 1 - 640 = 383 and 768 - 1 - 560 = 207.
    QTest::newRow("over a window at the bottom right")
        << help << QPoint(779, 595) << screen << QRect(383, 207, 640, 560);
    // The usable area starts at y = 30, so the top moves from 24 to 30 + 20 = 50.
    QTest::newRow("a screen below a panel")
        << help << QPoint(443, 304) << QRect(0, 30, 1024, 738) << QRect(123, 50, 640, 560);
    // Here the size shrinks too: 600 - 2 = 598 wide and 480 - 21 = 459 high.
    QTest::newRow("a screen smaller than the window")
        << help << QPoint(400, 240) << QRect(0, 0, 600, 480) << QRect(1, 20, 598, 459);
}

void AboutHelpTest::placementKeepsTheFrameOnScreen()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, centre);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    // Left, top, right, bottom. The placed rectangle excludes this frame, which is why it is added
    // back before the containment check.
    const QMargins frame(1, 20, 1, 1);
    const QRect placed = placedOnScreen(size, centre, frame, available);
    QCOMPARE(placed, expected);
    QVERIFY(available.contains(placed.marginsAdded(frame)));
}

void AboutHelpTest::windowsOpenWhollyOnScreen_data()
{
    // Where the user has moved the main window to, the help viewer (far larger than the window
    // it is centred over) and the About box (centred on the screen) still open with their frame
    // on the screen.
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QPoint>("windowAt");
    QTest::newRow("help, window at the top left") << "help" << QPoint(0, 0);
    QTest::newRow("help, window as designed") << "help" << QPoint(198, 112);
    QTest::newRow("help, window at the bottom right") << "help" << QPoint(10000, 10000);
    QTest::newRow("About, window at the top left") << "about" << QPoint(0, 0);
}

void AboutHelpTest::windowsOpenWhollyOnScreen()
{
    QFETCH(QString, opened);
    QFETCH(QPoint, windowAt);
    auto window = shownWindow(tableWith({}), m_boxes);
    const QRect screen = window->screen()->availableGeometry();
    // Brings the 10000, 10000 row back to the bottom right corner. QRect's right() is left + width
    // - 1, so the frame ends one pixel short of the edge.
    window->move(QPoint(std::min(windowAt.x(), screen.right() - window->frameGeometry().width()),
        std::min(windowAt.y(), screen.bottom() - window->frameGeometry().height())));
    QVERIFY(screen.contains(window->frameGeometry()));
    QRect frame;
    if (opened == QLatin1String("help")) {
        control<QAction>(window, "helpAction")->trigger();
        // The frame is measured only once the window is really on screen, when its decorations can
        // be counted.
        QVERIFY(QTest::qWaitForWindowExposed(window->helpViewer()));
        frame = window->helpViewer()->frameGeometry();
    } else {
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<AboutBox*>(QApplication::activeModalWidget())) {
                frame = box->frameGeometry();
                // Without this the trigger below would not return.
                box->close();
            }
        });
        control<QAction>(window, "aboutAction")->trigger();
    }
    // Still empty if the timer found no About box, which separates that case from a badly placed
    // one.
    QVERIFY(!frame.isEmpty());
    QVERIFY2(screen.contains(frame),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
}

QTEST_MAIN(AboutHelpTest)
#include "AboutHelpTest.moc"
