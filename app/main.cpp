// Orbitest: checks that a CD, DVD, BD or any mounted tree can be read back.
#include "DriveBox.h"
#include "HelpFile.h"
#include "TAboutBox.h"
#include "TForm1.h"

#include "settings/dialog/Tdrivesel.h"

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
    TForm1 Form1(std::move(drives));
    QObject::connect(&Form1, &TForm1::closed, &app, &QCoreApplication::quit);
    Form1.setDriveSource([] { return DriveTable::fromSystem(); });

    // The About box and the settings dialog of the start-up; the commands show boxes of their own.
    auto AboutBox = std::make_unique<TAboutBox>();
    auto drivesel = std::make_unique<Tdrivesel>(
        Form1.state().ScanSettings, Form1.driveselChoice(), driveBoxEntries(Form1.drives()));

    Form1.show();
    Form1.activateWindow();
    return QApplication::exec();
}
