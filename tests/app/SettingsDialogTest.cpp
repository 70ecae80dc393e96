/*
 * Drives the settings dialog and checks what comes out of it: a SettingsChoice from the dialog
 * itself, or the scan state, the window's texts and the stored JSON from runSettingsDialog().
 * Tests of the dialog alone build it from settings, a choice and a drive list, and may call
 * fillFromSettings() and apply() directly. Tests with a modal run first queue an action through
 * whenDialogOpens(), because the run blocks until the dialog closes. Tests of the command start
 * with a TempConfig and loadSettings(), so that the state matches the store before the dialog
 * opens.
 */
#include "FakeWindow.h"
#include "support/Controls.h"
#include "support/TempConfig.h"

#include "app/SettingsDialog.h"
#include "settings/SettingsError.h"
#include "settings/SettingsLoad.h"
#include "settings/json/JsonSettingsStore.h"

#include "engine/DriveLetters.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

#include <fstream>
#include <functional>

using namespace orbitest;
using orbitest::test::control;

namespace {

// The order matters: a test picks E: by index 2, and another expects an entry added for Q to land
// at index 4. D and F have labels, C and E have none, and E has no path either.
std::vector<DriveBoxEntry> machineDrives()
{
    return { { 'C', "", DriveBoxIcon::Fixed, "/" }, { 'D', "Data disc", DriveBoxIcon::Optical, "/media/cdrom" },
        { 'E', "", DriveBoxIcon::Optical, "" }, { 'F', "usb", DriveBoxIcon::Removable, "/media/usb" } };
}

// Values go in unchecked, so a test can pass 12 turns or a wait of 0 and see the dialog bring them
// into range. The drive is a string rather than a letter, which allows an empty one, two
// characters or a single NUL.
ScanSettings settings(std::int32_t turns, std::int32_t wait, std::string drive, bool mark)
{
    ScanSettings s;
    s.turns = turns;
    s.waitSeconds = wait;
    s.drive = std::move(drive);
    s.markZeroLength = mark;
    return s;
}

// Runs action on the settings dialog once its modal run has started.
void whenDialogOpens(const std::function<void(SettingsDialog&)>& action)
{
    // A timer of 0 ms fires once an event loop runs, so this call has to come before the modal
    // run, whose loop then delivers it. The action is copied into the timer, while locals it
    // captures by reference live on because the caller waits in that run. The action must close
    // the dialog, or the run does not return.
    QTimer::singleShot(0, [action] {
        // Null when no modal widget is active or it is of another class. QVERIFY then leaves just
        // this lambda, not the test function that queued it.
        auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        action(*dialog);
    });
}

} // namespace

// Qt Test calls the private slots in the order of their declaration. A slot ending in _data fills
// a table for the slot of the same name, which then runs once per row, with QFETCH reading that
// row. There are no data members, so no test can lean on what an earlier one left here.
class SettingsDialogTest : public QObject {
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void looks();
    void labelsReadWhole_data();
    void labelsReadWhole();
    void formActivate_data();
    void formActivate();
    void okBtnClickCopiesTheControls();
    void emptySpinTextCountsAsOne();
    void applyClosesWithOkAndStartsWithTheFocus();
    void opensCentredOnTheScreenBeforeItIsShown();
    void settingsCommandAppliesAndStores();
    void settingsCommandClampsStoredValues();
    void closingWithoutApplyChangesNothing();
    void secondRunShowsWhatTheFailedStoreDidNotKeep();
    void accessKeysReachTheControls_data();
    void accessKeysReachTheControls();
};

void SettingsDialogTest::accessKeysReachTheControls_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("control");
    QTest::newRow("Alt+T: turns") << int(Qt::Key_T) << "turnsSpin";
    QTest::newRow("Alt+W: wait") << int(Qt::Key_W) << "waitSpin";
    QTest::newRow("Alt+D: drive") << int(Qt::Key_D) << "driveBox";
    QTest::newRow("Alt+M: mark") << int(Qt::Key_M) << "markZeroCheck";
}

