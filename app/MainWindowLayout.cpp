// The main window's controls: where they sit, how they look and the order the focus takes.
#include "MainWindow.h"

#include "AppLook.h"
#include "DirectoryTree.h"
#include "DriveBox.h"
#include "FocusMarker.h"
#include "GaugeWidget.h"
#include "ResultListModel.h"
#include "ResultListView.h"
#include "StatusPanels.h"
#include "WindowPlacement.h"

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
    // The caption's first letter is its access key: Alt+S, Alt+O, Alt+C.
    auto* button = new QPushButton(withMnemonic(caption), parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 13, true));
    button->setPalette(QApplication::palette());
    button->setAutoDefault(false);
    return button;
}

ResultListView* resultList(QWidget* parent, const char* name, const QRect& geometry, const QColor& background,
    const QColor& text, ResultListModel* model)
{
    auto* list = new ResultListView(parent);
    list->setObjectName(QLatin1String(name));
    list->setGeometry(geometry);
    list->setFont(pixelFont(QStringLiteral("Arial"), 11, true));
    list->setRowHeight(14);
    QPalette palette = controlPalette(background, text);
    palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    palette.setColor(QPalette::Button, QApplication::palette().color(QPalette::Button));
    list->setPalette(palette);
    list->setListModel(model);
    return list;
}

} // namespace

void MainWindow::buildWindow()
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Orbitest     ") + QLatin1String(OrbitestCopyright));
    setWindowIcon(programIcon());
    setFixedSize(488, 344);
    // Where the user left it last time, else where it was designed to open; either way wholly on
    // the screen, also when the screen is small or scaled (QT_SCALE_FACTOR).
    placeOnScreen(this, rememberedWindowPlace().value_or(QPoint(198, 112)));
    setFont(pointFont(QStringLiteral("MS Sans Serif"), 8, false));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
    setAcceptDrops(true);
}

void MainWindow::buildControls()
{
    driveBox = new DriveBox(m_drives, this);
    driveBox->setObjectName(QStringLiteral("driveBox"));
    driveBox->setGeometry(4, 4, 137, 20);
    driveBox->setFont(pointFont(QStringLiteral("Times New Roman"), 8, false));
    driveBox->setPalette(controlPalette(Silver, Qt::black));

    directoryTree = new DirectoryTree(m_drives, this);
    directoryTree->setObjectName(QStringLiteral("directoryTree"));
    directoryTree->setGeometry(4, 28, 137, 261);
    directoryTree->setFont(pointFont(QStringLiteral("MS Sans Serif"), 8, true));
    {
        QPalette palette = controlPalette(Silver, Qt::black);
        palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
        palette.setColor(QPalette::Button, QApplication::palette().color(QPalette::Button));
        directoryTree->setPalette(palette);
    }

    passedLabel = windowLabel(
        this, "passedLabel", QStringLiteral("Tested Directory/Files Pass:"), QRect(208, 8, 187, 17), Qt::yellow);
    passedOkLabel = windowLabel(this, "passedOkLabel", QStringLiteral("O.K."), QRect(400, 8, 32, 17), Lime);
    failedLabel = windowLabel(
        this, "failedLabel", QStringLiteral("Tested Directory/Files Pass:"), QRect(216, 152, 187, 17), Qt::yellow);
    failedFailLabel = windowLabel(this, "failedFailLabel", QStringLiteral("FAIL"), QRect(408, 152, 36, 17), Qt::red);

    m_workListModel = new ResultListModel();
    m_passedModel = new ResultListModel();
    m_failedModel = new ResultListModel();
    passedList = resultList(this, "passedList", QRect(148, 28, 333, 117), ClassicGreen, Lime, m_passedModel);
    failedList = resultList(this, "failedList", QRect(148, 172, 333, 117), Maroon, Qt::red, m_failedModel);
    // The work list is never shown, and the window keeps no copy of it.
    workListView = resultList(this, "workListView", QRect(4, 92, 201, 153), Qt::white, Qt::black, m_workListModel);
    workListView->hide();

    scanButton = windowButton(this, "scanButton", QLatin1String(IdleCaption), QRect(8, 296, 89, 25));
    gauge = new GaugeWidget(this);
    gauge->setObjectName(QStringLiteral("gauge"));
    gauge->setGeometry(108, 296, 189, 25);
    // Arial, narrower than what stands in for MS Sans Serif here: the rate and the time to go fit
    // beside the percentage.
    gauge->setFont(pointFont(QStringLiteral("Arial"), 8, true));
    optionsButton = windowButton(this, "optionsButton", QStringLiteral("Options ..."), QRect(308, 296, 83, 25));
    closeButton = windowButton(this, "closeButton", QStringLiteral("Close"), QRect(400, 296, 75, 25));

    focusMarker = new FocusMarker(this);
    m_focusFollower
        = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { showFocus(now); });

    // Only the lists, the tree, the drive box and the buttons take the focus.
    for (QWidget* w :
        std::initializer_list<QWidget*> { passedLabel, failedLabel, passedOkLabel, failedFailLabel, gauge })
        w->setFocusPolicy(Qt::NoFocus);
}

void MainWindow::buildStatusBar()
{
    statusBar = new StatusPanels(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    statusBar->setGeometry(0, 325, 488, 19);
    statusBar->setFont(pixelFont(QStringLiteral("Times New Roman"), 13, true));
    // Navy on the palette's own background, unless that is too dark to read it on (a dark scheme).
    statusBar->setPalette(
        controlPalette(readableBackground(Navy, QApplication::palette().color(QPalette::Window)), Navy));
    statusBar->setAutoFillBackground(true);
    statusBar->setPanelText(0, QStringLiteral("Check time : 5 sec."));
    statusBar->setPanelText(1, QStringLiteral("Redy."));
    statusBar->setPanelText(2, QStringLiteral("Default config"));
}

void MainWindow::showFocus(QWidget* now)
{
    for (QWidget* ringed : std::initializer_list<QWidget*> {
             directoryTree, passedList, failedList, driveBox, scanButton, optionsButton, closeButton }) {
        if (now && (now == ringed || ringed->isAncestorOf(now))) {
            focusMarker->follow(ringed);
            return;
        }
    }
    focusMarker->follow(nullptr);
}

void MainWindow::setTabOrder()
{
    // directoryTree first, then the drive box, the two lists, Options, the scan button and Close.
    QWidget::setTabOrder(directoryTree, driveBox);
    QWidget::setTabOrder(driveBox, passedList);
    QWidget::setTabOrder(passedList, failedList);
    QWidget::setTabOrder(failedList, optionsButton);
    QWidget::setTabOrder(optionsButton, scanButton);
    QWidget::setTabOrder(scanButton, closeButton);
}

} // namespace orbitest
