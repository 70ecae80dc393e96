/*
 * Builds a fixed-size black dialog in its constructor and governs how it comes up. The widgets are
 * placed by pixel coordinates rather than by layouts, and their Qt parents own and delete them.
 * Showing passes through setVisible, which places the box while it is still hidden, and then
 * through showEvent, which gives the button the focus.
 */
#include "AboutBox.h"

#include "AppLook.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace orbitest {

namespace {

// The geometry counts from the parent's top left corner: a label at (8, 100) in the panel, itself
// at (8, 8), lands at (16, 108) in the dialog.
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

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Orbitest"));
    setFixedSize(220, 175);
    setBackground(this, Qt::black);

    panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setGeometry(8, 8, 201, 129);
    // A lowered outer and a raised inner bevel: a sunken panel with a raised line inside.
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setMidLineWidth(1);
    setBackground(panel, Qt::black);

    programIconLabel = new QLabel(panel);
    programIconLabel->setObjectName(QStringLiteral("programIconLabel"));
    programIconLabel->setGeometry(32, 20, 33, 33);
    // Fits the pixmap, asked for at up to 64 pixels, into the 33 by 33 label; a larger one would
    // otherwise be cut off.
    programIconLabel->setScaledContents(true);
    programIconLabel->setPixmap(programIcon().pixmap(64, 64));

    const QFont small = pixelFont(QStringLiteral("MS Sans Serif"), 11, true);
    productName = whiteLabel(panel, "productName", QStringLiteral("Orbitest"), QRect(100, 16, 54, 16),
        pixelFont(QStringLiteral("Arial"), 13, true));
    version = whiteLabel(panel, "version", QStringLiteral("Version 1.0"), QRect(96, 40, 65, 13), small);
    copyright = whiteLabel(panel, "copyright", QLatin1String(OrbitestCopyright), QRect(16, 72, 153, 13), small);
    webAddress = whiteLabel(panel, "webAddress", QLatin1String(OrbitestWebAddress), QRect(8, 100, 174, 13), small);
    // The texts may be a little wider than the designed boxes with substitute fonts; show them whole.
    for (QLabel* label : { productName, version, copyright, webAddress })
        label->adjustSize();

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setGeometry(67, 144, 75, 25);
    okButton->setDefault(true);
    okButton->setAutoDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Both show() and exec() come through here. The isVisible test leaves a box that is already up
// where the user has moved it.
void AboutBox::setVisible(bool visible)
{
    // Centred on the screen, not over the main window, before the window manager has it.
    if (visible && !isVisible())
        placeCentred(this, nullptr);
    QDialog::setVisible(visible);
}

void AboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    okButton->setFocus();
}

} // namespace orbitest