// Each control of the dialog has an access key on a letter of its caption or label.
void SettingsDialogTest::accessKeysReachTheControls()
{
    QFETCH(int, key);
    QFETCH(QString, control);
    ScanSettings s = settings(3, 2, "E", false);
    SettingsChoice choice;
    SettingsDialog dialog(s, choice, machineDrives());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // The key goes to the window, not to a widget, so the dialog itself has to match Alt and the
    // letter to a caption. For a label the focus must land on the control it belongs to, as with
    // &TURNS and turnsSpin.
    QTest::keyClick(dialog.windowHandle(), static_cast<Qt::Key>(key), Qt::AltModifier);
    // Retried, as the focus may move after keyClick() returns. With no focus widget an empty name
    // is compared, which matches no row.
    QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), control);
}

// Rectangles are in the dialog's coordinates. The bevel spans 4 to 345 across a dialog 350 wide
// and 4 to 169 down its height of 174, and the other controls lie inside it: waitLabel, for one,
// ends at 168 + 168 = 336.
void SettingsDialogTest::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("applyButton") << "applyButton" << QRect(104, 128, 131, 25);
    QTest::newRow("driveBox") << "driveBox" << QRect(180, 102, 145, 19);
    QTest::newRow("turnsSpin") << "turnsSpin" << QRect(112, 24, 41, 27);
    QTest::newRow("markZeroCheck") << "markZeroCheck" << QRect(24, 76, 297, 17);
    QTest::newRow("waitSpin") << "waitSpin" << QRect(284, 28, 41, 27);
    QTest::newRow("bevel") << "bevel" << QRect(4, 4, 341, 165);
    QTest::newRow("turnsLabel") << "turnsLabel" << QRect(12, 8, 139, 45);
    QTest::newRow("waitLabel") << "waitLabel" << QRect(168, 8, 168, 60);
    QTest::newRow("driveLabel") << "driveLabel" << QRect(16, 104, 153, 15);
}

void SettingsDialogTest::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    ScanSettings s = settings(3, 2, "E", false);
    SettingsChoice choice;
    SettingsDialog dialog(s, choice, machineDrives());
    dialog.show();
    auto* control = dialog.findChild<QWidget*>(name);
    QVERIFY(control);
    // Other controls must match to the pixel; labels go on to the looser checks below.
    if (!qobject_cast<QLabel*>(control)) {
        QCOMPARE(control->geometry(), geometry);
        return;
    }
    // Labels fit their text, which the face installed may set wider or taller than designed:
    // never smaller, still where they were placed, the centred label centred as before.
    auto* label = static_cast<QLabel*>(control);
    // A centred label of 139 pixels at x = 12 may grow to 145 at x = 9: both have their centre at
    // 81, and the wider box still holds the designed one. One pixel of tolerance covers rounding,
    // as QRect::center() gives whole numbers.
    const QRect box = control->geometry();
    QVERIFY(box.contains(geometry));
    QCOMPARE(box.top(), geometry.top());
    if (label->alignment() & Qt::AlignHCenter)
        QVERIFY(qAbs(box.center().x() - geometry.center().x()) <= 1);
    else
        QCOMPARE(box.left(), geometry.left());
    QVERIFY(box.width() >= label->sizeHint().width());
    QVERIFY(box.height() >= label->sizeHint().height());
}

