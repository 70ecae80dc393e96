/*
 * Shows the settings in a frameless form and hands back what the user picks. The constructor
 * builds the controls and fills the drive box; when the program shows the form, showEvent centres
 * it and FormActivate clears Applied and loads the fields from the settings. A click on APPLY
 * copies the fields into the caller's choice, then accepts. Closed in another way, the form leaves
 * Applied false and the rest of the choice as it was.
 */
#include "Tdrivesel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>

#include <algorithm>

namespace orbitest {

namespace {

const QColor Aqua(0, 255, 255);

// The runs of blanks push the last words of the two long labels onto a line of their own.
const char Label2Text[] = "CHOOSE SCAN TURNS ON EACH FILE            OR DIRECTORY";
const char Label3Text[] = "CHOOSE TIME IN SECONDS TO WAIT IF CD IS          DIRTY OR LESS REFLECTIVE";
const char Label1Text[] = "CHOOSE DRIVE TO SCAN";
const char CheckBox1Text[] = "Mark 0 Length files as scaned bad files.";

QFont labelFont()
{
    QFont font(QStringLiteral("Times New Roman"));
    // Sized in pixels, like the form's fixed geometry, so that the screen's font DPI does not make
    // the text outgrow its box.
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

// Seven-segment faces where one is installed; a bold monospace face otherwise keeps the digits
// the same width.
QFont lcdFont()
{
    QFont font;
    font.setFamilies({ QStringLiteral("DSEG7 Classic"), QStringLiteral("Digital-7"), QStringLiteral("Liberation Mono"),
        QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace") });
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(15);
    font.setBold(true);
    return font;
}

void paintAqua(QWidget* widget)
{
    QPalette palette = widget->palette();
    // Both text roles are set, since which one a widget draws with depends on its kind.
    palette.setColor(QPalette::WindowText, Aqua);
    palette.setColor(QPalette::Text, Aqua);
    widget->setPalette(palette);
}

QLabel* makeLabel(QWidget* parent, const char* text, QRect geometry)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(labelFont());
    label->setAutoFillBackground(false);
    paintAqua(label);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(geometry);
    return label;
}

// Labels size themselves to their text, as the designer laid them out: a word-wrapped label
// grows downwards to show every line, a one-line label widens around its centre. They never
// shrink below the designed box.
void fitToText(QLabel* label)
{
    QRect box = label->geometry();
    if (label->wordWrap()) {
        box.setHeight(std::max(box.height(), label->heightForWidth(box.width())));
    } else {
        const int width = std::max(box.width(), label->sizeHint().width());
        // Half the growth goes to the left, and an odd pixel to the right: a box at x 16, 153
        // wide, whose text needs 160 moves to x 13 and becomes 160 wide.
        box.adjust(-(width - box.width()) / 2, 0, 0, 0);
        box.setWidth(width);
    }
    label->setGeometry(box);
}

QSpinBox* makeSpinBox(QWidget* parent, QRect geometry)
{
    auto* spin = new QSpinBox(parent);
    // The range also limits what FormActivate loads, since stored numbers are not range-checked: 0
    // shows as 1 and 12 as 9.
    spin->setRange(1, 9);
    spin->setSingleStep(1);
    // An emptied box settles on the nearest allowed number, 1, rather than on its old value.
    spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    spin->setFont(lcdFont());
    QPalette palette = spin->palette();
    palette.setColor(QPalette::Text, Qt::red);
    palette.setColor(QPalette::Base, Qt::black);
    spin->setPalette(palette);
    spin->setGeometry(geometry);
    return spin;
}

// The number in a spin box's text; 1 when the text is not a number.
std::int32_t spinNumber(const QSpinBox* spin)
{
    bool ok = false;
    // The text is read because value() can still hold the last valid number while the box stands
    // empty; an emptied box must give 1.
    const int value = spin->cleanText().trimmed().toInt(&ok);
    return ok ? std::clamp(value, spin->minimum(), spin->maximum()) : 1;
}

// Converts ASCII letters without regard to the locale and turns everything else into NUL, which
// stands for no drive.
char upperLetter(char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 'a' + 'A');
    return (c >= 'A' && c <= 'Z') ? c : '\0';
}

} // namespace

QStyle::StandardPixmap driveIcon(DriveBoxIcon icon)
{
    switch (icon) {
    case DriveBoxIcon::Optical:
        return QStyle::SP_DriveCDIcon;
    case DriveBoxIcon::Removable:
        return QStyle::SP_DriveFDIcon;
    case DriveBoxIcon::Network:
        return QStyle::SP_DriveNetIcon;
    case DriveBoxIcon::Fixed:
        break;
    }
    return QStyle::SP_DriveHDIcon;
}

// setDriveValue finds an entry by the letter and colon at the start of this text, so that start
// must stay. Letter 'd' with label "backup" gives "D: [BACKUP]".
QString driveBoxText(const DriveBoxEntry& drive)
{
    QString text = QString(QChar::fromLatin1(drive.letter)) + QLatin1Char(':');
    if (!drive.label.empty())
        text += QStringLiteral(" [") + QString::fromStdString(drive.label) + QLatin1Char(']');
    return text.toUpper();
}

Tdrivesel::Tdrivesel(
    const ScanSettings& settings, DriveselChoice& choice, const std::vector<DriveBoxEntry>& drives, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_settings(settings)
    , m_choice(choice)
{
    setObjectName(QStringLiteral("drivesel"));
    setFixedSize(350, 174);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);

    buildControls();
    for (const DriveBoxEntry& drive : drives)
        addDrive(drive, DriveComboBox1->count());
    // QComboBox selects the first item added to an empty box by itself; this returns it to no
    // selection.
    DriveComboBox1->setCurrentIndex(-1);

    // The choice must be filled before accept() ends the modal run, because the caller reads it
    // once exec() returns.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        OKBtnClick();
        accept();
    });
}

