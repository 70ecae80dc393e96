#include "DirectoryTree.h"

#include "engine/DriveLetters.h"

#include "platform/DriveReadiness.h"
#include "platform/NativeNames.h"
#include "platform/WinErrors.h"

#include <QAbstractFileIconProvider>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTimer>

#include <cerrno>
#include <dirent.h>
#include <stdexcept>

namespace orbitest {

namespace {

bool isBelow(const QString& path, const QString& root)
{
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/')) && path != root;
    return path.startsWith(root + QLatin1Char('/'));
}

} // namespace

// Folder icons from the style, closed and (for an expanded folder) open. The model asks for an
// icon and a kind of every entry it lists, in its own thread; the default provider guesses both
// from the start of each file's contents, which opens and reads every file of a listed folder
// (slow on a disc, a hang on a damaged one, and a close that waits for it). These answers need no
// look at the entry at all. The icon is made once, in the window's thread.
class FolderIcons final : public QAbstractFileIconProvider {
public:
    explicit FolderIcons(const QStyle* style)
    {
        m_folder.addPixmap(style->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16), QIcon::Normal, QIcon::Off);
        m_folder.addPixmap(style->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Normal, QIcon::On);
    }

    QIcon icon(IconType) const override { return m_folder; }
    QIcon icon(const QFileInfo&) const override { return m_folder; }
    QString type(const QFileInfo& info) const override
    {
        return info.isDir() ? QStringLiteral("Folder") : QStringLiteral("File");
    }

private:
    QIcon m_folder;
};

// Hides everything of the file system model but the drive's root, the directories below it,
// and the root's ancestors (which the model needs to reach it). The root itself shows as "E:\".
class DriveRootProxy : public QSortFilterProxyModel {
public:
    explicit DriveRootProxy(QFileSystemModel* files, QObject* parent)
        : QSortFilterProxyModel(parent)
        , m_files(files)
    {
        setSourceModel(files);
    }

    void setRoot(const QString& root, char letter)
    {
        m_root = root;
        m_rootName = QString::fromStdString(driveRoot(letter));
        invalidateFilter();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (index.column() == 0 && (role == Qt::DisplayRole || role == Qt::ToolTipRole)) {
            const QString path = m_files->filePath(mapToSource(index));
            if (path == m_root)
                return m_rootName;
            // Names three levels down show two letters in so narrow a tree: the full path reads
            // in the item's tooltip, in the program's own form ("E:\Data\Disc1").
            if (role == Qt::ToolTipRole && isBelow(path, m_root)) {
                QString below = path.mid(m_root == QLatin1String("/") ? 1 : m_root.size() + 1);
                return m_rootName + below.replace(QLatin1Char('/'), QLatin1Char('\\'));
            }
        }
        return QSortFilterProxyModel::data(index, role);
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override
    {
        if (m_root.isEmpty())
            return false;
        const QString path = m_files->filePath(m_files->index(sourceRow, 0, sourceParent));
        return path == m_root || isBelow(path, m_root) || isBelow(m_root, path);
    }

private:
    QFileSystemModel* m_files;
    QString m_root;
    QString m_rootName;
};

QString ioErrorText(int windowsError)
{
    return QStringLiteral("I/O error %1").arg(windowsError);
}

DirectoryTree::DirectoryTree(const DriveTable& drives, QWidget* parent)
    : QTreeView(parent)
    , m_drives(drives)
    , m_icons(std::make_unique<FolderIcons>(style()))
    , m_files(new QFileSystemModel(this))
    , m_proxy(new DriveRootProxy(m_files, this))
{
    m_files->setIconProvider(m_icons.get());
    m_files->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_files->setReadOnly(true);
    m_proxy->setDynamicSortFilter(true);
    m_proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    setModel(m_proxy);
    m_proxy->sort(0, Qt::AscendingOrder);
    for (int column = 1; column < m_files->columnCount(); ++column)
        hideColumn(column);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);

    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& folder, int first, int last) {
        if (folder == rootIndex() || isExpanded(folder)) {
            for (int row = first; row <= last; ++row)
                listChildrenAhead(m_proxy->index(row, 0, folder));
        }
        keepSelectionInView();
    });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& folder) {
        for (int row = 0; row < m_proxy->rowCount(folder); ++row)
            listChildrenAhead(m_proxy->index(row, 0, folder));
    });
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, &DirectoryTree::keepSelectionInView);
    connect(m_files, &QFileSystemModel::directoryLoaded, this, &DirectoryTree::keepSelectionInView);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_followSelection = false; });
}

