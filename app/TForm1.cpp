#include "TForm1.h"

#include "DirectoryTree.h"
#include "DriveBox.h"
#include "GaugeWidget.h"
#include "HelpViewer.h"
#include "ResultList.h"
#include "StatusPanels.h"
#include "StringListModel.h"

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

TForm1::TForm1(DriveTable drives, QWidget* parent)
    : QWidget(parent)
    , m_fs(std::move(drives))
    , m_widgetBoxes(this)
    , m_boxes(&m_widgetBoxes)
    , m_engine(m_state, m_fs, m_clock, m_boxes)
    , m_commands(m_state, m_engine, m_boxes)
{
    setObjectName(QStringLiteral("Form1"));
    buildWindow();
    buildControls();
    buildStatusBar();
    buildMenus();
    setTabOrder();

    m_view = std::make_unique<WindowScanView>(Gauge1, StatusBar, m_pump);
    m_state.setView(m_view.get());
    m_commands.setObserver(this);
    m_commands.setReferenceDirectory(Dirlist);
    connectHandlers();
    showInitialDirectory();
    Dirlist->setFocus();

    // Dialogs that open once a close has been asked for during a command close at once.
    qApp->installEventFilter(this);
}

TForm1::~TForm1()
{
    qApp->removeEventFilter(this);
    // The models observe the engine's lists; they go before the state does.
    m_commands.setObserver(nullptr);
    m_state.setView(nullptr);
    delete PathBox;
    delete Tested;
    delete Netested;
    delete m_pathModel;
    delete m_testedModel;
    delete m_netestedModel;
}

void TForm1::setMessageBoxes(MessageBoxes* boxes)
{
    m_boxes.setTarget(boxes ? boxes : &m_widgetBoxes);
}

void TForm1::showErrorReport(const std::string& message)
{
    m_boxes.errorReport(standardErrorText(message));
}

void TForm1::guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        showErrorReport(error.what());
    } catch (...) {
        showErrorReport("Unknown error");
    }
}

void TForm1::runCommand(ScanCommand command)
{
    guarded([&] {
        if (m_commands.canStart(command))
            refreshDrives();
        // The first yield lets the "STOP!" caption show at once.
        m_pump.reset();
        m_commands.run(command);
    });
    // The lists gather their appends between frames; show the last of them now.
    for (StringListModel* model : { m_pathModel, m_testedModel, m_netestedModel })
        model->flush();
    if (m_closeRequested && !m_commands.frame().running())
        close();
}

void TForm1::refreshDrives()
{
    if (!m_driveSource || m_commands.frame().running())
        return;
    m_fs.drives() = m_driveSource();
    Drivelist->setDrives(m_fs.drives());
}

QPoint TForm1::menuPoint(const QWidget* button) const
{
    // The window's position on the screen plus the button's inside the client area, moved
    // right by 5 and down by 24 pixels: the menu opens over the button's lower part.
    return frameGeometry().topLeft() + button->pos() + QPoint(5, 24);
}

void TForm1::setCheckPanel(const std::string& text)
{
    StatusBar->setPanelText(0, QString::fromStdString(text));
}

void TForm1::setConfigPanel(const std::string& text)
{
    StatusBar->setPanelText(2, QString::fromStdString(text));
}

std::string TForm1::driveEntryCaption() const
{
    return Scaneddrive1->text().toStdString();
}

void TForm1::setDriveEntryCaption(const std::string& caption)
{
    Scaneddrive1->setText(QString::fromStdString(caption));
}

void TForm1::setScanEnabled(bool enabled)
{
    scan->setEnabled(enabled);
}

void TForm1::scanCaptionChanged(const std::string& caption)
{
    scan->setText(QString::fromStdString(caption));
}

void TForm1::counterChanged(Counter item, const std::string& caption)
{
    QAction* action = nullptr;
    switch (item) {
    case Counter::Directory1:
        action = Directory1;
        break;
    case Counter::Files1:
        action = Files1;
        break;
    case Counter::Directory2:
        action = Directory2;
        break;
    case Counter::Files2:
        action = Files2;
        break;
    }
    action->setText(QString::fromStdString(caption));
}

void TForm1::commandMenuRequested()
{
    PopupMenu1->popup(menuPoint(scan));
}

bool TForm1::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        const bool handled = QWidget::event(event);
        if (!m_loader.loaded())
            FormActivate();
        return handled;
    }
    return QWidget::event(event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (m_commands.frame().running()) {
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

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (m_closeRequested && event->type() == QEvent::Show) {
        if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isModal())
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orbitest
