// The drive box and the directory tree: the tree follows the chosen drive, reads its selection
// back in Windows form, and keeps what it showed when a drive cannot be entered.
#include "support/AppTest.h"

#include "app/DirectoryTree.h"
#include "app/DriveBox.h"
#include "app/SettingsDialog.h"

#include <QComboBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMimeData>
#include <QScrollBar>
#include <QUrl>

#include <filesystem>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace orbitest;
using namespace orbitest::test;

class DriveTreeTest : public AppTest {
    Q_OBJECT

private slots:
    void driveBoxListsTheTable();
    void driveEntriesShowWhereTheyPoint();
    void aDroppedFolderIsMappedForThisRun();
    void choosingADriveRootsTheTree();
    void selectionReadsBackInWindowsForm_data();
    void selectionReadsBackInWindowsForm();
    void sameDriveChangesNothing();
    void emptyDriveIsAnIoError();
    void foldersHaveFolderIcons();
    void onlyFoldersWithSubfoldersExpand();
    void startDirectoryIsScrolledIntoView();
    void treeNeverOpensFiles();
    void itemsShowTheirFullPathAsTooltip();
};

void DriveTreeTest::driveBoxListsTheTable()
{
    MainWindow window(tableWith({ { 'e', m_disc->path() } }));
    QStringList shown;
    for (int i = 0; i < control<DriveBox>(&window, "driveBox")->count(); ++i)
        shown << control<DriveBox>(&window, "driveBox")->itemText(i);
    QCOMPARE(shown, (QStringList { "C:", "D:", "E:" }));
}

// Each entry's tooltip says where its letter points (and the volume label), in the window's box
// and in the settings dialog's.
void DriveTreeTest::driveEntriesShowWhereTheyPoint()
{
    MainWindow window(tableWith({ { 'E', m_disc->path() } }));
    const QStringList expected { "C: /", "D: no disc is mounted", QString::fromStdString("E: " + m_disc->path()) };
    auto* box = control<DriveBox>(&window, "driveBox");
    SettingsChoice choice;
    ScanSettings settings;
    SettingsDialog dialog(settings, choice, driveBoxEntries(window.drives()));
    for (DriveBox* each : { box, control<DriveBox>(&dialog, "driveBox") }) {
        QStringList tips;
        for (int i = 0; i < each->count(); ++i)
            tips << each->itemData(i, Qt::ToolTipRole).toString();
        QCOMPARE(tips, expected);
    }
    box->setDrive('E');
    QCOMPARE(box->toolTip(), expected.back());
    DriveBoxEntry labelled { 'F', "DATA_2024", DriveBoxIcon::Optical, "/media/cdrom" };
    QCOMPARE(driveBoxTooltip(labelled), QStringLiteral("F: /media/cdrom (volume label DATA_2024)"));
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
    QCOMPARE(
        m_boxes.errors, std::vector<std::string> { "Drive D: is not ready: no disc is mounted in it (I/O error 21)" });
    QCOMPARE(control<DirectoryTree>(window, "directoryTree")->drive(), 'E');
    QCOMPARE(control<DirectoryTree>(window, "directoryTree")->currentDirectory(), std::string("E:\\Music"));
    QCOMPARE(control<DriveBox>(window, "driveBox")->drive(), 'E');
}

namespace {

// The tree's item for a Windows path of its drive, found through the tree's own model; invalid
// until the model has listed it.
QModelIndex treeItem(const DirectoryTree& tree, const QString& windows)
{
    const QAbstractItemModel* model = tree.model();
    QModelIndex item = model->index(0, 0, tree.rootIndex());
    const QStringList names = windows.mid(3).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (const QString& name : names) {
        QModelIndex next;
        for (int row = 0; row < model->rowCount(item); ++row) {
            if (model->index(row, 0, item).data().toString() == name)
                next = model->index(row, 0, item);
        }
        if (!next.isValid())
            return {};
        item = next;
    }
    return item;
}

} // namespace

void DriveTreeTest::foldersHaveFolderIcons()
{
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    control<DriveBox>(window, "driveBox")->setDrive('E');
    window->showDriveInTree();
    const DirectoryTree& tree = *control<DirectoryTree>(window, "directoryTree");
    QTRY_VERIFY(treeItem(tree, "E:\\Data").isValid());
    for (const char* folder : { "E:\\", "E:\\Data", "E:\\Music" }) {
        const auto icon = treeItem(tree, folder).data(Qt::DecorationRole).value<QIcon>();
        QVERIFY2(!icon.isNull(), qPrintable(folder));
        // Closed folders, and an open one where a folder is expanded.
        QVERIFY(!icon.pixmap(16, QIcon::Normal, QIcon::Off).isNull());
        QVERIFY(!icon.pixmap(16, QIcon::Normal, QIcon::On).isNull());
    }
}

void DriveTreeTest::onlyFoldersWithSubfoldersExpand()
{
    // Data holds Sub; Music holds only a file; Empty holds nothing.
    m_disc->dir("Empty");
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    control<DriveBox>(window, "driveBox")->setDrive('E');
    window->showDriveInTree();
    const DirectoryTree& tree = *control<DirectoryTree>(window, "directoryTree");
    QTRY_VERIFY(treeItem(tree, "E:\\Empty").isValid());
    const auto expandable = [&](const char* folder) { return tree.model()->hasChildren(treeItem(tree, folder)); };
    QTRY_VERIFY(!expandable("E:\\Music"));
    QTRY_VERIFY(!expandable("E:\\Empty"));
    QTRY_VERIFY(expandable("E:\\Data"));
    QVERIFY(expandable("E:\\"));
}

