#pragma once

#include "platform/DriveTable.h"

#include <QTreeView>

#include <memory>
#include <string>

class QFileSystemModel;

namespace orbitest {

class DriveRootProxy;
class FolderIcons;

// The directory tree: the directories of one drive as an expandable tree whose top item is the
// drive's root ("E:\"), names in their own case. The selected directory, read back in Windows
// form, is the reference directory of the compare commands (the window copies it into the
// ReferenceSnapshot they read).
//
// The tree reads the file system through QFileSystemModel, which lists in a thread of its own:
// expanding a slow disc never blocks a running scan. It only lists: no file is ever opened (the
// icons are the style's folder icons, not guessed from a file's contents). Each folder the user
// can see is listed ahead, so only a folder with subfolders shows an expand mark. The start
// directory stays scrolled into view while the listings of its ancestors come in, until the user
// scrolls, clicks or types.
class DirectoryTree : public QTreeView {
    Q_OBJECT

public:
    // drives must outlive the tree. The tree starts empty (no drive) until setDrive or
    // showDirectory.
    explicit DirectoryTree(const DriveTable& drives, QWidget* parent = nullptr);
    ~DirectoryTree() override;

    // Gives the tree the drive of letter. Acts only when letter is in A..Z (either case) and
    // differs from the tree's own drive: the tree is rebuilt rooted at the drive's root with the
    // root selected. A drive that cannot be entered (unknown, no disc or mount, a root that cannot
    // be opened) raises std::runtime_error: a drive that is not there the text of driveNotReady
    // ("Drive D: is not ready: ... (I/O error 21)"), else "I/O error N" with the Windows error
    // number (5 access denied, 1117 I/O error ...); the tree keeps what it showed.
    void setDrive(char letter);

    // Roots the tree at the drive letter and selects nativeDirectory, which must lie below that
    // drive's root (else the root is selected). Used at start-up for the working directory.
    // Raises as setDrive.
    void showDirectory(char letter, const std::string& nativeDirectory);

    // The tree's drive letter in upper case; NUL while it shows none.
    [[nodiscard]] char drive() const { return m_drive; }

    // The selected directory in Windows form: "E:\" for the root, "E:\Data\Disc1" below it (no
    // trailing backslash). Empty while the tree shows no drive.
    [[nodiscard]] std::string currentDirectory() const;
    [[nodiscard]] char currentDrive() const { return m_drive; }

    // Selects the directory given in Windows form on the tree's drive; false (and no change) when
    // it is not on the tree's drive or is not a directory shown by the tree.
    bool selectDirectory(const std::string& windowsPath);

    // The native directory of the selection; empty while the tree shows no drive.
    [[nodiscard]] QString currentNativeDirectory() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The drive's native root, or raises "I/O error N".
    [[nodiscard]] std::string enterableRoot(char letter) const;
    void rebuild(char letter, const std::string& root, const QString& select);
    void selectNative(const QString& path);
    // Lists the children of the shown folder below parent in the model's thread, so that each
    // one's expand mark tells whether it holds subfolders.
    void listChildrenAhead(const QModelIndex& parent);
    // Scrolls the selection back into view while the user has not moved the tree.
    void keepSelectionInView();

    const DriveTable& m_drives;
    std::unique_ptr<FolderIcons> m_icons;
    QFileSystemModel* m_files = nullptr;
    DriveRootProxy* m_proxy = nullptr;
    char m_drive = '\0';
    QString m_root; // native root of m_drive, "/" or without a trailing '/'
    bool m_followSelection = false; // the selection is kept in view until the user moves
};

// The Windows error number of an "I/O error" for a drive that cannot be entered.
[[nodiscard]] QString ioErrorText(int windowsError);

} // namespace orbitest
