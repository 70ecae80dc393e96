// The drive box and the directory tree: the tree follows the chosen drive, reads its selection
// back in Windows form, and keeps what it showed when a drive cannot be entered.
#include "AppTestSupport.h"

#include "DirectoryTree.h"
#include "DriveBox.h"

#include <QComboBox>

using namespace orbitest;
using namespace orbitest::test;

class DriveTreeTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void driveBoxListsTheTable();
    void choosingADriveRootsTheTree();
    void selectionReadsBackInWindowsForm_data();
    void selectionReadsBackInWindowsForm();
    void sameDriveChangesNothing();
    void emptyDriveIsAnIoError();

private:
    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<DiscTree> m_disc;
    ScriptedBoxes m_boxes;
};

void DriveTreeTest::init()
{
    m_config = std::make_unique<TempConfig>();
    m_disc = std::make_unique<DiscTree>();
    m_boxes = ScriptedBoxes();
}

void DriveTreeTest::cleanup()
{
    m_disc.reset();
    m_config.reset();
}

void DriveTreeTest::driveBoxListsTheTable()
{
    MainWindow window(tableWith({ { 'e', m_disc->path() } }));
    QStringList shown;
    for (int i = 0; i < control<DriveBox>(&window, "driveBox")->count(); ++i)
        shown << control<DriveBox>(&window, "driveBox")->itemText(i);
    QCOMPARE(shown, (QStringList { "C:", "D:", "E:" }));
}

void DriveTreeTest::choosingADriveRootsTheTree()
{
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    control<DriveBox>(window, "driveBox")->setDrive('E');
    window->showDriveInTree();
    QVERIFY(m_boxes.errors.empty());
    QCOMPARE(control<DirectoryTree>(window, "directoryTree")->drive(), 'E');
    QCOMPARE(control<DirectoryTree>(window, "directoryTree")->currentDirectory(), std::string("E:\\"));
    QCOMPARE(control<DirectoryTree>(window, "directoryTree")->currentDrive(), 'E');
    // The top item is the drive's root, named as the program names it.
    const QModelIndex top = control<DirectoryTree>(window, "directoryTree")
                                ->model()
                                ->index(0, 0, control<DirectoryTree>(window, "directoryTree")->rootIndex());
    QCOMPARE(top.data().toString(), QStringLiteral("E:\\"));
    QCOMPARE(control<DirectoryTree>(window, "directoryTree")
                 ->model()
                 ->rowCount(control<DirectoryTree>(window, "directoryTree")->rootIndex()),
        1);
    // Data and Music, no files. The model lists in its own thread, and an index is only good
    // until the model next changes, so each try asks anew.
    const auto children = [&] {
        const QModelIndex root = control<DirectoryTree>(window, "directoryTree")
                                     ->model()
                                     ->index(0, 0, control<DirectoryTree>(window, "directoryTree")->rootIndex());
        return control<DirectoryTree>(window, "directoryTree")->model()->rowCount(root);
    };
    QTRY_COMPARE(children(), 2);
}

void DriveTreeTest::selectionReadsBackInWindowsForm_data()
{
    QTest::addColumn<QString>("windows");
    QTest::newRow("root") << "E:\\";
    QTest::newRow("child") << "E:\\Data";
    QTest::newRow("grandchild") << "E:\\Data\\Sub";
}

void DriveTreeTest::selectionReadsBackInWindowsForm()
{
    QFETCH(QString, windows);
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    control<DriveBox>(window, "driveBox")->setDrive('E');
    window->showDriveInTree();
    QVERIFY(control<DirectoryTree>(window, "directoryTree")->selectDirectory(windows.toStdString()));
    QCOMPARE(QString::fromStdString(control<DirectoryTree>(window, "directoryTree")->currentDirectory()), windows);
    // A directory of another drive is not the tree's to select.
    QVERIFY(!control<DirectoryTree>(window, "directoryTree")->selectDirectory("C:\\"));
    QCOMPARE(QString::fromStdString(control<DirectoryTree>(window, "directoryTree")->currentDirectory()), windows);
}

void DriveTreeTest::sameDriveChangesNothing()
{
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    control<DriveBox>(window, "driveBox")->setDrive('E');
    window->showDriveInTree();
    QVERIFY(control<DirectoryTree>(window, "directoryTree")->selectDirectory("E:\\Data\\Sub"));
    window->showDriveInTree();
    QCOMPARE(control<DirectoryTree>(window, "directoryTree")->currentDirectory(), std::string("E:\\Data\\Sub"));
    QVERIFY(m_boxes.errors.empty());
}

void DriveTreeTest::emptyDriveIsAnIoError()
{
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    control<DriveBox>(window, "driveBox")->setDrive('E');
    window->showDriveInTree();
    QVERIFY(control<DirectoryTree>(window, "directoryTree")->selectDirectory("E:\\Music"));
    control<DriveBox>(window, "driveBox")->setDrive(EmptyDrive);
    window->showDriveInTree();
    QCOMPARE(m_boxes.errors, std::vector<std::string> { "I/O error 21." });
    QCOMPARE(control<DirectoryTree>(window, "directoryTree")->drive(), 'E');
    QCOMPARE(control<DirectoryTree>(window, "directoryTree")->currentDirectory(), std::string("E:\\Music"));
    QCOMPARE(control<DriveBox>(window, "driveBox")->drive(), 'E');
}

QTEST_MAIN(DriveTreeTest)
#include "DriveTreeTest.moc"
