#include "SettingsDialog.h"

#include "DriveBox.h"
#include "WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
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

QFont labelFont(int pixels)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

// The labels' designed height in pixels, and the smallest they may take where a substitute face
// sets the designed size too wide for the boxes.
constexpr int LabelPixels = 13;
constexpr int SmallestLabelPixels = 10;
// The room kept between a label's text and the spin box beside it.
constexpr int SpinGap = 4;

// A text broken into lines.
struct WrappedText {
    QString text; // the lines, '\n' between them
    int lines = 0;
    bool fits = false; // every line fits its width and all of them the box's height
};

// Word-wraps text into box, beside a control that stands inside the box's right part: a line
// that would run beside the control ends before it, the lines above and below it take the whole
// width. The blanks between two words count, so a run of blanks pushes the next word onto a line
// of its own. A line break takes the place of one blank; the blanks before it stay at the end of
// the line, where they show nothing, so the text with its breaks made blanks again is the
// original.
WrappedText wrapBeside(const QString& text, const QFont& font, const QRect& box, const QRect& beside)
{
    const QFontMetrics metrics(font);
    const auto widthOfLine = [&](int line) {
        const QRect row(box.left(), box.top() + line * metrics.lineSpacing(), box.width(), metrics.height());
        return row.intersects(beside) ? beside.left() - SpinGap - box.left() : box.width();
    };
    WrappedText wrapped;
    wrapped.fits = true;
    QString line;
    static const QRegularExpression word(QStringLiteral("( *)([^ ]+)"));
    for (auto match = word.globalMatch(text); match.hasNext();) {
        const auto next = match.next();
        const QString blanks = next.captured(1);
        const QString candidate = line.isEmpty() ? next.captured(2) : line + blanks + next.captured(2);
        if (line.isEmpty() || metrics.horizontalAdvance(candidate) <= widthOfLine(wrapped.lines)) {
            line = candidate;
            continue;
        }
        wrapped.fits = wrapped.fits && metrics.horizontalAdvance(line) <= widthOfLine(wrapped.lines);
        wrapped.text += line + blanks.chopped(1) + QLatin1Char('\n');
        ++wrapped.lines;
        line = next.captured(2);
    }
    wrapped.fits = wrapped.fits && metrics.horizontalAdvance(line) <= widthOfLine(wrapped.lines);
    wrapped.text += line;
    ++wrapped.lines;
    const int height = (wrapped.lines - 1) * metrics.lineSpacing() + metrics.height();
    wrapped.fits = wrapped.fits && height <= box.height();
    return wrapped;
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

QLabel* makeLabel(QWidget* parent, const QString& text, QRect geometry, int pixels)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(labelFont(pixels));
    label->setAutoFillBackground(false);
    paintAqua(label);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(geometry);
    return label;
}

// Labels size themselves to their text, should it need more room than designed: a centred
// label widens around its centre, the others to the right and downwards. They never shrink
// below the designed box.
// text with an '&' before the first letter of its first word `word`: that letter is the label's
// access key.
QString withAccessKey(QString text, const QString& word)
{
    const qsizetype at = text.indexOf(word);
    if (at >= 0)
        text.insert(at, QLatin1Char('&'));
    return text;
}

void fitToText(QLabel* label)
{
    QRect box = label->geometry();
    const QSize text = label->sizeHint();
    const int width = std::max(box.width(), text.width());
    if (label->alignment() & Qt::AlignHCenter)
        box.moveLeft(box.left() - (width - box.width()) / 2);
    box.setWidth(width);
    box.setHeight(std::max(box.height(), text.height()));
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

    applyButton = new QPushButton(QStringLiteral("&APPLY"), this);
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

    markZeroCheck = new QCheckBox(QLatin1Char('&') + QString::fromLatin1(MarkZeroText), this);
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

    // The two long labels wrap beside their spin boxes, which stand inside the labels' boxes. The
    // three labels keep their designed size where every word fits beside the spin boxes; a face
    // that sets the words wider (the substitutes do, by a few pixels) steps down a pixel at a time.
    const QRect turnsBox(12, 8, 139, 45);
    const QRect waitBox(168, 8, 168, 60);
    int pixels = LabelPixels;
    WrappedText turnsText;
    WrappedText waitText;
    for (;; --pixels) {
        turnsText = wrapBeside(QLatin1String(TurnsLabelText), labelFont(pixels), turnsBox, turnsSpin->geometry());
        waitText = wrapBeside(QLatin1String(WaitLabelText), labelFont(pixels), waitBox, waitSpin->geometry());
        if ((turnsText.fits && waitText.fits) || pixels == SmallestLabelPixels)
            break;
    }
    // Each label is its control's access key (Alt+T, Alt+W, Alt+D), on a letter of its own words;
    // the '&' takes no room where the label draws it.
    turnsLabel = makeLabel(this, withAccessKey(turnsText.text, QStringLiteral("TURNS")), turnsBox, pixels);
    turnsLabel->setObjectName(QStringLiteral("turnsLabel"));
    turnsLabel->setBuddy(turnsSpin);
    fitToText(turnsLabel);
    waitLabel = makeLabel(this, withAccessKey(waitText.text, QStringLiteral("WAIT")), waitBox, pixels);
    waitLabel->setObjectName(QStringLiteral("waitLabel"));
    waitLabel->setBuddy(waitSpin);
    fitToText(waitLabel);
    driveLabel = makeLabel(
        this, withAccessKey(QLatin1String(DriveLabelText), QStringLiteral("DRIVE")), QRect(16, 104, 153, 15), pixels);
    driveLabel->setObjectName(QStringLiteral("driveLabel"));
    driveLabel->setAlignment(Qt::AlignCenter);
    driveLabel->setBuddy(driveBox);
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
