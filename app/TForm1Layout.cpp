// The main window's controls: where they sit, how they look and the order the focus takes.
#include "TForm1.h"

#include "AppLook.h"
#include "DirectoryTree.h"
#include "DriveBox.h"
#include "GaugeWidget.h"
#include "ResultList.h"
#include "StatusPanels.h"
#include "StringListModel.h"

#include "commands/CommandTexts.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace orbitest {

namespace {

// A palette for a control on the black window: the application's own, with the control's
// background and text colours. Controls do not take the window's black from their parent.
QPalette controlPalette(const QColor& background, const QColor& text)
{
    // Roles not set here keep the application's colours. Calling setColor without a group writes
    // the active, inactive and disabled groups together, so a disabled control keeps these colours
    // too; the selection below leaves the disabled group alone.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Button, background);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    // The classic selection: white on navy, also when the control has lost the focus.
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        palette.setColor(group, QPalette::Highlight, Navy);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    return palette;
}

// The geometry is fixed in the parent's pixels and no layout manages it, so a text wider than its
// rectangle is cut off rather than given more room.
QLabel* windowLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry, const QColor& color)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setFont(pixelFont(QStringLiteral("Times New Roman"), 15, true));
    setTextColor(label, color);
    return label;
}

QPushButton* windowButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 13, true));
    button->setPalette(QApplication::palette());
    button->setAutoDefault(false);
    return button;
}

// The model stays outside the list's ownership: the window's destructor deletes the lists first
// and their models after them.
ResultList* resultList(QWidget* parent, const char* name, const QRect& geometry, const QColor& background,
    const QColor& text, StringListModel* model)
{
    auto* list = new ResultList(parent);
    list->setObjectName(QLatin1String(name));
    list->setGeometry(geometry);
    list->setFont(pixelFont(QStringLiteral("Arial"), 11, true));
    // At 14 pixels a row, a result list 117 pixels high has room for at most 8 whole rows (8 x 14
    // = 112).
    list->setRowHeight(14);
    QPalette palette = controlPalette(background, text);
    // Only Base keeps the list's own background. Window and Button go back to the application's
    // colours, so parts a style draws with them, such as scroll bars, do not turn green or maroon.
    palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    palette.setColor(QPalette::Button, QApplication::palette().color(QPalette::Button));
    list->setPalette(palette);
    list->setListModel(model);
    return list;
}

} // namespace

void TForm1::buildWindow()
{
    // CustomizeWindowHint switches off the default title bar hints, so just the ones named here
    // are asked for. Maximize is left out because the size is fixed.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Orbitest     ") + QLatin1String(OrbitestCopyright));
    setWindowIcon(programIcon());
    // The coordinates in this file are absolute and rest on this size: the status bar, for one,
    // ends exactly at the bottom edge (325 + 19 = 344).
    setFixedSize(488, 344);
    move(198, 112);
    setFont(pointFont(QStringLiteral("MS Sans Serif"), 8, false));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
}