DirectoryTree::~DirectoryTree()
{
    // The model's listing thread asks the icons; it ends with the model, before they go.
    setModel(nullptr);
    delete m_proxy;
    delete m_files;
}

void DirectoryTree::listChildrenAhead(const QModelIndex& folder)
{
    const QModelIndex source = m_proxy->mapToSource(folder);
    if (source.isValid() && m_files->canFetchMore(source))
        m_files->fetchMore(source);
}

void DirectoryTree::keepSelectionInView()
{
    if (!m_followSelection)
        return;
    // After the views have taken in the change that called for it.
    QTimer::singleShot(0, this, [this] {
        if (m_followSelection && currentIndex().isValid())
            scrollTo(currentIndex());
    });
}

void DirectoryTree::mousePressEvent(QMouseEvent* event)
{
    m_followSelection = false;
    QTreeView::mousePressEvent(event);
}

void DirectoryTree::keyPressEvent(QKeyEvent* event)
{
    m_followSelection = false;
    QTreeView::keyPressEvent(event);
}

void DirectoryTree::wheelEvent(QWheelEvent* event)
{
    m_followSelection = false;
    QTreeView::wheelEvent(event);
}

std::string DirectoryTree::enterableRoot(char letter) const
{
    // A drive that is not there says so, and where it points.
    if (const std::optional<DriveNotReady> notReady = driveNotReady(m_drives, letter))
        throw std::runtime_error(notReady->text);
    const Drive* drive = m_drives.find(letter);
    // Entering the drive is listing its root: a drive whose root cannot be opened is refused
    // here, before the tree lets go of what it shows.
    DIR* dir = ::opendir(drive->root.c_str());
    if (!dir)
        throw std::runtime_error(ioErrorText(winErrorFromErrno(errno)).toStdString());
    ::closedir(dir);
    return drive->root;
}

void DirectoryTree::setDrive(char letter)
{
    const char upper = upperDriveLetter(letter);
    if (upper == 0 || upper == m_drive)
        return;
    const std::string root = enterableRoot(upper);
    rebuild(upper, root, QString());
}

void DirectoryTree::showDirectory(char letter, const std::string& nativeDirectory)
{
    const char upper = upperDriveLetter(letter);
    if (upper == 0)
        return;
    const std::string root = enterableRoot(upper);
    rebuild(upper, root, QString::fromStdString(nativeDirectory));
}

void DirectoryTree::rebuild(char letter, const std::string& root, const QString& select)
{
    m_drive = letter;
    m_root = QString::fromStdString(normalizedDirectory(root));
    const QModelIndex sourceRoot = m_files->setRootPath(m_root);
    m_proxy->setRoot(m_root, letter);
    setRootIndex(m_proxy->mapFromSource(sourceRoot.parent()));
    collapseAll();
    const QString target = (select == m_root || isBelow(select, m_root)) ? select : m_root;
    selectNative(target);
}

void DirectoryTree::selectNative(const QString& path)
{
    const QModelIndex index = m_proxy->mapFromSource(m_files->index(path));
    if (!index.isValid())
        return;
    for (QModelIndex up = index.parent(); up.isValid() && up != rootIndex(); up = up.parent())
        expand(up);
    expand(index);
    setCurrentIndex(index);
    scrollTo(index);
    m_followSelection = true;
}

QString DirectoryTree::currentNativeDirectory() const
{
    if (m_drive == 0)
        return {};
    const QModelIndex index = currentIndex();
    if (!index.isValid())
        return m_root;
    const QString path = m_files->filePath(m_proxy->mapToSource(index));
    return (path == m_root || isBelow(path, m_root)) ? path : m_root;
}

std::string DirectoryTree::currentDirectory() const
{
    if (m_drive == 0)
        return {};
    const QString path = currentNativeDirectory();
    std::string windows = driveRoot(m_drive);
    if (path != m_root) {
        const qsizetype skip = m_root == QLatin1String("/") ? 1 : m_root.size() + 1;
        windows += windowsRelativePath(path.mid(skip).toStdString());
    }
    return windows;
}

bool DirectoryTree::selectDirectory(const std::string& windowsPath)
{
    const NativePath native = m_drives.toNative(windowsPath);
    if (native.error != 0 || m_drive == 0
        || upperDriveLetter(windowsPath.empty() ? '\0' : windowsPath.front()) != m_drive)
        return false;
    const QString path = QString::fromStdString(normalizedDirectory(native.path));
    const QModelIndex index = m_proxy->mapFromSource(m_files->index(path));
    if (!index.isValid())
        return false;
    selectNative(path);
    return true;
}

} // namespace orbitest
