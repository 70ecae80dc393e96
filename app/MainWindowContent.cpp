// The window's content commands: Verify checksums ..., Create checksum list ... and Compare
// content with selected directory. The first two ask their question (which list, where to save
// it) before anything starts; then each runs like a scan command, through the same guard.
#include "MainWindow.h"

#include "DriveBox.h"
#include "FileDialogs.h"

#include "checksums/ChecksumListFile.h"
#include "report/file/ChecksumListFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orbitest {

namespace {

// The algorithm a list's name calls for: its ending (".md5", ".sha1", ".sha512") or its
// coreutils name (MD5SUMS, SHA1SUMS, SHA512SUMS); SHA-256 for every other name.
HashAlgorithm algorithmForListName(const QString& path)
{
    const QString name = QFileInfo(path).fileName().toLower();
    for (HashAlgorithm algorithm : { HashAlgorithm::Md5, HashAlgorithm::Sha1, HashAlgorithm::Sha512 }) {
        const QString option = QString::fromLatin1(optionName(algorithm).data(), optionName(algorithm).size());
        if (name.endsWith(QLatin1Char('.') + option) || name == option + QStringLiteral("sums"))
            return algorithm;
    }
    return HashAlgorithm::Sha256;
}

std::string nativeBytes(const QString& path)
{
    return QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
}

} // namespace

void MainWindow::setFileDialogs(FileDialogs* dialogs)
{
    m_fileDialogs = dialogs ? dialogs : m_widgetDialogs.get();
}

void MainWindow::verifyChecksums()
{
    ContentCommands& content = *m_session.content();
    if (!content.canStart())
        return;
    std::string list;
    guarded([&] {
        refreshDrives();
        list = chooseChecksumList();
    });
    if (list.empty())
        return;
    const bool ran = runOnWorker(
        ContentCommand::Verify, [&] { return content.canStart(); },
        [&content, list] { (void)content.verify({ .checksumList = list, .strict = false }); });
    // A list that cannot be read stops the command before it starts anything.
    if (ran && !content.lastOutcome().error.empty())
        showErrorReport(content.lastOutcome().error);
}

std::string MainWindow::chooseChecksumList()
{
    const std::string& root = state().scanRoot;
    const NativePath native = drives().toNative(root);
    const QString directory = native.error == 0 ? QFile::decodeName(native.path.c_str()) : QDir::homePath();
    QString suggested;
    if (const std::string found = findChecksumList(m_session.fileSystem(), root); !found.empty())
        suggested = QFile::decodeName(found.substr(root.size()).c_str());
    const QString chosen = m_fileDialogs->checksumListToOpen(directory, suggested);
    if (chosen.isEmpty())
        return {};
    return drives().toWindows(nativeBytes(chosen)).value_or(std::string());
}

void MainWindow::createChecksumList()
{
    ContentCommands& content = *m_session.content();
    if (!content.canStart())
        return;
    QString path;
    guarded([&] {
        refreshDrives();
        const Drive* drive = drives().find(state().scanRoot.front());
        QString name = drive && !drive->label.empty() ? QString::fromStdString(drive->label)
                                                      : QString(QLatin1Char(state().scanRoot.front()));
        name.replace(QLatin1Char('/'), QLatin1Char('_'));
        path = m_fileDialogs->checksumListToSave(QDir::home().filePath(name + QStringLiteral(".sha256")));
    });
    if (path.isEmpty())
        return;
    const std::string native = nativeBytes(path);
    ChecksumListFileWriter writer(native);
    if (const std::string error = writer.check(); !error.empty()) {
        showErrorReport(error);
        return;
    }
    const HashOptions options {
        .algorithm = algorithmForListName(path),
        .writer = &writer,
        .listEntry = drives().toWindows(native).value_or(std::string()),
    };
    runOnWorker(
        ContentCommand::Hash, [&] { return content.canStart(); },
        [&content, &options] { (void)content.hash(options); });
}

void MainWindow::compareContent()
{
    ContentCommands& content = *m_session.content();
    runOnWorker(
        ContentCommand::CompareContent, [&] { return content.canStartCompare(); },
        [&content] { (void)content.compareContent(); });
}

} // namespace orbitest
