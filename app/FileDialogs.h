#pragma once

#include <QString>

#include <optional>

class QDialog;
class QWidget;

namespace orbitest {

// What the rescue dialog asks, with orbitest-cli's defaults: `rescue --to DIR [--only-damaged]
// [--retries N] [--max-time SECONDS] [--bag]`.
struct RescueChoice {
    QString folder; // the target folder; required
    bool onlyDamaged = false; // copy only the files that cannot be read cleanly
    int retries = 0; // passes over what is still unread after scraping, 0 to 99
    int maxTimeSeconds = 0; // the time one file may take; 0: no limit
    bool openFolderAtEnd = false; // the window opens the target folder in the file manager at the end
    bool bag = false; // make the folder a BagIt bag (rescue --bag)
};

// What the surface scan's dialog asks, with orbitest-cli's defaults: `surface [--image FILE]
// [--map-file F]`.
struct SurfaceChoice {
    QString image; // a disc image to scan instead of the drive's medium; empty: the drive's
    QString mapFile; // where to write a GNU ddrescue mapfile; empty: none
};

// The dialogs of the commands that ask before they start. The window asks through this
// interface, so tests answer without a real dialog. Every real dialog fits the available area of
// the window's screen, however small or scaled it is.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The checksum list to check the disc against, chosen in an open dialog that starts in
    // directory with suggested (a file there, or empty) preselected. Empty when cancelled.
    [[nodiscard]] virtual QString checksumListToOpen(const QString& directory, const QString& suggested) = 0;
    // Where to save a new checksum list; suggested is preselected. Empty when cancelled.
    [[nodiscard]] virtual QString checksumListToSave(const QString& suggested) = 0;
    // The rescue's folder and options, starting from defaults; nullopt when cancelled.
    [[nodiscard]] virtual std::optional<RescueChoice> rescueChoice(const RescueChoice& defaults) = 0;
    // What the surface scan reads and whether it writes a mapfile, starting from defaults;
    // nullopt when cancelled.
    [[nodiscard]] virtual std::optional<SurfaceChoice> surfaceChoice(const SurfaceChoice& defaults) = 0;
};

// Real modal dialogs over the window.
class WidgetFileDialogs final : public FileDialogs {
public:
    explicit WidgetFileDialogs(QWidget* parent)
        : m_parent(parent)
    {
    }
    [[nodiscard]] QString checksumListToOpen(const QString& directory, const QString& suggested) override;
    [[nodiscard]] QString checksumListToSave(const QString& suggested) override;
    [[nodiscard]] std::optional<RescueChoice> rescueChoice(const RescueChoice& defaults) override;
    [[nodiscard]] std::optional<SurfaceChoice> surfaceChoice(const SurfaceChoice& defaults) override;

private:
    QWidget* m_parent;
};

// Runs dialog modally, placed over parent's window and fitted to the available area of its
// screen first (shrunk where it would not fit); QDialog::exec's result.
int execOnScreen(QDialog& dialog, QWidget* parent);

} // namespace orbitest