void DriveTreeTest::startDirectoryIsScrolledIntoView()
{
    // Far more folders than the tree has rows, the start directory among the last of them.
    for (int i = 0; i < 60; ++i)
        m_disc->dir(QStringLiteral("Folder%1").arg(i, 2, 10, QLatin1Char('0')).toStdString());
    m_disc->dir("Folder58/Disc1");
    MainWindow window(tableWith({ { 'E', m_disc->path() } }));
    window.setMessageBoxes(&m_boxes);
    control<DirectoryTree>(&window, "directoryTree")->showDirectory('E', m_disc->path("Folder58/Disc1"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    DirectoryTree& tree = *control<DirectoryTree>(&window, "directoryTree");
    QCOMPARE(tree.currentDirectory(), std::string("E:\\Folder58\\Disc1"));
    // Its row, that is: a deep name may be wider than the narrow tree.
    const auto selectionShown = [&] {
        const QRect row = tree.visualRect(tree.currentIndex());
        return row.top() >= 0 && row.bottom() < tree.viewport()->height();
    };
    // Once the listings have settled, the selection is still where the user can see it.
    QTRY_VERIFY(treeItem(tree, "E:\\Folder00").isValid() && treeItem(tree, "E:\\Folder59").isValid());
    QTest::qWait(200);
    QVERIFY(tree.verticalScrollBar()->value() > 0);
    QVERIFY(selectionShown());
}

void DriveTreeTest::treeNeverOpensFiles()
{
    // The tree shows folders only: it has no reason to open a file, and on a damaged disc every
    // open can hang. Kind sniffing for icons would read the start of every file.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    for (const char* folder : { "", "/Data", "/Data/Sub", "/Music" })
        QVERIFY(inotify_add_watch(watch, (m_disc->path() + folder).c_str(), IN_OPEN) >= 0);
    {
        auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
        control<DriveBox>(window, "driveBox")->setDrive('E');
        window->showDriveInTree();
        DirectoryTree& tree = *control<DirectoryTree>(window, "directoryTree");
        QTRY_VERIFY((tree.expandAll(), treeItem(tree, "E:\\Data\\Sub").isValid()));
        QTest::qWait(300);
        (void)window->grab();
    }
    QStringList opened;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (!(event->mask & IN_ISDIR) && event->len > 0)
                opened << QString::fromLocal8Bit(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    QVERIFY2(opened.isEmpty(), qPrintable(opened.join(", ")));
}

// The tree is narrow: each item's tooltip is its full path, in the program's own form.
void DriveTreeTest::itemsShowTheirFullPathAsTooltip()
{
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    control<DriveBox>(window, "driveBox")->setDrive('E');
    window->showDriveInTree();
    DirectoryTree& tree = *control<DirectoryTree>(window, "directoryTree");
    QTRY_VERIFY((tree.expandAll(), treeItem(tree, "E:\\Data\\Sub").isValid()));
    for (const char* folder : { "E:\\", "E:\\Data", "E:\\Data\\Sub", "E:\\Music" })
        QCOMPARE(treeItem(tree, folder).data(Qt::ToolTipRole).toString(), QString::fromLatin1(folder));
}

namespace {

// Drags urls onto the window and drops them there; true when the window took the drag.
bool dropOnto(QWidget* window, const QList<QUrl>& urls)
{
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at = window->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

} // namespace

// A folder dropped onto the window gets a free letter for this run and is chosen; the drives file
// is not touched, the same folder dropped again keeps its letter, and a file is refused.
void DriveTreeTest::aDroppedFolderIsMappedForThisRun()
{
    TempTree other;
    other.file("Disc/readme.txt", "x");
    const QString folder = QFileInfo(QString::fromStdString(other.path("Disc"))).canonicalFilePath();
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    auto* box = control<DriveBox>(window, "driveBox");
    const int entries = box->count();

    QVERIFY(dropOnto(window.get(), { QUrl::fromLocalFile(folder) }));
    QCOMPARE(box->drive(), 'F');
    QCOMPARE(box->count(), entries + 1);
    QCOMPARE(box->toolTip(), QStringLiteral("F: ") + folder);
    QCOMPARE(control<DirectoryTree>(window, "directoryTree")->currentDirectory(), std::string("F:\\"));
    QVERIFY(!std::filesystem::exists(m_config->keyDirectory() / "drives"));
    QVERIFY(m_boxes.errors.empty());

    box->setDrive('E');
    window->showDriveInTree();
    QVERIFY(dropOnto(window.get(), { QUrl::fromLocalFile(folder) }));
    QCOMPARE(box->drive(), 'F');
    QCOMPARE(box->count(), entries + 1);

    QVERIFY(!dropOnto(window.get(), { QUrl::fromLocalFile(QString::fromStdString(other.path("Disc/readme.txt"))) }));
    QCOMPARE(box->count(), entries + 1);
}

QTEST_MAIN(DriveTreeTest)
#include "DriveTreeTest.moc"
