/*
 * Exercises the settings dialog: its layout and look, how it fills its controls from the settings,
 * and what it hands back on apply. The earlier tests work on a Tdrivesel directly and call
 * FormActivate and OKBtnClick themselves. The later ones run it modally, with an action queued
 * beforehand that operates the open dialog, and most go through runSettingsDialog to check window,
 * memory and stored file too. Values pass from the settings into the controls, from there into a
 * DriveselChoice, and on apply into the scan state and the store.
 */
#include "FakeWindow.h"
#include "TempConfig.h"

#include "settings/SettingsError.h"
#include "settings/SettingsLoad.h"
#include "settings/dialog/SettingsDialog.h"
#include "settings/dialog/Tdrivesel.h"
#include "settings/json/JsonSettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <fstream>
#include <functional>

using namespace orbitest;

namespace {

// A fixed list, so results do not depend on the drives of the computer running the tests. Other
// tests rely on its order: index 2 is E, and the four entries take 0 to 3. The lower-case label
// "usb" is there to show that the box writes labels in upper case.
std::vector<DriveBoxEntry> machineDrives()
{
    return { { 'C', "", DriveBoxIcon::Fixed }, { 'D', "Data disc", DriveBoxIcon::Optical },
        { 'E', "", DriveBoxIcon::Optical }, { 'F', "usb", DriveBoxIcon::Removable } };
}

// Passes values on unchecked, so tests can hand the dialog numbers outside its range and unusual
// drive strings.
ScanSettings settings(std::int32_t turns, std::int32_t wait, std::string drive, bool mark)
{
    ScanSettings s;
    s.Turns = turns;
    s.WaitSeconds = wait;
    s.Drive = std::move(drive);
    s.MarkZeroLength = mark;
    return s;
}

// Runs action on the settings dialog once its modal run has started.
void whenDialogOpens(std::function<void(Tdrivesel&)> action)
{
    // A zero timer fires once an event loop runs, here the dialog's own. It must therefore be
    // queued before the modal call, which blocks until the dialog closes. The action is captured
    // by copy because the parameter is gone by then; locals it captures by reference must live
    // until the modal run ends.
    QTimer::singleShot(0, [action] {
        auto* dialog = qobject_cast<Tdrivesel*>(QApplication::activeModalWidget());
        // Catches a null result, which the cast gives when no modal widget is open or it is of
        // another type. On failure QVERIFY returns from this lambda, not from the test function.
        QVERIFY(dialog);
        action(*dialog);
    });
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot it is named after.
class TdriveselTest : public QObject {
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void looks();
    void formActivate_data();
    void formActivate();
    void okBtnClickCopiesTheControls();
    void emptySpinTextCountsAsOne();
    void applyClosesWithOkAndStartsWithTheFocus();
    void settingsCommandAppliesAndStores();
    void settingsCommandClampsStoredValues();
    void closingWithoutApplyChangesNothing();
    void secondRunShowsWhatTheFailedStoreDidNotKeep();
};

void TdriveselTest::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // The name is the control's object name, by which layout() finds it. The rectangle is x, y,
    // width, height: the button starts at 104, 128 and is 131 wide and 25 high.
    QTest::newRow("OKBtn") << "OKBtn" << QRect(104, 128, 131, 25);
    QTest::newRow("DriveComboBox1") << "DriveComboBox1" << QRect(180, 102, 145, 19);
    QTest::newRow("SpinEdit1") << "SpinEdit1" << QRect(112, 24, 41, 27);
    QTest::newRow("CheckBox1") << "CheckBox1" << QRect(24, 76, 297, 17);
    QTest::newRow("SpinEdit2") << "SpinEdit2" << QRect(284, 28, 41, 27);
    QTest::newRow("Bevel1") << "Bevel1" << QRect(4, 4, 341, 165);
    QTest::newRow("Label2") << "Label2" << QRect(12, 8, 139, 45);
    QTest::newRow("Label3") << "Label3" << QRect(168, 8, 168, 60);
    QTest::newRow("Label1") << "Label1" << QRect(16, 104, 153, 15);
}

void TdriveselTest::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    ScanSettings s = settings(3, 2, "E", false);
    DriveselChoice choice;
    Tdrivesel dialog(s, choice, machineDrives());
    dialog.show();
    auto* control = dialog.findChild<QWidget*>(name);
    QVERIFY(control);
    // Controls other than labels must sit exactly where they were designed.
    if (!qobject_cast<QLabel*>(control)) {
        QCOMPARE(control->geometry(), geometry);
        return;
    }
    // Labels fit their text, which the face installed may set wider or taller than designed:
    // never smaller, still where they were placed, the one-line label centred as before.
    auto* label = static_cast<QLabel*>(control);
    const QRect box = control->geometry();
    QVERIFY(box.contains(geometry));
    QCOMPARE(box.top(), geometry.top());
    // A pixel of difference is allowed because QRect::center works in whole numbers, so a label
    // widened by an odd amount cannot keep its centre exactly.
    QVERIFY(qAbs(box.center().x() - geometry.center().x()) <= 1);
    // A wrapping label keeps its top left corner and grows downwards, to the height its text needs
    // at the designed width. A one-line label grows sideways instead.
    if (label->wordWrap()) {
        QCOMPARE(box.left(), geometry.left());
        QCOMPARE(box.height(), std::max(geometry.height(), label->heightForWidth(geometry.width())));
    } else {
        QVERIFY(box.width() >= label->sizeHint().width());
    }
}