// The dialog is neither shown nor filled here, so size, colours, captions and drive entries have
// to be in place once the constructor is done.
void SettingsDialogTest::looks()
{
    ScanSettings s = settings(3, 2, "E", false);
    SettingsChoice choice;
    SettingsDialog dialog(s, choice, machineDrives());
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(dialog.size(), QSize(350, 174));
    QCOMPARE(dialog.palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(control<QPushButton>(&dialog, "applyButton")->text(), QString("&APPLY"));
    QVERIFY(control<QPushButton>(&dialog, "applyButton")->isDefault());
    // The long labels are broken into lines where a blank was.
    QCOMPARE(control<QLabel>(&dialog, "turnsLabel")->text().replace('\n', ' '),
        QString("CHOOSE SCAN &TURNS ON EACH FILE            OR DIRECTORY"));
    QCOMPARE(control<QLabel>(&dialog, "waitLabel")->text().replace('\n', ' '),
        QString("CHOOSE TIME IN SECONDS TO &WAIT IF CD IS          DIRTY OR LESS REFLECTIVE"));
    QCOMPARE(control<QLabel>(&dialog, "driveLabel")->text(), QString("CHOOSE &DRIVE TO SCAN"));
    QCOMPARE(
        control<QCheckBox>(&dialog, "markZeroCheck")->text(), QString("&Mark 0 Length files as scaned bad files."));
    QCOMPARE(control<QLabel>(&dialog, "driveLabel")->palette().color(QPalette::WindowText), QColor(0, 255, 255));
    QCOMPARE(control<QSpinBox>(&dialog, "turnsSpin")->palette().color(QPalette::Text), QColor(Qt::red));
    // formActivate() expects the same limits when it turns a wait of 0 into 1 and one of 100 into
    // 9.
    QCOMPARE(control<QSpinBox>(&dialog, "waitSpin")->minimum(), 1);
    QCOMPARE(control<QSpinBox>(&dialog, "waitSpin")->maximum(), 9);

    // A drive's label follows in brackets and in capitals, so "usb" reads "F: [USB]"; a drive
    // without one shows its letter and colon alone.
    const QStringList expected { "C:", "D: [DATA DISC]", "E:", "F: [USB]" };
    QStringList entries;
    for (int i = 0; i < control<QComboBox>(&dialog, "driveBox")->count(); ++i)
        entries << control<QComboBox>(&dialog, "driveBox")->itemText(i);
    QCOMPARE(entries, expected);
}

void SettingsDialogTest::labelsReadWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("turnsLabel") << "turnsLabel";
    QTest::newRow("waitLabel") << "waitLabel";
    QTest::newRow("driveLabel") << "driveLabel";
}

// Every line of a label, laid out as the label draws it, lies inside the label (which would cut
// it), inside the frame, and under none of the dialog's controls (which would hide its words).
void SettingsDialogTest::labelsReadWhole()
{
    QFETCH(QString, name);
    ScanSettings s = settings(3, 2, "E", false);
    SettingsChoice choice;
    SettingsDialog dialog(s, choice, machineDrives());
    dialog.show();
    const auto* label = dialog.findChild<QLabel*>(name);
    QVERIFY(label);

    // As the label draws it: its access key's '&' takes no room.
    QString text = label->text().remove(QLatin1Char('&'));
    // QTextLayout breaks a line at a line separator character, not at a newline, so the label's
    // own breaks would be lost without this.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, label->font());
    QTextOption option(label->alignment());
    // ManualWrap breaks the text at those separators alone, however long a line gets; a line that
    // is too wide then fails the check against the label's contents.
    option.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);
    // contentsRect() is relative to the label. Shifted by the label's position it is in the
    // dialog's coordinates, in which the bevel and the other controls are measured.
    const QRect contents = label->contentsRect().translated(label->pos());
    const int leading = QFontMetrics(label->font()).leading();
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(contents.width());
        line.setPosition(QPointF(0, y));
        y += line.height() + leading;
    }
    layout.endLayout();

    const auto* bevel = control<QFrame>(&dialog, "bevel");
    const QRect inner = bevel->contentsRect().translated(bevel->pos());
    QStringList words;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const QString shown = text.mid(line.textStart(), line.textLength()).trimmed();
        if (shown.isEmpty())
            continue;
        words << shown.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QRectF lineBox = line.naturalTextRect().translated(contents.topLeft());
        QVERIFY2(QRectF(contents).contains(lineBox), qPrintable("cut off by the label: " + shown));
        QVERIFY2(QRectF(inner).contains(lineBox), qPrintable("outside the frame: " + shown));
        // Direct children have their geometry in the dialog's coordinates; a spin box's inner line
        // edit would be measured from the spin box instead. The bevel is left out because it
        // surrounds the labels, and labels are left out so that this one is not compared with
        // itself.
        for (const QWidget* other : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other == bevel || qobject_cast<const QLabel*>(other))
                continue;
            QVERIFY2(!QRectF(other->geometry()).intersects(lineBox),
                qPrintable(QStringLiteral("%1 under %2").arg(shown, other->objectName())));
        }
    }
    // Every word, in order.
    QCOMPARE(words,
        label->text().remove(QLatin1Char('&')).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts));
}

