// The event pump's cost and latency, measured through the real window on the offscreen
// platform:
//  1. a full scan of the generated 900 MB tree started from the window's menu, beside the same
//     scan by orbitest-cli as a process of its own (target: the window at most 1.1x);
//  2. STOP clicked during the read of a 400 MB file: how long after the click the stop question
//     is asked (target: within 100 ms); a Yes then ends that read at its next block.
//
//   QT_QPA_PLATFORM=offscreen orbitest_window_bench [--dir DIR] [--runs N] [--cli PATH]
//       [--shape TOP,SUB,FILES,MEAN]
//   QT_QPA_PLATFORM=offscreen orbitest_window_bench --peak DIR
//
// --shape measures 1. on a generated tree of that shape instead (TOP + TOP*SUB directories with
// FILES files of MEAN bytes on average in each, as orbitest_make_tree takes them), such as a
// tree of many small files, where the window's lists cost most. The window's peak resident size
// is printed at the end.
//
// --peak runs nothing but one full scan of the tree DIR (as it stands) from the window's menu and
// prints its time and the process's peak resident size, for a caller that measures the process
// (bench/ratios-bench.py).

#include "BenchTree.h"
#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace orbitest;

namespace {

class BenchBoxes final : public MessageBoxes {
public:
    void plain(const std::string&) override { }
    bool confirm(const std::string&) override // Yes to the stop question
    {
        confirmAt = clock.nsecsElapsed();
        return true;
    }
    void information(const std::string& text) override
    {
        summaryAt = clock.nsecsElapsed();
        summary = text;
    }
    void errorReport(const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }

    QElapsedTimer clock;
    qint64 summaryAt = 0;
    qint64 confirmAt = 0;
    std::string summary;
};

void storeSettings(const QString& configDir)
{
    std::filesystem::create_directories(configDir.toStdString() + "/Orbitest");
    std::ofstream(configDir.toStdString() + "/Orbitest/settings.json")
        << R"({"min": 3, "wait": 2, "drive": "X", "mark": 0})";
}

std::unique_ptr<MainWindow> windowOver(const std::string& root, BenchBoxes& boxes)
{
    DriveTable drives = DriveTable::build({});
    drives.map('X', root);
    auto window = std::make_unique<MainWindow>(std::move(drives));
    window->setMessageBoxes(&boxes);
    window->show();
    window->activateWindow();
    QElapsedTimer wait;
    wait.start();
    while (window->settingsLoader().loaded() == false && wait.elapsed() < 5000)
        QApplication::processEvents();
    return window;
}

// Starts the full scan and waits, with the window's events going on, until its end has been shown.
void runFullScan(MainWindow& window)
{
    QEventLoop loop;
    QObject::connect(&window, &MainWindow::commandEnded, &loop, &QEventLoop::quit);
    window.findChild<QAction*>(QStringLiteral("fullScanAction"))->trigger();
    if (window.commandRunning())
        loop.exec();
}

double windowFullScan(const std::string& root)
{
    BenchBoxes boxes;
    auto window = windowOver(root, boxes);
    QElapsedTimer t;
    t.start();
    runFullScan(*window);
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

double cliFullScan(const QString& cli, const std::string& root)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(cli, { "--map", QString::fromStdString("X=" + root), "--drive", "X", "full" });
    p.waitForFinished(-1);
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// Milliseconds from a STOP click during the read of the big file to the stop question.
double stopLatency(const std::string& root)
{
    BenchBoxes boxes;
    auto window = windowOver(root, boxes);
    qint64 clickAt = 0;
    // Press STOP once the read has begun.
    QTimer::singleShot(50, window.get(), [&] {
        clickAt = boxes.clock.nsecsElapsed();
        window->scanButtonClicked();
    });
    boxes.clock.start();
    runFullScan(*window);
    return static_cast<double>(boxes.confirmAt - clickAt) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::string dir = "/tmp/orbitest-bench";
    int runs = 3;
    QString cli = QApplication::applicationDirPath() + "/../cli/orbitest-cli";
    bench::TreeShape shape;
    std::string shapeName;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--dir")
            dir = argv[i + 1];
        else if (a == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--cli")
            cli = argv[i + 1];
        else if (a == "--shape") {
            shapeName = argv[i + 1];
            long long top = 0, sub = 0, files = 0, mean = 0;
            if (std::sscanf(argv[i + 1], "%lld,%lld,%lld,%lld", &top, &sub, &files, &mean) != 4) {
                std::fprintf(stderr, "--shape wants TOP,SUB,FILES,MEAN\n");
                return 2;
            }
            shape = { static_cast<int>(top), static_cast<int>(sub), static_cast<int>(files), mean };
        }
    }
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    storeSettings(config.path());
    if (argc == 3 && std::string(argv[1]) == "--peak") {
        const double secs = windowFullScan(argv[2]);
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("window full scan of %s: %.3f s, peak resident size %.1f MB\n", argv[2], secs,
            static_cast<double>(usage.ru_maxrss) / 1024.0);
        return 0;
    }

    const std::string whole = shapeName.empty() ? dir + "/whole" : dir + "/shape-" + shapeName;
    const std::int64_t bytes = bench::ensureTree(whole, shape);
    const long long files
        = (shape.topDirectories + 1LL + 1LL * shape.topDirectories * shape.subDirectories) * shape.filesPerDirectory;
    // One 400 MB file in the root and a directory the stop keeps the walk from.
    const std::string stopTree = dir + "/stop";
    std::filesystem::create_directories(stopTree + "/after");
    std::ofstream(stopTree + "/after/never.dat") << "x";
    if (std::filesystem::file_size(stopTree + "/after/never.dat") != 1
        || !std::filesystem::exists(stopTree + "/big.dat")) {
        std::ofstream big(stopTree + "/big.dat", std::ios::binary);
        std::string block(1 << 20, 'b');
        for (int i = 0; i < 400; ++i)
            big << block;
    }

    cliFullScan(cli, whole); // fill the page cache
    double windowBest = 1e9, cliBest = 1e9;
    for (int i = 0; i < runs; ++i) {
        windowBest = std::min(windowBest, windowFullScan(whole));
        cliBest = std::min(cliBest, cliFullScan(cli, whole));
    }
    std::printf("full scan of %lld files, %.0f MB: window %.3f s, orbitest-cli %.3f s, ratio %.2f (target <= 1.1)\n",
        files, static_cast<double>(bytes) / 1e6, windowBest, cliBest, windowBest / cliBest);
    double worst = 0;
    for (int i = 0; i < runs; ++i)
        worst = std::max(worst, stopLatency(stopTree));
    std::printf("STOP during a 400 MB read: the stop question came %.1f ms after the click (worst of %d, "
                "target <= 100)\n",
        worst, runs);
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("window's peak resident size: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