void TdriveselTest::looks()
{
    ScanSettings s = settings(3, 2, "E", false);
    DriveselChoice choice;
    Tdrivesel dialog(s, choice, machineDrives());
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(dialog.size(), QSize(350, 174));
    QCOMPARE(dialog.palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(dialog.OKBtn->text(), QString("APPLY"));
    QVERIFY(dialog.OKBtn->isDefault());
    // The run of spaces belongs to the text and is compared as it stands.
    QCOMPARE(dialog.Label2->text(), QString("CHOOSE SCAN TURNS ON EACH FILE            OR DIRECTORY"));
    QCOMPARE(
        dialog.Label3->text(), QString("CHOOSE TIME IN SECONDS TO WAIT IF CD IS          DIRTY OR LESS REFLECTIVE"));
    QCOMPARE(dialog.Label1->text(), QString("CHOOSE DRIVE TO SCAN"));
    QCOMPARE(dialog.CheckBox1->text(), QString("Mark 0 Length files as scaned bad files."));
    QCOMPARE(dialog.Label1->palette().color(QPalette::WindowText), QColor(0, 255, 255));
    QCOMPARE(dialog.SpinEdit1->palette().color(QPalette::Text), QColor(Qt::red));
    // A QSpinBox keeps its value inside its range, so with these limits a stored 12 shows as 9 and
    // a stored 0 as 1.
    QCOMPARE(dialog.SpinEdit2->minimum(), 1);
    QCOMPARE(dialog.SpinEdit2->maximum(), 9);

    // A label follows the letter in brackets and in upper case; a drive without one shows its
    // letter and colon alone.
    const QStringList expected { "C:", "D: [DATA DISC]", "E:", "F: [USB]" };
    QStringList entries;
    for (int i = 0; i < dialog.DriveComboBox1->count(); ++i)
        entries << dialog.DriveComboBox1->itemText(i);
    QCOMPARE(entries, expected);
}

void TdriveselTest::formActivate_data()
{
    QTest::addColumn<int>("turns");
    QTest::addColumn<int>("wait");
    // Bytes rather than text with an end mark, so that a drive of one NUL character and an empty
    // drive remain different inputs. Both must select nothing and give '\0'.
    QTest::addColumn<QByteArray>("drive");
    QTest::addColumn<bool>("mark");
    QTest::addColumn<int>("shownTurns");
    QTest::addColumn<int>("shownWait");
    QTest::addColumn<QString>("selected"); // the drive box's text; empty when nothing is selected
    QTest::addColumn<char>("value");

    QTest::newRow("defaults") << 3 << 2 << QByteArray(1, '\0') << false << 3 << 2 << "" << '\0';
    QTest::newRow("stored") << 5 << 7 << QByteArray("D") << true << 5 << 7 << "D: [DATA DISC]" << 'D';
    QTest::newRow("clamped 12 and 0") << 12 << 0 << QByteArray("E") << false << 9 << 1 << "E:" << 'E';
    QTest::newRow("negative") << -4 << 100 << QByteArray("E") << false << 1 << 9 << "E:" << 'E';
    QTest::newRow("lower case") << 3 << 2 << QByteArray("f") << false << 3 << 2 << "F: [USB]" << 'F';
    // Only the first character counts: "CD" selects C.
    QTest::newRow("two characters") << 3 << 2 << QByteArray("CD") << false << 3 << 2 << "C:" << 'C';
    QTest::newRow("empty drive") << 3 << 2 << QByteArray("") << false << 3 << 2 << "" << '\0';
    QTest::newRow("not a letter") << 3 << 2 << QByteArray("1") << false << 3 << 2 << "" << '\0';
    // A letter that no drive of the list has still gets an entry, so the stored choice stays
    // visible.
    QTest::newRow("not on this machine") << 3 << 2 << QByteArray("q") << false << 3 << 2 << "Q:" << 'Q';
}

void TdriveselTest::formActivate()
{
    QFETCH(int, turns);
    QFETCH(int, wait);
    QFETCH(QByteArray, drive);
    QFETCH(bool, mark);
    QFETCH(int, shownTurns);
    QFETCH(int, shownWait);
    QFETCH(QString, selected);
    QFETCH(char, value);

    ScanSettings s = settings(turns, wait, drive.toStdString(), mark);
    DriveselChoice choice;
    // Set beforehand so that the false expected below shows that FormActivate clears the flag.
    choice.Applied = true;
    Tdrivesel dialog(s, choice, machineDrives());
    dialog.FormActivate();

    QCOMPARE(choice.Applied, false);
    QCOMPARE(dialog.SpinEdit1->value(), shownTurns);
    QCOMPARE(dialog.SpinEdit2->value(), shownWait);
    QCOMPARE(dialog.CheckBox1->isChecked(), mark);
    QCOMPARE(dialog.DriveComboBox1->currentText(), selected);
    QCOMPARE(dialog.driveValue(), value);
    // The list fills indexes 0 to 3, so the added entry is expected at 4.
    if (value == 'Q')
        QCOMPARE(dialog.DriveComboBox1->itemText(4), QString("Q:")); // in letter order, after F:
}

void TdriveselTest::okBtnClickCopiesTheControls()
{
    ScanSettings s = settings(3, 2, std::string(1, '\0'), false);
    DriveselChoice choice;
    Tdrivesel dialog(s, choice, machineDrives());
    // Fills the controls from the settings, so it has to come before the changes below, which it
    // would otherwise overwrite.
    dialog.FormActivate();
    // Given in lower case, while the choice must come back as 'E'. The numbers and the check mark
    // also differ from the starting values, so a control that was not copied would show.
    dialog.setDriveValue('e');
    dialog.SpinEdit1->setValue(4);
    dialog.SpinEdit2->setValue(6);
    dialog.CheckBox1->setChecked(true);
    dialog.OKBtnClick();

    QVERIFY(choice.Applied);
    QCOMPARE(choice.Drive, 'E');
    QCOMPARE(choice.Turns, 4);
    QCOMPARE(choice.WaitSeconds, 6);
    QVERIFY(choice.MarkZeroLength);
}

void TdriveselTest::emptySpinTextCountsAsOne()
{
    ScanSettings s = settings(5, 7, "E", false);
    DriveselChoice choice;
    Tdrivesel dialog(s, choice, machineDrives());
    dialog.FormActivate();
    // The spin box's inner text field. Clearing it empties the text without setting a value, as a
    // user deleting the digits would.
    auto* edit = dialog.SpinEdit2->findChild<QLineEdit*>();
    QVERIFY(edit);
    edit->clear();
    dialog.OKBtnClick();
    QCOMPARE(choice.Turns, 5);
    // The empty field gives 1, not the 7 it showed before; the untouched turns keep their 5.
    QCOMPARE(choice.WaitSeconds, 1);
}

void TdriveselTest::applyClosesWithOkAndStartsWithTheFocus()
{
    ScanSettings s = settings(3, 2, "E", false);
    DriveselChoice choice;
    Tdrivesel dialog(s, choice, machineDrives());
    bool focused = false;
    whenDialogOpens([&](Tdrivesel& open) {
        // Read while the dialog is open, because the focus is to be checked before the key press
        // closes it.
        focused = open.focusWidget() == open.OKBtn;
        QTest::keyClick(open.OKBtn, Qt::Key_Return);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(focused);
    QVERIFY(choice.Applied);
    // The test never calls FormActivate itself, so the stored drive reaches the choice through the
    // dialog's own start.
    QCOMPARE(choice.Drive, 'E');
}

void TdriveselTest::settingsCommandAppliesAndStores()
{
    test::TempConfig config;
    ScanState state;
    test::FakeWindow window(state);
    JsonSettingsStore loadStore;
    // Loads the settings into state and window; it shares its name with the dialog's method but is
    // a separate function. Nothing is stored yet, so scanning starts disabled.
    FormActivate(state, window, loadStore);
    QVERIFY(!window.scanEnabled);

    DriveselChoice choice;
    whenDialogOpens([](Tdrivesel& dialog) {
        QCOMPARE(dialog.driveValue(), '\0');
        // Index 2 is drive E in machineDrives().
        dialog.DriveComboBox1->setCurrentIndex(2);
        dialog.SpinEdit1->setValue(4);
        dialog.SpinEdit2->setValue(6);
        dialog.CheckBox1->setChecked(true);
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    });
    JsonSettingsStore store;
    // Blocks until the queued action has clicked the button, and then applies and stores the
    // choice before returning.
    runSettingsDialog(nullptr, state, machineDrives(), window, store, choice);

    QCOMPARE(window.caption, std::string("CD-ROM drive = Drive E:"));
    QCOMPARE(state.ScanRoot, std::string("E:\\"));
    QCOMPARE(window.checkPanel, std::string("Checking : 4 times/6 sec."));
    QVERIFY(window.scanEnabled);
    const QJsonObject stored = QJsonDocument::fromJson(QByteArray::fromStdString(config.readSettings())).object();
    QCOMPARE(stored.value("min").toInt(), 4);
    QCOMPARE(stored.value("wait").toInt(), 6);
    QCOMPARE(stored.value("drive").toString(), QString("E"));
    QCOMPARE(stored.value("mark").toInt(), 1);
}

void TdriveselTest::settingsCommandClampsStoredValues()
{
    test::TempConfig config;
    config.writeSettings(R"({"min": 12, "wait": 0, "drive": "f", "mark": 0})");
    ScanState state;
    test::FakeWindow window(state);
    JsonSettingsStore loadStore;
    FormActivate(state, window, loadStore);

    DriveselChoice choice;
    // Clicks apply without touching a control. The file changes all the same, because what gets
    // stored is what the controls show: 12 becomes 9, 0 becomes 1 and "f" becomes "F".
    whenDialogOpens([](Tdrivesel& dialog) { QTest::mouseClick(dialog.OKBtn, Qt::LeftButton); });
    JsonSettingsStore store;
    runSettingsDialog(nullptr, state, machineDrives(), window, store, choice);

    const QJsonObject stored = QJsonDocument::fromJson(QByteArray::fromStdString(config.readSettings())).object();
    QCOMPARE(stored.value("min").toInt(), 9);
    QCOMPARE(stored.value("wait").toInt(), 1);
    QCOMPARE(stored.value("drive").toString(), QString("F"));
}

void TdriveselTest::closingWithoutApplyChangesNothing()
{
    test::TempConfig config;
    ScanState state;
    test::FakeWindow window(state);
    JsonSettingsStore loadStore;
    FormActivate(state, window, loadStore);
    // Set by hand so that the false below must come from the run: without a configured drive,
    // closing the dialog switches scanning off.
    window.scanEnabled = true;

    DriveselChoice choice;
    choice.Applied = true; // left over from an earlier run
    // Escape rejects a QDialog, so the button's handler does not run.
    whenDialogOpens([](Tdrivesel& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    JsonSettingsStore store;
    runSettingsDialog(nullptr, state, machineDrives(), window, store, choice);

    QVERIFY(!choice.Applied);
    QVERIFY(!window.scanEnabled);
    QCOMPARE(state.ScanSettings.Turns, 3);
    // Neither the load nor the cancelled dialog may create the settings folder.
    QVERIFY(!std::filesystem::exists(config.keyDirectory()));
}

void TdriveselTest::secondRunShowsWhatTheFailedStoreDidNotKeep()
{
    test::TempConfig config;
    // A plain file where the folder belongs makes the later write fail, while the load before it
    // still ends with the defaults. The stream is a temporary, so the file is closed at the end of
    // the statement.
    std::ofstream(config.keyDirectory()) << "in the way";
    ScanState state;
    test::FakeWindow window(state);
    JsonSettingsStore loadStore;
    FormActivate(state, window, loadStore);

    DriveselChoice choice;
    whenDialogOpens([](Tdrivesel& dialog) {
        dialog.setDriveValue('D');
        dialog.SpinEdit1->setValue(8);
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    });
    JsonSettingsStore store;
    QString error;
    try {
        runSettingsDialog(nullptr, state, machineDrives(), window, store, choice);
    } catch (const SettingsError& e) {
        // The message ends in a quote, so standardErrorText adds no full stop.
        error = QString::fromStdString(standardErrorText(e.what()));
    }
    QCOMPARE(error, QString("Failed to set data for 'min'"));
    QVERIFY(!window.scanEnabled);

    int shownTurns = 0;
    char shownDrive = 0;
    whenDialogOpens([&](Tdrivesel& dialog) {
        shownTurns = dialog.SpinEdit1->value();
        shownDrive = dialog.driveValue();
        // Closes without applying, so the second run does not attempt the write that is still
        // blocked.
        dialog.reject();
    });
    runSettingsDialog(nullptr, state, machineDrives(), window, store, choice);
    // Nothing reached the file, so 8 and D can only come from the scan state, which was updated
    // before the write failed.
    QCOMPARE(shownTurns, 8);
    QCOMPARE(shownDrive, 'D');
}

// Supplies main() and creates the QApplication that widgets need before the tests run. The include
// below it brings in the meta-object code, needed here because the Q_OBJECT class is defined in a
// source file.
QTEST_MAIN(TdriveselTest)
#include "TdriveselTest.moc"