// Turns and wait are held to 1..9: 12 gives 9, -4 gives 1. The drive counts by its first
// character, in capitals, so "f" selects F: and "CD" selects C:. An empty string, a NUL or "1"
// selects nothing and returns '\0'.
void SettingsDialogTest::formActivate_data()
{
    QTest::addColumn<int>("turns");
    QTest::addColumn<int>("wait");
    QTest::addColumn<QByteArray>("drive");
    QTest::addColumn<bool>("mark");
    QTest::addColumn<int>("shownTurns");
    QTest::addColumn<int>("shownWait");
    QTest::addColumn<QString>("selected"); // the drive box's text; empty when nothing is selected
    QTest::addColumn<char>("value");

    // QByteArray(1, '\0') holds one NUL byte and is not empty; the row "empty drive" covers the
    // other case.
    QTest::newRow("defaults") << 3 << 2 << QByteArray(1, '\0') << false << 3 << 2 << "" << '\0';
    QTest::newRow("stored") << 5 << 7 << QByteArray("D") << true << 5 << 7 << "D: [DATA DISC]" << 'D';
    QTest::newRow("clamped 12 and 0") << 12 << 0 << QByteArray("E") << false << 9 << 1 << "E:" << 'E';
    QTest::newRow("negative") << -4 << 100 << QByteArray("E") << false << 1 << 9 << "E:" << 'E';
    QTest::newRow("lower case") << 3 << 2 << QByteArray("f") << false << 3 << 2 << "F: [USB]" << 'F';
    QTest::newRow("two characters") << 3 << 2 << QByteArray("CD") << false << 3 << 2 << "C:" << 'C';
    QTest::newRow("empty drive") << 3 << 2 << QByteArray("") << false << 3 << 2 << "" << '\0';
    QTest::newRow("not a letter") << 3 << 2 << QByteArray("1") << false << 3 << 2 << "" << '\0';
    // A letter that machineDrives() lacks gets an entry of its own, so a stored drive that is
    // absent is kept rather than replaced.
    QTest::newRow("not on this machine") << 3 << 2 << QByteArray("q") << false << 3 << 2 << "Q:" << 'Q';
}

void SettingsDialogTest::formActivate()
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
    SettingsChoice choice;
    // Set beforehand, so that the first comparison below proves the flag is reset.
    choice.applied = true;
    SettingsDialog dialog(s, choice, machineDrives());
    dialog.fillFromSettings();

    QCOMPARE(choice.applied, false);
    QCOMPARE(control<QSpinBox>(&dialog, "turnsSpin")->value(), shownTurns);
    QCOMPARE(control<QSpinBox>(&dialog, "waitSpin")->value(), shownWait);
    QCOMPARE(control<QCheckBox>(&dialog, "markZeroCheck")->isChecked(), mark);
    QCOMPARE(control<QComboBox>(&dialog, "driveBox")->currentText(), selected);
    QCOMPARE(dialog.driveValue(), value);
    if (value == 'Q')
        QCOMPARE(control<QComboBox>(&dialog, "driveBox")->itemText(4), QString("Q:")); // in letter order, after F:
}

// The filled values differ from the later input in all four places, so each result must come from
// a control: turns 3 becomes 4, wait 2 becomes 6, no drive becomes E and the mark goes on. The
// drive is set as 'e' and comes out as 'E'.
void SettingsDialogTest::okBtnClickCopiesTheControls()
{
    ScanSettings s = settings(3, 2, std::string(1, '\0'), false);
    SettingsChoice choice;
    SettingsDialog dialog(s, choice, machineDrives());
    dialog.fillFromSettings();
    dialog.setDriveValue('e');
    control<QSpinBox>(&dialog, "turnsSpin")->setValue(4);
    control<QSpinBox>(&dialog, "waitSpin")->setValue(6);
    control<QCheckBox>(&dialog, "markZeroCheck")->setChecked(true);
    dialog.apply();

    QVERIFY(choice.applied);
    QCOMPARE(choice.drive, 'E');
    QCOMPARE(choice.turns, 4);
    QCOMPARE(choice.waitSeconds, 6);
    QVERIFY(choice.markZeroLength);
}

void SettingsDialogTest::emptySpinTextCountsAsOne()
{
    ScanSettings s = settings(5, 7, "E", false);
    SettingsChoice choice;
    SettingsDialog dialog(s, choice, machineDrives());
    dialog.fillFromSettings();
    // setValue() cannot produce an empty text, so the spin box's inner line edit is cleared
    // directly. The wait of 7 filled in before must not come back: the result is 1, while turns
    // keep their 5.
    auto* edit = control<QSpinBox>(&dialog, "waitSpin")->findChild<QLineEdit*>();
    QVERIFY(edit);
    edit->clear();
    dialog.apply();
    QCOMPARE(choice.turns, 5);
    QCOMPARE(choice.waitSeconds, 1);
}

