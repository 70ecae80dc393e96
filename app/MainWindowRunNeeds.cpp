// What a command asks for before it starts, as its row says: which checksum list to verify
// against, where to save a new one, the rescue's target folder, the surface scan's medium.
#include "MainWindow.h"

#include "FileDialogs.h"

#include "checksums/ChecksumListFile.h"
#include "checksums/HashAlgorithm.h"
#include "checksums/openssl/OpenSslDigest.h"
#include "engine/DriveLetters.h"
#include "platform/sectors/DirectSectorReader.h"
#include "platform/sectors/RescueBagInfo.h"
#include "platform/sectors/RescueTargetFolder.h"
#include "platform/sectors/SurfaceMapFile.h"
#include "platform/sectors/SurfaceMedium.h"
#include "report/file/ChecksumListFileWriter.h"

#include "session/RunRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orbitest {

namespace {

// The algorithm a list's name calls for, by the rule verify reads a list's name with (so that a
// list saved as B2SUMS or disc.md5 holds what its name says); SHA-256 for every other name.
HashAlgorithm algorithmForListName(const QString& path)
{
    // Only the last part of the path counts, so /home/u/disc.md5 is judged as "disc.md5". The view
    // points into name, which has to stay alive until the call returns.
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    return algorithmOfListName(std::string_view(name.constData(), static_cast<std::size_t>(name.size())))
        .value_or(HashAlgorithm::Sha256);
}

// Makes a relative path absolute against the current directory, then turns it into the bytes the
// file system uses for names, which the non-Qt classes below take as std::string.
std::string nativeBytes(const QString& path)
{
    return QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
}

} // namespace

// Null puts the window's own dialogs back. The window does not take ownership of the dialogs
// passed in, so they must outlive their use here.
void MainWindow::setFileDialogs(FileDialogs* dialogs)
{
    m_fileDialogs = dialogs ? dialogs : m_widgetDialogs.get();
}

// False means the command must not start: either the user cancelled, which stays silent, or
// refuseRun has already reported why. The request receives plain pointers to objects that needed
// owns. runCommand moves needed into m_needed once the worker has started, and moving the
// unique_ptrs leaves those addresses valid.
bool MainWindow::askForNeeds(CommandRequest& request, NeededObjects& needed)
{
    const CommandNeeds& needs = commandRow(request.command).needs;
    if (needs.checksumList) {
        std::string list;
        // The list is declared outside the guarded block, so an exception inside leaves it empty
        // and ends the command the way a cancelled dialog does.
        guarded([&] {
            refreshDrives();
            list = chooseChecksumList();
        });
        if (list.empty())
            return false;
        request.verify = { .checksumList = list, .strict = false };
    }
    if (needs.outputFile) {
        QString path;
        guarded([&] {
            refreshDrives();
            const Drive* drive = drives().find(driveOfRoot(state().scanRoot));
            QString name = drive && !drive->label.empty() ? QString::fromStdString(drive->label)
                                                          : QString(QLatin1Char(driveOfRoot(state().scanRoot)));
            // QDir::filePath would take a slash in the label for a directory: "AC/DC" is suggested
            // as AC_DC.sha256 in the home directory.
            name.replace(QLatin1Char('/'), QLatin1Char('_'));
            path = m_fileDialogs->checksumListToSave(QDir::home().filePath(name + QStringLiteral(".sha256")));
        });
        if (path.isEmpty())
            return false;
        const std::string native = nativeBytes(path);
        // The target is checked before the worker starts, so a failure becomes a refusal that Save
        // report can save, instead of an error in the middle of a run.
        auto file = std::make_unique<ChecksumListFileWriter>(native);
        if (const std::string error = file->check(); !error.empty()) {
            refuseRun(request.command, error);
            return false;
        }
        // The writer is lent as a plain pointer while file still owns it; the move into needed
        // below keeps the object where it is. listEntry is the Windows path of the new list
        // itself, or empty when the drive table has none for it.
        request.hash = {
            .algorithm = algorithmForListName(path),
            // A list saved as *.hashdeep is hashdeep's, as verify finds such a list.
            .format = path.endsWith(QStringLiteral(".hashdeep"), Qt::CaseInsensitive) ? ChecksumListForm::Hashdeep
                                                                                      : ChecksumListForm::Coreutils,
            .writer = file.get(),
            .listEntry = drives().toWindows(native).value_or(std::string()),
        };
        needed.writer = std::move(file);
    }
    // This need and the next return directly, so a row that set both would be asked for the folder
    // only.
    if (needs.targetFolder)
        return askForTargetFolder(request, needed);
    if (needs.medium)
        return openMedium(request, needed);
    return true;
}

