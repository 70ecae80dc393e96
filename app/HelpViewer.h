#pragma once

#include <QDialog>

class QTextBrowser;

namespace orbitest {

// The help viewer: a window of its own beside the main window that shows the program's HTML
// manual and follows its links. It stays open while the user goes on working.
class HelpViewer : public QDialog {
    Q_OBJECT

public:
    explicit HelpViewer(QWidget* parent = nullptr);

    // Shows the contents page of helpFile and brings the viewer to the front. Raises
    // std::runtime_error "Cannot open the help file <path>" when the file cannot be read;
    // the viewer then stays as it was.
    void showContents(const QString& helpFile);

    [[nodiscard]] QTextBrowser* browser() const { return m_browser; }

private:
    QTextBrowser* m_browser;
    bool m_placed = false;
};

} // namespace orbitest