void SettingsDialogTest::applyClosesWithOkAndStartsWithTheFocus()
{
    ScanSettings s = settings(3, 2, "E", false);
    SettingsChoice choice;
    SettingsDialog dialog(s, choice, machineDrives());
    bool focused = false;
    // The focus is recorded before the key press, because Return closes the dialog. It is checked
    // after exec(), where a failure ends the test and not just the lambda.
    whenDialogOpens([&](SettingsDialog& open) {
        focused = open.focusWidget() == control<QPushButton>(&open, "applyButton");
        QTest::keyClick(control<QPushButton>(&open, "applyButton"), Qt::Key_Return);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(focused);
    QVERIFY(choice.applied);
    QCOMPARE(choice.drive, 'E');
}

void SettingsDialogTest::opensCentredOnTheScreenBeforeItIsShown()
{
    // A window in the screen's top-left corner owns the dialog; the dialog still opens in the
    // middle of the screen, and is there already when it is shown: a frameless window moved once
    // the window manager has it can open its drive list at the old place.
    QWidget owner;
    owner.setGeometry(0, 0, 200, 100);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    ScanSettings s = settings(3, 2, "E", false);
    SettingsChoice choice;
    auto* dialog = new SettingsDialog(s, choice, machineDrives(), &owner);
    // An event filter sees an event before the widget's own handler does, so a dialog that moved
    // itself while handling its show event would be caught at its old place. Returning false lets
    // the event go on to the dialog.
    struct ShownAt : QObject {
        QRect at;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show)
                at = static_cast<QWidget*>(watched)->geometry();
            return false;
        }
    } shown;
    dialog->installEventFilter(&shown);
    whenDialogOpens([](SettingsDialog& open) { open.reject(); });
    dialog->exec();
    const QRect screen = owner.screen()->availableGeometry();
    QCOMPARE(shown.at.size(), QSize(350, 174));
    QVERIFY(qAbs(shown.at.center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(shown.at.center().y() - screen.center().y()) <= 1);
    // Deleted while the owner and the filter still exist. If a check above ends the test early,
    // the owner deletes the dialog with its other children.
    delete dialog;
}

// Runs the whole command with nothing stored at first. Apply has to reach three places: the
// window's caption and check panel, the state with its scanRoot of E:\, and the JSON file, where
// the turns are kept under "min" and the mark as 1.
void SettingsDialogTest::settingsCommandAppliesAndStores()
{
    test::TempConfig config;
    ScanState state;
    test::FakeWindow window(state);
    JsonSettingsStore loadStore;
    loadSettings(state, window, loadStore);
    QVERIFY(!driveConfigured(state.settings.drive, state.scanRoot));

    SettingsChoice choice;
    whenDialogOpens([](SettingsDialog& dialog) {
        QCOMPARE(dialog.driveValue(), '\0');
        // Index 2 is E: in the order of machineDrives().
        control<QComboBox>(&dialog, "driveBox")->setCurrentIndex(2);
        control<QSpinBox>(&dialog, "turnsSpin")->setValue(4);
        control<QSpinBox>(&dialog, "waitSpin")->setValue(6);
        control<QCheckBox>(&dialog, "markZeroCheck")->setChecked(true);
        QTest::mouseClick(control<QPushButton>(&dialog, "applyButton"), Qt::LeftButton);
    });
    JsonSettingsStore store;
    runSettingsDialog(nullptr, state, machineDrives(), window, store, choice);

    QCOMPARE(window.caption, std::string("CD-ROM drive = Drive E:"));
    QCOMPARE(state.scanRoot, std::string("E:\\"));
    QCOMPARE(window.checkPanel, std::string("Checking : 4 times/6 sec."));
    QVERIFY(driveConfigured(state.settings.drive, state.scanRoot));
    const QJsonObject stored = QJsonDocument::fromJson(QByteArray::fromStdString(config.readSettings())).object();
    QCOMPARE(stored.value("min").toInt(), 4);
    QCOMPARE(stored.value("wait").toInt(), 6);
    QCOMPARE(stored.value("drive").toString(), QString("E"));
    QCOMPARE(stored.value("mark").toInt(), 1);
}

// Apply is pressed with no control touched. The file's 12 and 0 are out of range, so the dialog
// shows 9 and 1, and these go back to the store, with the drive "f" as "F".
void SettingsDialogTest::settingsCommandClampsStoredValues()
{
    test::TempConfig config;
    config.writeSettings(R"({"min": 12, "wait": 0, "drive": "f", "mark": 0})");
    ScanState state;
    test::FakeWindow window(state);
    JsonSettingsStore loadStore;
    loadSettings(state, window, loadStore);

    SettingsChoice choice;
    whenDialogOpens([](SettingsDialog& dialog) {
        QTest::mouseClick(control<QPushButton>(&dialog, "applyButton"), Qt::LeftButton);
    });
    JsonSettingsStore store;
    runSettingsDialog(nullptr, state, machineDrives(), window, store, choice);

    const QJsonObject stored = QJsonDocument::fromJson(QByteArray::fromStdString(config.readSettings())).object();
    QCOMPARE(stored.value("min").toInt(), 9);
    QCOMPARE(stored.value("wait").toInt(), 1);
    QCOMPARE(stored.value("drive").toString(), QString("F"));
}

// Escape rejects the dialog. The run must clear the leftover flag, or the caller would take the
// earlier choice for a new one. That the key directory does not exist shows that neither the load
// nor the rejected dialog stored a thing.
void SettingsDialogTest::closingWithoutApplyChangesNothing()
{
    test::TempConfig config;
    ScanState state;
    test::FakeWindow window(state);
    JsonSettingsStore loadStore;
    loadSettings(state, window, loadStore);

    SettingsChoice choice;
    choice.applied = true; // left over from an earlier run
    whenDialogOpens([](SettingsDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    JsonSettingsStore store;
    runSettingsDialog(nullptr, state, machineDrives(), window, store, choice);

    QVERIFY(!choice.applied);
    QVERIFY(!driveConfigured(state.settings.drive, state.scanRoot));
    QCOMPARE(state.settings.turns, 3);
    QVERIFY(!std::filesystem::exists(config.keyDirectory()));
}

void SettingsDialogTest::secondRunShowsWhatTheFailedStoreDidNotKeep()
{
    test::TempConfig config;
    // A plain file where the settings directory belongs makes the store fail. The stream is a
    // temporary, so the file is written and closed before loadSettings() runs.
    std::ofstream(config.keyDirectory()) << "in the way";
    ScanState state;
    test::FakeWindow window(state);
    JsonSettingsStore loadStore;
    loadSettings(state, window, loadStore);

    SettingsChoice choice;
    whenDialogOpens([](SettingsDialog& dialog) {
        dialog.setDriveValue('D');
        control<QSpinBox>(&dialog, "turnsSpin")->setValue(8);
        QTest::mouseClick(control<QPushButton>(&dialog, "applyButton"), Qt::LeftButton);
    });
    JsonSettingsStore store;
    // Stays empty when nothing is thrown, so the comparison below also proves that the command
    // throws.
    QString error;
    try {
        runSettingsDialog(nullptr, state, machineDrives(), window, store, choice);
    } catch (const SettingsError& e) {
        error = QString::fromStdString(standardErrorText(e.what()));
    }
    QCOMPARE(error, QString("Failed to set data for 'min'"));
    // The choice holds in memory (a command can start); it was only not kept.
    QVERIFY(driveConfigured(state.settings.drive, state.scanRoot));

    // Both start values differ from the expected 8 and D, so the test fails if the lambda does not
    // run.
    int shownTurns = 0;
    char shownDrive = 0;
    whenDialogOpens([&](SettingsDialog& dialog) {
        shownTurns = control<QSpinBox>(&dialog, "turnsSpin")->value();
        shownDrive = dialog.driveValue();
        dialog.reject();
    });
    // Nothing was kept on disk, so the 8 and the D can come from memory alone. No try block is
    // needed, as a rejected dialog stores nothing.
    runSettingsDialog(nullptr, state, machineDrives(), window, store, choice);
    QCOMPARE(shownTurns, 8);
    QCOMPARE(shownDrive, 'D');
}

// Creates the QApplication that widgets need before the tests run. The class is declared in a
// source file, so the moc output has to be included below for Q_OBJECT to link.
QTEST_MAIN(SettingsDialogTest)
#include "SettingsDialogTest.moc"
