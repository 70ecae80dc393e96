#pragma once

#include <QString>

class QWidget;

namespace orbitest {

// The file dialogs of the content commands and the rescue. The window asks through this interface, so tests
// answer without a real dialog.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The checksum list to check the disc against, chosen in an open dialog that starts in
    // directory with suggested (a file there, or empty) preselected. Empty when cancelled.
    [[nodiscard]] virtual QString checksumListToOpen(const QString& directory, const QString& suggested) = 0;
    // Where to save a new checksum list; suggested is preselected. Empty when cancelled.
    [[nodiscard]] virtual QString checksumListToSave(const QString& suggested) = 0;
    // The folder to rescue into, chosen in a folder dialog that starts at suggested. Empty when
    // cancelled.
    [[nodiscard]] virtual QString rescueFolder(const QString& suggested) = 0;
    // Whether the folder last chosen by rescueFolder is to be made a BagIt bag (the dialog's check
    // box).
    [[nodiscard]] virtual bool rescueIntoBag() const { return false; }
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
    [[nodiscard]] QString rescueFolder(const QString& suggested) override;
    [[nodiscard]] bool rescueIntoBag() const override { return m_intoBag; }

private:
    QWidget* m_parent;
    bool m_intoBag = false;
};

} // namespace orbitest
