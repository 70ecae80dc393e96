// The window's drives: the drive box and the directory tree kept on one drive, the drive table
// read again before a command, and a folder or a mounted disc dropped onto the window.
#include "MainWindow.h"

#include "DirectoryTree.h"
#include "DriveBox.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <stdexcept>

namespace orbitest {

void MainWindow::showInitialDirectory()
{
    // The tree opens where the program was started, on the drive that holds that directory;
    // failing that at the root of C:, failing that empty. Nothing is reported: the user has
    // not asked for a drive yet.
    const std::string cwd = QDir::currentPath().toStdString();
    const std::optional<std::string> windows = m_drives.toWindows(cwd);
    try {
        directoryTree->showDirectory(windows ? windows->front() : 'C', cwd);
    } catch (const std::exception&) {
        try {
            directoryTree->setDrive('C');
        } catch (const std::exception&) {
        }
    }
    driveBox->setDrive(directoryTree->drive());
}

void MainWindow::showDriveInTree()
{
    guarded([&] {
        try {
            directoryTree->setDrive(driveBox->drive());
        } catch (...) {
            // The tree still shows its old drive; so does the box, so the two never disagree.
            driveBox->setDrive(directoryTree->drive());
            throw;
        }
    });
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

} // namespace orbitest
