/*
 * Builds a small fixed-size dialog once, in its constructor: a bevelled black panel holding the
 * icon and white texts, with an OK button below it. Each show event then centres the dialog and
 * returns the focus to the button, so reopening the same object starts from the same state. The
 * child widgets belong to their Qt parents, which delete them.
 */
#include "TAboutBox.h"

#include "AppLook.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace orbitest {

namespace {

// The label is owned by parent, and geometry is relative to that parent, here Panel1 rather than
// the dialog. The box is a starting size, since the constructor adjusts each label to its text
// afterwards.
QLabel* whiteLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry, const QFont& font)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setFont(font);
    setTextColor(label, Qt::white);
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Orbitest"));
    setFixedSize(220, 175);
    setBackground(this, Qt::black);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 201, 129);
    // A lowered outer and a raised inner bevel: a sunken panel with a raised line inside.
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setMidLineWidth(1);
    setBackground(Panel1, Qt::black);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(32, 20, 33, 33);
    ProgramIcon->setScaledContents(true);
    // Asks for a pixmap larger than the 33 x 33 label; setScaledContents shrinks it to fit.
    ProgramIcon->setPixmap(programIcon().pixmap(64, 64));

    const QFont small = pixelFont(QStringLiteral("MS Sans Serif"), 11, true);
    ProductName = whiteLabel(Panel1, "ProductName", QStringLiteral("Orbitest"), QRect(100, 16, 54, 16),
        pixelFont(QStringLiteral("Arial"), 13, true));
    Version = whiteLabel(Panel1, "Version", QStringLiteral("Version 1.0"), QRect(96, 40, 65, 13), small);
    Copyright = whiteLabel(Panel1, "Copyright", QLatin1String(OrbitestCopyright), QRect(16, 72, 153, 13), small);
    Label1 = whiteLabel(Panel1, "Label1", QLatin1String(OrbitestWebAddress), QRect(8, 100, 174, 13), small);
    // The texts may be a little wider than the designed boxes with substitute fonts; show them whole.
    for (QLabel* label : { ProductName, Version, Copyright, Label1 })
        label->adjustSize();

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(67, 144, 75, 25);
    // As the default button, OK also answers the Enter key.
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    // accept hides the dialog with the Accepted result, while Escape goes through QDialog's own
    // reject.
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

// rect().center() is the dialog's middle in its own coordinates, (109, 87) for 220 x 175. On an
// available area of 1920 x 1080 at the origin, whose centre is (959, 539), the dialog moves to
// (850, 452). Without a screen it stays where it is.
void TAboutBox::showEvent(QShowEvent* event)
{
    // Centred on the screen, not over the main window.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
    OKButton->setFocus();
}

} // namespace orbitest
