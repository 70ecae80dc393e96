/*
 * Shows the HTML manual in a text browser that fills a window of its own; showContents() checks
 * the file before it touches the browser or the window.
 */
#include "HelpViewer.h"

#include "AppLook.h"
#include "WindowPlacement.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

namespace orbitest {

HelpViewer::HelpViewer(QWidget* parent)
    : QDialog(parent, Qt::Window)
    , m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Orbitest Help"));
    setWindowIcon(programIcon());
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    // Web links go to the desktop's browser, since QTextBrowser cannot load them itself.
    m_browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(640, 560);
}

void HelpViewer::showContents(const QString& helpFile)
{
    const QFileInfo file(helpFile);
    // A directory can be readable too, so isFile() is needed to turn it away.
    if (helpFile.isEmpty() || !file.isFile() || !file.isReadable())
        throw std::runtime_error("Cannot open the help file " + helpFile.toStdString());
    m_browser->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    m_browser->home();
    // Centred over the main window the first time, its frame on the screen; later where the
    // user left it.
    if (!m_placed) {
        placeCentred(this, parentWidget());
        m_placed = true;
    }
    // On a viewer already open show() changes nothing; raise() and activateWindow() bring it
    // forward.
    show();
    raise();
    activateWindow();
}

} // namespace orbitest
