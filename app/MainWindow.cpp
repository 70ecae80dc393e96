// The main window itself: built and taken down, the standard error report around every
// handler, the panels the settings write, and the window's own events (activation, close, the
// Escape that belongs to an open popup).
#include "MainWindow.h"

#include "CommandPump.h"
#include "DirectoryTree.h"
#include "HelpViewer.h"
#include "ResultListModel.h"
#include "ResultListView.h"
#include "RunNotifier.h"
#include "StatusPanels.h"
#include "WindowPlacement.h"

#include "checksums/openssl/OpenSslDigest.h"
#include "platform/MonotonicClock.h"
#include "settings/SettingsError.h"
#include "settings/SettingsTexts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace orbitest {

namespace {

// How often the window looks whether a read has been waiting for the disc.
constexpr int WaitLookMs = 250;

} // namespace

MainWindow::MainWindow(DriveTable drives, QWidget* parent)
    : MainWindow(std::move(drives), nullptr, parent)
{
}

MainWindow::MainWindow(DriveTable drives, std::unique_ptr<FileSystem> fs, QWidget* parent)
    : QWidget(parent)
    , m_widgetBoxes(this)
    , m_boxes(&m_widgetBoxes)
    , m_drives(std::move(drives))
    , m_session(fs ? std::move(fs) : std::make_unique<LinuxFileSystem>(&m_drives), std::make_unique<MonotonicClock>(),
          &m_reference)
    , m_worker(std::make_unique<CommandWorker>(m_session, CommandWorker::Options {}))
    , m_widgetDialogs(std::make_unique<WidgetFileDialogs>(this))
    , m_fileDialogs(m_widgetDialogs.get())
{
    // Both file systems read the window's one drive table, which changes only between commands.
    m_session.setUpContent(std::make_unique<LinuxFileSystem>(&m_drives), std::make_unique<OpenSslDigestFactory>());
    m_session.setFrontEnd(m_frontEnd);
    setObjectName(QStringLiteral("mainWindow"));
    buildWindow();
    buildControls();
    buildStatusBar();
    buildMenus();
    setTabOrder();

    m_pump = new CommandPump(*m_worker, *this, this);
    connect(m_pump, &CommandPump::finished, this, &MainWindow::endRun);
    m_listTimer = new QTimer(this);
    m_listTimer->setSingleShot(true);
    connect(m_listTimer, &QTimer::timeout, this, [this] { showLists(true); });
    m_waitTimer = new QTimer(this);
    m_waitTimer->setInterval(WaitLookMs);
    connect(m_waitTimer, &QTimer::timeout, this, &MainWindow::showWaiting);
    m_clock.start();
    m_openFolder = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    auto* notifier = new RunNotifier(this);
    m_notifyRunEnded = [notifier](const RunNotice& notice) { notifier->notify(notice); };

    connectHandlers();
    enableSaveReport();
    showInitialDirectory();
    directoryTree->setFocus();

    // Dialogs that open once a close has been asked for during a command close at once.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    disconnect(m_focusFollower);
    qApp->removeEventFilter(this);
    // A command still running is abandoned and waited for before anything it uses goes.
    m_worker.reset();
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
    // Whatever the handler changed (settings loaded, applied or half stored), the button agrees.
    updateScanButton();
}

void MainWindow::setCheckPanel(const std::string& text)
{
    statusBar->setPanelText(0, QString::fromStdString(text));
}

void MainWindow::setConfigPanel(const std::string& text)
{
    statusBar->setPanelText(2, QString::fromStdString(text));
}

void MainWindow::setDriveEntryCaption(const std::string& caption)
{
    driveEntryAction->setText(QString::fromStdString(caption));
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
    if (m_worker->running()) {
        // Closing would end the run: it is asked as STOP asks. Yes stops the run and the window
        // closes once the command has returned (endRun), every box it would still show closed
        // at once; No leaves the run as it was.
        event->ignore();
        if (m_closeRequested || !askToStop(true))
            return;
        // A command that ended with the answer has been shown to its end inside this event,
        // where the window cannot close itself again: it closes here.
        if (m_worker->running())
            return;
    }
    event->accept();
    rememberWindowPlace(pos());
    if (m_help)
        m_help->close();
    emit closed();
}

void MainWindow::closeWindow()
{
    close();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Escape on an open drop-down or menu is that popup's: it closes the popup, and never
    // reaches the window's Escape, which closes the program. The popup wanting the key keeps the
    // shortcut from acting; the key press then goes to the popup.
    if (event->type() == QEvent::ShortcutOverride && QApplication::activePopupWidget()) {
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
            event->accept();
            return false;
        }
    }
    if (m_closeRequested && event->type() == QEvent::Show) {
        if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isModal())
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orbitest
