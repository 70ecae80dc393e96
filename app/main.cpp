// Orbitest: checks that a CD, DVD, BD or any mounted tree can be read back.
#include "AboutBox.h"
#include "DriveBox.h"
#include "HelpFile.h"
#include "MainWindow.h"

#include "SettingsDialog.h"

#include <QApplication>

#include <cstdio>
#include <memory>

using namespace orbitest;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orbitest"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orbitest"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    QApplication::setDesktopFileName(QStringLiteral("orbitest"));
    setHelpFile(findHelpFile(QApplication::applicationDirPath()));

    DriveTable drives = DriveTable::fromSystem();
    for (const std::string& warning : drives.warnings())
        std::fprintf(stderr, "orbitest: %s\n", warning.c_str());

    // Created first, the main window is the one whose closing ends the program.
    MainWindow window(std::move(drives));
    QObject::connect(&window, &MainWindow::closed, &app, &QCoreApplication::quit);
    window.setDriveSource([] { return DriveTable::fromSystem(); });

    // The About box and the settings dialog of the start-up; the commands show boxes of their own.
    auto aboutBox = std::make_unique<AboutBox>();
    auto settingsDialog = std::make_unique<SettingsDialog>(
        window.state().settings, window.settingsChoice(), driveBoxEntries(window.drives()));

    window.show();
    window.activateWindow();
    return QApplication::exec();
}
