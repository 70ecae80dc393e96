#include "FileDialogs.h"

#include "WindowPlacement.h"

#include "checksums/ChecksumListFile.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QVBoxLayout>

#include <functional>

namespace orbitest {

namespace {

// A file dialog of Qt's own (the same on every desktop), fitted to the screen; the chosen path, or
// empty when cancelled.
QString runFileDialog(QWidget* parent, const QString& title, QFileDialog::AcceptMode mode, QFileDialog::FileMode files,
    const QString& start, const QString& filters = {})
{
    // The QPointer because the window may go while the dialog runs.
    QPointer<QFileDialog> dialog = new QFileDialog(parent, title);
    const auto destroy = qScopeGuard([&dialog] { delete dialog.data(); });
    dialog->setObjectName(QStringLiteral("fileDialog"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(files);
    if (files == QFileDialog::Directory)
        dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!filters.isEmpty())
        dialog->setNameFilters(filters.split(QStringLiteral(";;")));
    if (QFileInfo(start).isDir())
        dialog->setDirectory(start);
    else
        dialog->selectFile(start);
    if (execOnScreen(*dialog, parent) != QDialog::Accepted || !dialog || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

// A line for a path with a Browse button beside it that asks with choose.
QWidget* pathRow(QWidget* parent, QLineEdit* edit, const std::function<QString(const QString&)>& choose)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Room for a path, and for what an empty one means, at any scale.
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 32);
    layout->addWidget(edit, 1);
    auto* browse = new QPushButton(QStringLiteral("Browse ..."), row);
    browse->setObjectName(edit->objectName() + QStringLiteral("Browse"));
    QObject::connect(browse, &QPushButton::clicked, edit, [edit, choose] {
        if (const QString chosen = choose(edit->text()); !chosen.isEmpty())
            edit->setText(QDir::toNativeSeparators(chosen));
    });
    layout->addWidget(browse);
    return row;
}

// A form whose labels stand above their fields, so that it fits a narrow screen.
QFormLayout* narrowForm()
{
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    return form;
}

QDialogButtonBox* okCancel(QDialog* dialog, const QString& ok)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(ok);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

int execOnScreen(QDialog& dialog, QWidget* parent)
{
    dialog.ensurePolished();
    dialog.adjustSize();
    placeCentred(&dialog, parent);
    return dialog.exec();
}

QString WidgetFileDialogs::checksumListToOpen(const QString& directory, const QString& suggested)
{
    // The names verify looks for (a bag's bagit.txt as it stands in the bag's own folder).
    QStringList names { QStringLiteral("*SUMS"), QStringLiteral("*sums"), QStringLiteral("*sum.txt") };
    for (const std::string_view name : ChecksumListNames)
        if (name.substr(0, 2) != "*/")
            names << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    names.removeDuplicates();
    return runFileDialog(m_parent, QStringLiteral("Verify checksums"), QFileDialog::AcceptOpen,
        QFileDialog::ExistingFile, suggested.isEmpty() ? directory : QDir(directory).filePath(suggested),
        QStringLiteral("Checksum lists (") + names.join(QLatin1Char(' ')) + QStringLiteral(");;All files (*)"));
}

QString WidgetFileDialogs::checksumListToSave(const QString& suggested)
{
    return runFileDialog(m_parent, QStringLiteral("Create checksum list"), QFileDialog::AcceptSave,
        QFileDialog::AnyFile, suggested,
        QStringLiteral("SHA-256 (*.sha256);;SHA-512 (*.sha512);;SHA-1 (*.sha1);;MD5 (*.md5);;hashdeep "
                       "(*.hashdeep);;All files (*)"));
}

std::optional<RescueChoice> WidgetFileDialogs::rescueChoice(const RescueChoice& defaults)
{
    QPointer<QDialog> dialog = new QDialog(m_parent);
    const auto destroy = qScopeGuard([&dialog] { delete dialog.data(); });
    dialog->setObjectName(QStringLiteral("rescueDialog"));
    dialog->setWindowTitle(QStringLiteral("Rescue to folder"));
    auto* folder = new QLineEdit(QDir::toNativeSeparators(defaults.folder), dialog);
    folder->setObjectName(QStringLiteral("rescueFolder"));
    auto* onlyDamaged = new QCheckBox(QStringLiteral("Copy only the files that cannot be read cleanly"), dialog);
    onlyDamaged->setObjectName(QStringLiteral("onlyDamaged"));
    onlyDamaged->setChecked(defaults.onlyDamaged);
    auto* retries = new QSpinBox(dialog);
    retries->setObjectName(QStringLiteral("retries"));
    retries->setRange(0, 99);
    retries->setValue(defaults.retries);
    auto* maxTime = new QSpinBox(dialog);
    maxTime->setObjectName(QStringLiteral("maxTime"));
    maxTime->setRange(0, 1'000'000);
    maxTime->setSuffix(QStringLiteral(" s"));
    maxTime->setSpecialValueText(QStringLiteral("no limit"));
    maxTime->setValue(defaults.maxTimeSeconds);
    auto* openAtEnd = new QCheckBox(QStringLiteral("Open the folder when the rescue has ended"), dialog);
    openAtEnd->setObjectName(QStringLiteral("openFolderAtEnd"));
    openAtEnd->setChecked(defaults.openFolderAtEnd);
    // Short enough for a narrow screen; the hint says what a bag holds.
    auto* bag = new QCheckBox(QStringLiteral("Make the folder a BagIt &bag"), dialog);
    bag->setToolTip(QStringLiteral("The copies below data/, with a SHA-512 manifest of the bytes copied"));
    bag->setObjectName(QStringLiteral("rescueBag"));
    bag->setChecked(defaults.bag);

    QWidget* parent = m_parent;
    QFormLayout* form = narrowForm();
    form->addRow(QStringLiteral("&Folder:"), pathRow(dialog, folder, [parent](const QString& from) {
        return runFileDialog(parent, QStringLiteral("Rescue to folder"), QFileDialog::AcceptOpen,
            QFileDialog::Directory, from.isEmpty() ? QDir::homePath() : from);
    }));
    form->addRow(QString(), onlyDamaged);
    form->addRow(QStringLiteral("&Retries over what is still unread:"), retries);
    form->addRow(QStringLiteral("&Time one file may take:"), maxTime);
    form->addRow(QString(), bag);
    form->addRow(QString(), openAtEnd);
    auto* buttons = okCancel(dialog, QStringLiteral("Rescue"));
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // A rescue needs a folder to go to.
    const auto needFolder
        = [folder, buttons] { buttons->button(QDialogButtonBox::Ok)->setEnabled(!folder->text().trimmed().isEmpty()); };
    QObject::connect(folder, &QLineEdit::textChanged, dialog, needFolder);
    needFolder();
    if (execOnScreen(*dialog, m_parent) != QDialog::Accepted || !dialog)
        return std::nullopt;
    return RescueChoice { QDir::fromNativeSeparators(folder->text().trimmed()), onlyDamaged->isChecked(),
        retries->value(), maxTime->value(), openAtEnd->isChecked(), bag->isChecked() };
}

std::optional<SurfaceChoice> WidgetFileDialogs::surfaceChoice(const SurfaceChoice& defaults)
{
    QPointer<QDialog> dialog = new QDialog(m_parent);
    const auto destroy = qScopeGuard([&dialog] { delete dialog.data(); });
    dialog->setObjectName(QStringLiteral("surfaceDialog"));
    dialog->setWindowTitle(QStringLiteral("Surface scan"));
    auto* image = new QLineEdit(QDir::toNativeSeparators(defaults.image), dialog);
    image->setObjectName(QStringLiteral("surfaceImage"));
    image->setPlaceholderText(QStringLiteral("the drive's own disc"));
    auto* mapFile = new QLineEdit(QDir::toNativeSeparators(defaults.mapFile), dialog);
    mapFile->setObjectName(QStringLiteral("surfaceMapFile"));
    mapFile->setPlaceholderText(QStringLiteral("none"));

    QWidget* parent = m_parent;
    QFormLayout* form = narrowForm();
    form->addRow(QStringLiteral("&Image file to scan instead:"), pathRow(dialog, image, [parent](const QString& from) {
        return runFileDialog(parent, QStringLiteral("Disc image to scan"), QFileDialog::AcceptOpen,
            QFileDialog::ExistingFile, from.isEmpty() ? QDir::homePath() : from,
            QStringLiteral("Disc images (*.iso *.img *.bin *.udf);;All files (*)"));
    }));
    form->addRow(
        QStringLiteral("&Map file (GNU ddrescue) to write:"), pathRow(dialog, mapFile, [parent](const QString& from) {
            return runFileDialog(parent, QStringLiteral("Map file to write"), QFileDialog::AcceptSave,
                QFileDialog::AnyFile, from.isEmpty() ? QDir::home().filePath(QStringLiteral("disc.map")) : from,
                QStringLiteral("Map files (*.map *.mapfile *.log);;All files (*)"));
        }));
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addWidget(okCancel(dialog, QStringLiteral("Scan")));
    if (execOnScreen(*dialog, m_parent) != QDialog::Accepted || !dialog)
        return std::nullopt;
    return SurfaceChoice { QDir::fromNativeSeparators(image->text().trimmed()),
        QDir::fromNativeSeparators(mapFile->text().trimmed()) };
}

} // namespace orbitest
