// Orbitest: checks that a CD, DVD, BD or any mounted tree can be read back.
#include "AboutBox.h"
#include "AppLook.h"
#include "DriveBox.h"
#include "HelpFile.h"
#include "MainWindow.h"

#include "SettingsDialog.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <memory>
#include <optional>

using namespace orbitest;

namespace {

// --version and --help, answered before the window system is opened, so that they also work
// without a display. Every other argument (Qt's own -platform, -style, ...) is left to
// QApplication. Returns the exit status when one of them was given.
std::optional<int> answerInformationOptions(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList { QStringLiteral("h"), QStringLiteral("help") });
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOption(help);
    parser.addOption(version);
    (void)parser.parse(arguments);
    if (parser.isSet(help)) {
        std::printf("Usage: orbitest [Qt options]\n\n"
                    "Checks that a CD, DVD, BD or any mounted tree can be read back.\n"
                    "The manual is under Options ... > Help (Ctrl+H); orbitest-cli does the same without a window.\n\n"
                    "  --version  print the version and exit\n"
                    "  --help     print this text and exit\n");
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("orbitest %s\n", qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationVersion(QStringLiteral(ORBITEST_VERSION));
    if (const auto status = answerInformationOptions(argc, argv))
        return *status;

    QApplication app(argc, argv);
    nameApplication();
    setHelpFile(findHelpFile(QApplication::applicationDirPath()));

    DriveTable drives = DriveTable::fromSystem();
    for (const std::string& warning : drives.warnings())
        std::fprintf(stderr, "orbitest: %s\n", warning.c_str());

    // Created first, the main window is the one whose closing ends the program.
    MainWindow window(drives);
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
