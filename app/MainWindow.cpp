#include "MainWindow.h"

#include "AppLook.h"
#include "DirectoryTree.h"
#include "DriveBox.h"
#include "GaugeWidget.h"
#include "HelpViewer.h"
#include "ResultListModel.h"
#include "ResultListView.h"
#include "RunNotifier.h"
#include "StatusPanels.h"
#include "WindowPlacement.h"

#include "checksums/openssl/OpenSslDigest.h"
#include "engine/DriveLetters.h"
#include "platform/DriveReadiness.h"
#include "platform/DriveUsage.h"
#include "platform/MonotonicClock.h"
#include "settings/SettingsError.h"
#include "settings/SettingsTexts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>
#include <utility>

namespace orbitest {

namespace {

// The pump's frame: the lists' pace below is counted in them.
constexpr int FrameMs = CommandPump::FrameMs;
// How often the window looks whether a read has been waiting for the disc.
constexpr int WaitLookMs = 250;
// A list view lays out all its rows again after every insert, so showing appended entries
// costs in proportion to the lists' length. Up to this many rows the lists change with every
// take; beyond it, once every rows / ListRowsPerFrame frames, which keeps that cost a small and
// constant share of a run however long the lists grow (a tree of a million files).
constexpr std::size_t ListRowsPerFrame = 25'000;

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
    m_notifyRunEnded
        = [this](const QString& title, const QString& text) { orbitest::notifyRunEnded(this, title, text); };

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

bool MainWindow::runOnWorker(const CommandRequest& request)
{
    if (m_worker->running())
        return false; // the guard: one command at a time, however it is asked for
    bool started = false;
    guarded([&] {
        // A drive that is not there is said to be so; nothing of it is counted as damaged. A
        // command that reads the medium itself needs no mounted file system: the medium was
        // opened before (an unmountable disc is what a surface scan is for).
        if (m_session.canStart(request.command) && !commandRow(request.command).needs.medium) {
            refreshDrives();
            if (const std::optional<DriveNotReady> notReady = driveNotReady(m_drives, driveOfRoot(state().scanRoot)))
                throw std::runtime_error(notReady->text);
        }
        m_reference.set(directoryTree->currentDirectory(), directoryTree->currentDrive());
        m_settingsDuringRun = state().settings;
        m_scanRootDuringRun = state().scanRoot;
        const Drive* drive = m_drives.find(driveOfRoot(m_scanRootDuringRun));
        m_readGoal = drive ? readGoalOf(*drive) : ReadGoal {};
        if (request.surface.medium) {
            // The surface scan reads the whole medium, at the speed of the drive's kind of disc.
            const std::int64_t bytes = request.surface.medium->size();
            m_readGoal = { bytes,
                drive && drive->kind == DriveKind::Optical ? std::optional(mediumOfCapacity(bytes)) : std::nullopt };
        }
        m_readRate = {};
        started = m_worker->start(request);
    });
    if (!started)
        return false;
    enableSaveReport();
    // The handler returns now; the pump carries the run to its end, and endRun finishes it.
    m_waitTimer->start();
    return true;
}

void MainWindow::endRun(const std::string& error)
{
    if (!error.empty())
        showErrorReport(error);
    m_waitTimer->stop();
    gauge->setWaitSeconds(0);
    showReads();
    // A drive chosen in the settings dialog during the run applies from now on.
    state().settings.drive = m_settingsDuringRun.drive;
    state().scanRoot = m_scanRootDuringRun;
    enableSaveReport();
    if (m_closeRequested)
        close();
    // Input that stops the command before it starts anything (a list that cannot be read, a
    // checksum the system refuses) is said in the standard error report.
    if (const std::string& outcome = m_session.lastOutcome().error; !outcome.empty())
        showErrorReport(outcome);
    m_needed = {};
    emit commandEnded();
}

bool MainWindow::showBox(const BoxRequest& box)
{
    // A summary while the user works in another window: the run has ended, and they are told.
    if (box.kind == BoxRequest::Kind::Information && !isActiveWindow())
        notifyRunEnded(box);
    bool answer = false;
    guarded([&] { answer = orbitest::showBox(m_boxes, box); });
    return answer;
}

void MainWindow::updateShown()
{
    // The tree stays usable during a run; the compare reads its directory when it needs it.
    guarded([&] { m_reference.set(directoryTree->currentDirectory(), directoryTree->currentDrive()); });
}

void MainWindow::showUpdate(ScanUpdate& update)
{
    m_pendingPassed.takeLater(update.passed);
    m_pendingFailed.takeLater(update.failed);
    // A box and the command's end show the lists as they are; other takes keep to the lists' pace.
    showLists(update.box.has_value() || update.finished);
    if (update.progress)
        gauge->setProgress(*update.progress);
    if (update.color)
        gauge->setColor(*update.color);
    if (update.activity) {
        m_activity = *update.activity;
        showReads();
    }
    if (update.scanCaption) {
        scanButton->setText(withMnemonic(QString::fromStdString(*update.scanCaption)));
        updateScanButton();
    }
    for (Counter item :
        { Counter::PassedDirectories, Counter::PassedFiles, Counter::FailedDirectories, Counter::FailedFiles }) {
        if (const auto& caption = update.counter(item))
            setCounter(item, *caption);
    }
}

void MainWindow::notifyRunEnded(const BoxRequest& summary)
{
    const QString text = QString::fromStdString(summary.text);
    m_notifyRunEnded(QStringLiteral("Orbitest: ") + QString(QChar::fromLatin1(m_worker->scannedDrive()))
            + QStringLiteral(": scan ended"),
        text.section(QStringLiteral("\r\n"), 0, 0));
}

void MainWindow::showLists(bool now)
{
    if (m_pendingPassed.empty() && m_pendingFailed.empty())
        return;
    const auto startsWithClear = [](const ListChanges& changes) {
        return !changes.empty() && changes.changes.front().kind == ListChange::Kind::Clear;
    };
    // Short lists, and lists a new command has cleared, change at once (the pump keeps to frames).
    const std::size_t rows = m_passedModel->count() + m_failedModel->count();
    const qint64 due = FrameMs * static_cast<qint64>(rows / ListRowsPerFrame);
    const qint64 since = m_listsShown.isValid() ? m_listsShown.elapsed() : due;
    now = now || startsWithClear(m_pendingPassed) || startsWithClear(m_pendingFailed);
    if (!now && since < due) {
        if (!m_listTimer->isActive())
            m_listTimer->start(static_cast<int>(due - since));
        return;
    }
    m_listTimer->stop();
    m_listsShown.restart();
    if (!m_pendingPassed.empty())
        m_passedModel->apply(m_pendingPassed);
    if (!m_pendingFailed.empty())
        m_failedModel->apply(m_pendingFailed);
    m_pendingPassed = {};
    m_pendingFailed = {};
}

void MainWindow::showWaiting()
{
    const std::int64_t waited = m_worker->waitingFor(m_clock.nsecsElapsed());
    gauge->setWaitSeconds(static_cast<int>(waited / 1'000'000'000));
    m_readRate.sample(state().bytesRead.load(std::memory_order_relaxed), m_clock.nsecsElapsed());
    showReads();
}

void MainWindow::showReads()
{
    // While a command reads, the reads follow its activity (the panel's hint holds all of it,
    // should the panel be too narrow); at its end the activity stands alone again.
    QString text = QString::fromStdString(m_activity);
    QString reads;
    if (m_worker->running() && m_readRate.bytesRead() > 0)
        reads
            = QString::fromStdString(readProgressText(m_readRate.bytesRead(), m_readRate.bytesPerSecond(), m_readGoal));
    if (!reads.isEmpty())
        text += QStringLiteral("  ") + reads;
    statusBar->setPanelText(1, text);
    statusBar->panel(1)->setToolTip(reads);
}

void MainWindow::refreshDrives()
{
    if (!m_driveSource || m_worker->running())
        return;
    m_drives = m_driveSource();
    for (const auto& [letter, folder] : m_droppedFolders)
        m_drives.map(letter, folder);
    useDrives();
}

void MainWindow::useDrives()
{
    // The file systems read m_drives itself.
    driveBox->setDrives(m_drives);
}

QString MainWindow::droppedFolder(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1 || !mime->urls().front().isLocalFile())
        return {};
    const QFileInfo folder(mime->urls().front().toLocalFile());
    return folder.isDir() ? folder.canonicalFilePath() : QString();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!m_worker->running() && !droppedFolder(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QString folder = droppedFolder(event->mimeData());
    if (m_worker->running() || folder.isEmpty())
        return;
    event->acceptProposedAction();
    guarded([&] {
        const std::string path = QFile::encodeName(folder).toStdString();
        char letter = '\0';
        for (const Drive& drive : m_drives.drives())
            if (drive.root == path)
                letter = drive.letter;
        for (char free = 'D'; letter == '\0' && free <= 'Z'; ++free)
            if (!m_drives.find(free))
                letter = free;
        if (letter == '\0')
            throw std::runtime_error("No drive letter is free for " + path);
        if (!m_drives.find(letter) || m_drives.find(letter)->root != path) {
            m_droppedFolders.emplace_back(letter, path);
            m_drives.map(letter, path);
            useDrives();
        }
        driveBox->setDrive(letter);
        showDriveInTree();
    });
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

void MainWindow::setDriveEntryCaption(const std::string& caption)
{
    driveEntryAction->setText(QString::fromStdString(caption));
}

void MainWindow::updateScanButton()
{
    // Enabled while it can act: idle and a command can start (a drive is configured), or a
    // command runs and the button is its STOP.
    scanButton->setEnabled(m_worker->running() || commands().canStart());
}

void MainWindow::setCounter(Counter item, const std::string& caption)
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