// Settles which device or image to read, opens it, then opens the optional map file. Each failure
// after the dialog goes through refuseRun, so the worker is never started with a half-filled
// request.
bool MainWindow::openMedium(CommandRequest& request, NeededObjects& needed)
{
    // What orbitest-cli's surface scan is told with --image and --map-file, asked first.
    std::optional<SurfaceChoice> choice;
    guarded([&] { choice = m_fileDialogs->surfaceChoice(m_surfaceChoice); });
    if (!choice)
        return false;
    // Kept even if a later step refuses, so that the next dialog starts from the same answers.
    m_surfaceChoice = *choice;
    MediumLocation location;
    // An image file takes precedence: the drive table is not consulted, and the scan root's drive
    // need not be present.
    if (!choice->image.isEmpty()) {
        location.device = nativeBytes(choice->image);
    } else {
        guarded([&] {
            refreshDrives();
            const Drive* drive = drives().find(driveOfRoot(state().scanRoot));
            location = drive
                ? mediumOfDrive(*drive)
                : MediumLocation { {}, "drive " + state().scanRoot.substr(0, 2) + " is not in the drive table" };
        });
        if (!location.error.empty()) {
            refuseRun(
                request.command, location.error + ". The surface scan reads a whole disc, or the image file you give.");
            return false;
        }
    }
    MediumOpening opening = openSurfaceMedium(location.device);
    if (!opening.reader) {
        refuseRun(request.command, opening.error);
        return false;
    }
    // Opened after the medium, so that a medium which cannot be opened ends the command before the
    // map file is touched.
    if (!choice->mapFile.isEmpty()) {
        std::string error;
        needed.mapFile = SurfaceMapFile::open(nativeBytes(choice->mapFile), error);
        if (!needed.mapFile) {
            refuseRun(request.command, error);
            return false;
        }
        request.surface.mapOutput = needed.mapFile.get();
        request.surface.mapFile = choice->mapFile.toStdString();
    }
    // The reader and mapper change owner first, and the request then takes its pointers from
    // needed, because opening holds nothing after the moves. A medium that is set also makes
    // runOnWorker use its size as the read goal.
    needed.medium = std::move(opening.reader);
    needed.mapper = std::move(opening.mapper);
    request.surface.medium = needed.medium.get();
    request.surface.mapper = needed.mapper.get();
    request.surface.mediumName = choice->image.isEmpty() ? location.device : choice->image.toStdString();
    request.surface.image = !choice->image.isEmpty();
    return true;
}

// Asks for the rescue's options, opens the target folder against the source drive's root and fills
// request.rescue with pointers into needed.
bool MainWindow::askForTargetFolder(CommandRequest& request, NeededObjects& needed)
{
    // What orbitest-cli's rescue is told with --to, --only-damaged, --retries and --max-time.
    std::optional<RescueChoice> choice;
    std::string driveRoot;
    guarded([&] {
        refreshDrives();
        driveRoot = drives().toNative(state().scanRoot).path;
        RescueChoice defaults = m_rescueChoice;
        // The home directory is only the first suggestion; after that m_rescueChoice brings back
        // the folder used last.
        if (defaults.folder.isEmpty())
            defaults.folder = QDir::homePath();
        choice = m_fileDialogs->rescueChoice(defaults);
    });
    if (!choice || choice->folder.isEmpty())
        return false;
    m_rescueChoice = *choice;
    const std::string native = nativeBytes(choice->folder);
    RescueTargetFolder::Opening opening = RescueTargetFolder::open(native, driveRoot);
    if (!opening.folder) {
        refuseRun(request.command, opening.error);
        return false;
    }
    needed.folder = std::move(opening.folder);
    needed.source = std::make_unique<DriveSectorOpener>(drives());
    RescueOptions options;
    options.onlyDamaged = choice->onlyDamaged;
    options.passes.retries = choice->retries;
    // Widened before the multiplication: 3 seconds are already 3,000,000,000 ns, more than a
    // 32-bit int holds.
    options.passes.maxTimeNs = std::int64_t { choice->maxTimeSeconds } * 1'000'000'000;
    request.rescue = { needed.folder.get(), needed.source.get(), choice->folder.toStdString(), options };
    // Made absolute for the folder opening in endRun, which skips that step when the string is
    // empty.
    needed.openAtEnd = choice->openFolderAtEnd ? QFileInfo(choice->folder).absoluteFilePath() : QString();
    const Drive* scanned = drives().find(state().scanRoot.front());
    // The bag's information describes the scanned drive, so without an entry in the drive table no
    // bag is set up, and the rescue runs without one.
    if (choice->bag && scanned) {
        needed.bagDigests = std::make_unique<OpenSslDigestFactory>();
        // The settings keep a plain pointer to the digest factory, so both are stored in needed
        // and live until endRun clears it.
        needed.bag = std::make_unique<RescueBagSettings>(RescueBagSettings { needed.bagDigests.get(),
            rescueBagInfo(*scanned, runDate(), "Orbitest " + QCoreApplication::applicationVersion().toStdString()) });
        // Has to follow the assignment of request.rescue above, which replaces the whole
        // structure.
        request.rescue.bag = needed.bag.get();
    }
    return true;
}

// The dialog works with native paths while the session works with Windows paths, so the path is
// converted on the way in and back on the way out. An empty result stands for a cancelled dialog
// and for a file that has no Windows path in the drive table.
std::string MainWindow::chooseChecksumList()
{
    const std::string& root = state().scanRoot;
    const NativePath native = drives().toNative(root);
    // The dialog opens in the home directory when the scan root cannot be mapped to a native path.
    const QString directory = native.error == 0 ? QFile::decodeName(native.path.c_str()) : QDir::homePath();
    QString suggested;
    if (const std::string found = findChecksumList(m_session.fileSystem(), root); !found.empty())
        suggested = QFile::decodeName(found.substr(root.size()).c_str());
    const QString chosen = m_fileDialogs->checksumListToOpen(directory, suggested);
    if (chosen.isEmpty())
        return {};
    return drives().toWindows(nativeBytes(chosen)).value_or(std::string());
}

} // namespace orbitest
