#include "MainWindow.h"

#include "DirectoryTree.h"
#include "DriveBox.h"
#include "GaugeWidget.h"
#include "HelpViewer.h"
#include "ResultList.h"
#include "StatusPanels.h"
#include "StringListModel.h"

#include "platform/MonotonicClock.h"
#include "settings/SettingsError.h"
#include "settings/SettingsTexts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace orbitest {

MainWindow::MainWindow(DriveTable drives, QWidget* parent)
    : QWidget(parent)
    , m_widgetBoxes(this)
    , m_boxes(&m_widgetBoxes)
    , m_session(std::make_unique<LinuxFileSystem>(std::move(drives)), std::make_unique<MonotonicClock>(), m_boxes)
    , m_fs(static_cast<LinuxFileSystem*>(&m_session.fileSystem()))
{
    setObjectName(QStringLiteral("mainWindow"));
    buildWindow();
    buildControls();
    buildStatusBar();
    buildMenus();
    setTabOrder();

    m_view = std::make_unique<WindowScanView>(gauge, statusBar, m_pump);
    state().setView(m_view.get());
    commands().setObserver(this);
    commands().setReferenceDirectory(directoryTree);
    connectHandlers();
    showInitialDirectory();
    directoryTree->setFocus();

    // Dialogs that open once a close has been asked for during a command close at once.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
    // The models observe the engine's lists; they go before the state does.
    commands().setObserver(nullptr);
    state().setView(nullptr);
    delete workListView;
    delete passedList;
    delete failedList;
    delete m_workListModel;
    delete m_passedModel;
    delete m_failedModel;
}

void MainWindow::setMessageBoxes(MessageBoxes* boxes)
{
    m_boxes.setTarget(boxes ? boxes : &m_widgetBoxes);
}

void MainWindow::showErrorReport(const std::string& message)
{
    m_boxes.errorReport(standardErrorText(message));
}

void MainWindow::guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        showErrorReport(error.what());
    } catch (...) {
        showErrorReport("Unknown error");
    }
}

void MainWindow::runCommand(ScanCommand command)
{
    guarded([&] {
        if (commands().canStart(command))
            refreshDrives();
        // The first yield lets the "STOP!" caption show at once.
        m_pump.reset();
        commands().run(command);
    });
    // The lists gather their appends between frames; show the last of them now.
    for (StringListModel* model : { m_workListModel, m_passedModel, m_failedModel })
        model->flush();
    if (m_closeRequested && !commands().frame().running())
        close();
}

void MainWindow::refreshDrives()
{
    if (!m_driveSource || commands().frame().running())
        return;
    m_fs->drives() = m_driveSource();
    driveBox->setDrives(m_fs->drives());
}

QPoint MainWindow::menuPoint(const QWidget* button) const
{
    // The window's position on the screen plus the button's inside the client area, moved
    // right by 5 and down by 24 pixels: the menu opens over the button's lower part.
    return frameGeometry().topLeft() + button->pos() + QPoint(5, 24);
}

void MainWindow::setCheckPanel(const std::string& text)
{
    statusBar->setPanelText(0, QString::fromStdString(text));
}

void MainWindow::setConfigPanel(const std::string& text)
{
    statusBar->setPanelText(2, QString::fromStdString(text));
}

std::string MainWindow::driveEntryCaption() const
{
    return driveEntryAction->text().toStdString();
}

void MainWindow::setDriveEntryCaption(const std::string& caption)
{
    driveEntryAction->setText(QString::fromStdString(caption));
}

void MainWindow::setScanEnabled(bool enabled)
{
    scanButton->setEnabled(enabled);
}

void MainWindow::scanCaptionChanged(const std::string& caption)
{
    scanButton->setText(QString::fromStdString(caption));
}

void MainWindow::counterChanged(Counter item, const std::string& caption)
{
    QAction* action = nullptr;
    switch (item) {
    case Counter::PassedDirectories:
        action = passedDirectories;
        break;
    case Counter::PassedFiles:
        action = passedFiles;
        break;
    case Counter::FailedDirectories:
        action = failedDirectories;
        break;
    case Counter::FailedFiles:
        action = failedFiles;
        break;
    }
    action->setText(QString::fromStdString(caption));
}

void MainWindow::commandMenuRequested()
{
    commandMenu->popup(menuPoint(scanButton));
}

bool MainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        const bool handled = QWidget::event(event);
        if (!m_loader.loaded())
            loadSettingsOnce();
        return handled;
    }
    return QWidget::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (commands().frame().running()) {
        // The command runs to its end; every box it would show closes at once, and the window
        // closes when it has returned (runCommand).
        m_closeRequested = true;
        m_boxes.setCancelAll(true);
        event->ignore();
        return;
    }
    event->accept();
    if (m_help)
        m_help->close();
    emit closed();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (m_closeRequested && event->type() == QEvent::Show) {
        if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isModal())
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orbitest
