#include "SettingsDialog.h"

#include "DriveBox.h"
#include "WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>

#include <algorithm>

namespace orbitest {

namespace {

const QColor Aqua(0, 255, 255);

// The runs of blanks push the last words of the two long labels onto a line of their own.
const char TurnsLabelText[] = "CHOOSE SCAN TURNS ON EACH FILE            OR DIRECTORY";
const char WaitLabelText[] = "CHOOSE TIME IN SECONDS TO WAIT IF CD IS          DIRTY OR LESS REFLECTIVE";
const char DriveLabelText[] = "CHOOSE DRIVE TO SCAN";
const char MarkZeroText[] = "Mark 0 Length files as scaned bad files.";

QFont labelFont()
{
    QFont font(QStringLiteral("Times New Roman"));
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
        box.adjust(-(width - box.width()) / 2, 0, 0, 0);
        box.setWidth(width);
    }
    label->setGeometry(box);
}

QSpinBox* makeSpinBox(QWidget* parent, QRect geometry)
{
    auto* spin = new QSpinBox(parent);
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
    const int value = spin->cleanText().trimmed().toInt(&ok);
    return ok ? std::clamp(value, spin->minimum(), spin->maximum()) : 1;
}

} // namespace

SettingsDialog::SettingsDialog(
    const ScanSettings& settings, SettingsChoice& choice, const std::vector<DriveBoxEntry>& drives, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_settings(settings)
    , m_choice(choice)
{
    setObjectName(QStringLiteral("settingsDialog"));
    setFixedSize(350, 174);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);

    buildControls(drives);

    connect(applyButton, &QPushButton::clicked, this, [this] {
        apply();
        accept();
    });
}

void SettingsDialog::buildControls(const std::vector<DriveBoxEntry>& drives)
{
    // The frame first, so that it lies beneath everything else.
    bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("bevel"));
    bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bevel->setGeometry(4, 4, 341, 165);

    applyButton = new QPushButton(QStringLiteral("APPLY"), this);
    applyButton->setObjectName(QStringLiteral("applyButton"));
    QFont buttonFont(QStringLiteral("MS Sans Serif"));
    buttonFont.setPointSize(8);
    buttonFont.setBold(true);
    applyButton->setFont(buttonFont);
    applyButton->setDefault(true);
    applyButton->setGeometry(104, 128, 131, 25);

    driveBox = new DriveBox(drives, this);
    driveBox->setObjectName(QStringLiteral("driveBox"));
    QFont driveFont(QStringLiteral("Times New Roman"));
    driveFont.setBold(true);
    driveBox->setFont(driveFont);
    driveBox->setGeometry(180, 102, 145, 19);

    turnsSpin = makeSpinBox(this, QRect(112, 24, 41, 27));
    turnsSpin->setObjectName(QStringLiteral("turnsSpin"));

    markZeroCheck = new QCheckBox(QString::fromLatin1(MarkZeroText), this);
    markZeroCheck->setObjectName(QStringLiteral("markZeroCheck"));
    // The program's default face, MS Sans Serif, is substituted by a much wider one on Linux,
    // which would cut the caption; an Arial-metric face keeps it inside its box.
    QFont checkFont(QStringLiteral("Arial"));
    checkFont.setPixelSize(13);
    checkFont.setBold(true);
    markZeroCheck->setFont(checkFont);
    paintAqua(markZeroCheck);
    markZeroCheck->setGeometry(24, 76, 297, 17);

    waitSpin = makeSpinBox(this, QRect(284, 28, 41, 27));
    waitSpin->setObjectName(QStringLiteral("waitSpin"));

    turnsLabel = makeLabel(this, TurnsLabelText, QRect(12, 8, 139, 45));
    turnsLabel->setObjectName(QStringLiteral("turnsLabel"));
    turnsLabel->setWordWrap(true);
    fitToText(turnsLabel);
    waitLabel = makeLabel(this, WaitLabelText, QRect(168, 8, 168, 60));
    waitLabel->setObjectName(QStringLiteral("waitLabel"));
    waitLabel->setWordWrap(true);
    fitToText(waitLabel);
    driveLabel = makeLabel(this, DriveLabelText, QRect(16, 104, 153, 15));
    driveLabel->setObjectName(QStringLiteral("driveLabel"));
    driveLabel->setAlignment(Qt::AlignCenter);
    fitToText(driveLabel);

    // Labels are painted on the form itself, beneath every control, so where a long line runs
    // under a spin box the spin box stays whole.
    for (QLabel* label : { driveLabel, waitLabel, turnsLabel })
        label->lower();
    bevel->lower();

    setTabOrder(applyButton, driveBox);
    setTabOrder(driveBox, turnsSpin);
    setTabOrder(turnsSpin, markZeroCheck);
    setTabOrder(markZeroCheck, waitSpin);
    applyButton->setFocus();
}

void SettingsDialog::fillFromSettings()
{
    m_choice.applied = false;
    turnsSpin->setValue(m_settings.turns);
    setDriveValue(m_settings.drive.empty() ? '\0' : m_settings.drive.front());
    markZeroCheck->setChecked(m_settings.markZeroLength);
    waitSpin->setValue(m_settings.waitSeconds);
}

void SettingsDialog::apply()
{
    m_choice.drive = driveValue();
    m_choice.turns = spinNumber(turnsSpin);
    m_choice.waitSeconds = spinNumber(waitSpin);
    m_choice.markZeroLength = markZeroCheck->isChecked();
    m_choice.applied = true;
}

char SettingsDialog::driveValue() const
{
    return driveBox->drive();
}

void SettingsDialog::setDriveValue(char c)
{
    driveBox->chooseAddingMissing(c);
}

void SettingsDialog::setVisible(bool visible)
{
    // Centred on the screen before the window manager has it; see placeCentred.
    if (visible && !isVisible())
        placeCentred(this, nullptr);
    QDialog::setVisible(visible);
}

void SettingsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    fillFromSettings();
    applyButton->setFocus();
}

void runSettingsDialog(QWidget* parent, ScanState& state, const std::vector<DriveBoxEntry>& drives,
    SettingsWindow& window, SettingsStore& store, SettingsChoice& choice)
{
    // A QPointer, because the parent may go away during the nested event loop and take the
    // dialog with it.
    QPointer<SettingsDialog> dialog = new SettingsDialog(state.settings, choice, drives, parent);
    dialog->exec();
    delete dialog.data();
    applySettingsChoice(choice, state, window, store);
}

} // namespace orbitest