// Has to run before buildMenus, which attaches the context menus to Tested and Netested, and
// before the constructor hands Gauge1 to the scan view.
void TForm1::buildControls()
{
    Drivelist = new DriveBox(m_fs.drives(), this);
    Drivelist->setObjectName(QStringLiteral("Drivelist"));
    Drivelist->setGeometry(4, 4, 137, 20);
    Drivelist->setFont(pointFont(QStringLiteral("Times New Roman"), 8, false));
    Drivelist->setPalette(controlPalette(Silver, Qt::black));

    Dirlist = new DirectoryTree(m_fs.drives(), this);
    Dirlist->setObjectName(QStringLiteral("Dirlist"));
    Dirlist->setGeometry(4, 28, 137, 261);
    Dirlist->setFont(pointFont(QStringLiteral("MS Sans Serif"), 8, true));
    {
        QPalette palette = controlPalette(Silver, Qt::black);
        palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
        palette.setColor(QPalette::Button, QApplication::palette().color(QPalette::Button));
        Dirlist->setPalette(palette);
    }

    Label1 = windowLabel(
        this, "Label1", QStringLiteral("Tested Directory/Files Pass:"), QRect(208, 8, 187, 17), Qt::yellow);
    // Starts 5 pixels after Label1 ends (208 + 187 = 395, then 400). Label2 and Label4 keep the
    // same gap, so moving or widening one of a pair means adjusting the other.
    Label3 = windowLabel(this, "Label3", QStringLiteral("O.K."), QRect(400, 8, 32, 17), Lime);
    Label2 = windowLabel(
        this, "Label2", QStringLiteral("Tested Directory/Files Pass:"), QRect(216, 152, 187, 17), Qt::yellow);
    Label4 = windowLabel(this, "Label4", QStringLiteral("FAIL"), QRect(408, 152, 36, 17), Qt::red);

    // Each model is built on a list in the scan state and must exist before the resultList call
    // that takes it. They get no parent here, so the window's destructor deletes them itself.
    m_pathModel = new StringListModel(m_state.PathBox);
    m_testedModel = new StringListModel(m_state.Tested);
    m_netestedModel = new StringListModel(m_state.Netested);
    // Netested ends level with the directory tree: 172 + 117 and 28 + 261 both give 289.
    Tested = resultList(this, "Tested", QRect(148, 28, 333, 117), Green, Lime, m_testedModel);
    Netested = resultList(this, "Netested", QRect(148, 172, 333, 117), Maroon, Qt::red, m_netestedModel);
    // The work list is never shown; it is here so the window holds all three lists.
    PathBox = resultList(this, "PathBox", QRect(4, 92, 201, 153), Qt::white, Qt::black, m_pathModel);
    // Without an explicit hide it would appear with the window, lying over parts of the tree and
    // both result lists.
    PathBox->hide();

    scan = windowButton(this, "scan", QLatin1String(IdleCaption), QRect(8, 296, 89, 25));
    Gauge1 = new GaugeWidget(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setGeometry(108, 296, 189, 25);
    Button1 = windowButton(this, "Button1", QStringLiteral("Options ..."), QRect(308, 296, 83, 25));
    Button2 = windowButton(this, "Button2", QStringLiteral("Close"), QRect(400, 296, 75, 25));

    // Only the lists, the tree, the drive box and the buttons take the focus.
    for (QWidget* w : std::initializer_list<QWidget*> { Label1, Label2, Label3, Label4, Gauge1 })
        w->setFocusPolicy(Qt::NoFocus);
}

void TForm1::buildStatusBar()
{
    StatusBar = new StatusPanels(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setGeometry(0, 325, 488, 19);
    StatusBar->setFont(pixelFont(QStringLiteral("Times New Roman"), 13, true));
    StatusBar->setPalette(controlPalette(QApplication::palette().color(QPalette::Window), Navy));
    StatusBar->setAutoFillBackground(true);
    // Panels 0 and 2 hold starting texts until setCheckPanel and setConfigPanel replace them.
    StatusBar->setPanelText(0, QStringLiteral("Check time : 5 sec."));
    StatusBar->setPanelText(1, QStringLiteral("Redy."));
    StatusBar->setPanelText(2, QStringLiteral("Default config"));
}

// This method hides the static QWidget function of the same name, so the calls inside need the
// QWidget:: prefix.
void TForm1::setTabOrder()
{
    // Dirlist first, then the drive box, the two lists, Options, the scan button and Close.
    QWidget::setTabOrder(Dirlist, Drivelist);
    // Each call places its second widget after its first, so the calls form a chain and must stay
    // in this order.
    QWidget::setTabOrder(Drivelist, Tested);
    QWidget::setTabOrder(Tested, Netested);
    QWidget::setTabOrder(Netested, Button1);
    QWidget::setTabOrder(Button1, scan);
    QWidget::setTabOrder(scan, Button2);
}

} // namespace orbitest