void Tdrivesel::buildControls()
{
    // The frame first, so that it lies beneath everything else.
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Bevel1->setGeometry(4, 4, 341, 165);

    OKBtn = new QPushButton(QStringLiteral("APPLY"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    QFont buttonFont(QStringLiteral("MS Sans Serif"));
    buttonFont.setPointSize(8);
    buttonFont.setBold(true);
    OKBtn->setFont(buttonFont);
    OKBtn->setDefault(true);
    OKBtn->setGeometry(104, 128, 131, 25);

    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    QFont driveFont(QStringLiteral("Times New Roman"));
    driveFont.setBold(true);
    DriveComboBox1->setFont(driveFont);
    DriveComboBox1->setGeometry(180, 102, 145, 19);

    SpinEdit1 = makeSpinBox(this, QRect(112, 24, 41, 27));
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));

    CheckBox1 = new QCheckBox(QString::fromLatin1(CheckBox1Text), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // The program's default face, MS Sans Serif, is substituted by a much wider one on Linux,
    // which would cut the caption; an Arial-metric face keeps it inside its box.
    QFont checkFont(QStringLiteral("Arial"));
    checkFont.setPixelSize(13);
    checkFont.setBold(true);
    CheckBox1->setFont(checkFont);
    paintAqua(CheckBox1);
    CheckBox1->setGeometry(24, 76, 297, 17);

    SpinEdit2 = makeSpinBox(this, QRect(284, 28, 41, 27));
    SpinEdit2->setObjectName(QStringLiteral("SpinEdit2"));

    Label2 = makeLabel(this, Label2Text, QRect(12, 8, 139, 45));
    Label2->setObjectName(QStringLiteral("Label2"));
    // Must come before fitToText, which decides from the wrapping whether the label grows in
    // height or in width.
    Label2->setWordWrap(true);
    fitToText(Label2);
    Label3 = makeLabel(this, Label3Text, QRect(168, 8, 168, 60));
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    fitToText(Label3);
    Label1 = makeLabel(this, Label1Text, QRect(16, 104, 153, 15));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    fitToText(Label1);

    // Labels are painted on the form itself, beneath every control, so where a long line runs
    // under a spin box the spin box stays whole.
    for (QLabel* label : { Label1, Label3, Label2 })
        label->lower();
    // Lowered after the labels, because each lower() goes to the very bottom; in the other order
    // the frame would lie above them.
    Bevel1->lower();

    setTabOrder(OKBtn, DriveComboBox1);
    setTabOrder(DriveComboBox1, SpinEdit1);
    setTabOrder(SpinEdit1, CheckBox1);
    setTabOrder(CheckBox1, SpinEdit2);
    OKBtn->setFocus();
}

void Tdrivesel::addDrive(const DriveBoxEntry& drive, int index)
{
    // The letter is kept as the item's data, so driveValue need not parse the text. A character
    // outside A to Z is kept as 0 and reads back as no drive.
    DriveComboBox1->insertItem(index, style()->standardIcon(driveIcon(drive.icon)), driveBoxText(drive),
        QVariant(static_cast<int>(upperLetter(drive.letter))));
}

void Tdrivesel::FormActivate()
{
    // The choice outlives the dialog, so an APPLY from an earlier run would count again if this
    // run were closed without one.
    m_choice.Applied = false;
    SpinEdit1->setValue(m_settings.Turns);
    // Only the first character counts, though a loaded drive may hold two. The empty case is
    // caught first, as front() is undefined there.
    setDriveValue(m_settings.Drive.empty() ? '\0' : m_settings.Drive.front());
    CheckBox1->setChecked(m_settings.MarkZeroLength);
    SpinEdit2->setValue(m_settings.WaitSeconds);
}

void Tdrivesel::OKBtnClick()
{
    // NUL when no drive is selected; applySettingsChoice then keeps the drive configured before.
    m_choice.Drive = driveValue();
    m_choice.Turns = spinNumber(SpinEdit1);
    m_choice.WaitSeconds = spinNumber(SpinEdit2);
    m_choice.MarkZeroLength = CheckBox1->isChecked();
    m_choice.Applied = true;
}

char Tdrivesel::driveValue() const
{
    const int index = DriveComboBox1->currentIndex();
    return index < 0 ? '\0' : static_cast<char>(DriveComboBox1->itemData(index).toInt());
}

// Selects the entry for the letter, adding one if the list has none, so that a configured drive
// which is absent at the moment still shows and is kept by APPLY.
void Tdrivesel::setDriveValue(char c)
{
    const char letter = upperLetter(c);
    if (letter == '\0') {
        DriveComboBox1->setCurrentIndex(-1);
        return;
    }
    const QString prefix = QString(QChar::fromLatin1(letter)) + QLatin1Char(':');
    int insertAt = DriveComboBox1->count();
    for (int i = 0; i < DriveComboBox1->count(); ++i) {
        if (DriveComboBox1->itemText(i).startsWith(prefix)) {
            DriveComboBox1->setCurrentIndex(i);
            return;
        }
        // Notes the first entry with a higher letter; insertAt equal to count() means none has
        // been found yet. With C, E and F listed and D wanted, it becomes 1, so D goes in before
        // E. This relies on the list being in letter order.
        if (insertAt == DriveComboBox1->count() && DriveComboBox1->itemData(i).toInt() > letter)
            insertAt = i;
    }
    DriveBoxEntry missing;
    missing.letter = letter;
    addDrive(missing, insertAt);
    DriveComboBox1->setCurrentIndex(insertAt);
}

void Tdrivesel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored.
    // Loading the fields again then would discard what the user has entered.
    if (event->spontaneous())
        return;
    // Without a frame, rect() covers the whole window, so this difference is the top left corner
    // that brings both centres together.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    FormActivate();
    OKBtn->setFocus();
}

} // namespace orbitest
