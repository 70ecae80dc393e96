// Times the full and the size pass of the engine over a generated tree through the real
// platform layer, beside bare breadth-first walks written with plain system calls.
//
//   orbitest_scan_bench [--dir DIR] [--runs N]
//
// Prints the best of N runs of each, the ratios against the yardsticks, and how the size and
// the full pass scale from a tree with a tenth of the entries to the whole tree.

#include "BareWalk.h"
#include "BenchTree.h"
#include "engine/ScanEngine.h"
#include "platform/LinuxFileSystem.h"
#include "platform/MonotonicClock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

using namespace orbitest;

namespace {

double seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct EngineRun {
    std::int64_t totalBytes = 0;
    std::size_t passed = 0, failed = 0;
};

EngineRun engineScan(const std::string& root, bool fullRead)
{
    DriveTable table = DriveTable::build({});
    table.map('X', root);
    LinuxFileSystem fs(std::move(table));
    MonotonicClock clock;
    SilentMessageBoxes boxes;
    ScanState state;
    state.scanRoot = "X:\\";
    state.settings = { 3, 2, "X", false };
    ScanEngine engine(state, fs, clock, boxes);
    engine.scanDirectoryStructure();
    engine.scanFiles(fullRead);
    return { state.totalBytes, state.passed.count(), state.failed.count() };
}

struct Timings {
    double bareFull = 1e9, bareFullMedium = 1e9, engineFull = 1e9, bareSize = 1e9, engineSize = 1e9;
};

Timings measure(const std::string& root, int runs, std::int64_t expectedBytes)
{
    Timings t;
    bench::BareResult warm = bench::bareWalk(root, true); // fill the page cache
    if (warm.bytes != expectedBytes)
        std::fprintf(stderr, "warning: bare walk read %lld bytes, expected %lld\n", static_cast<long long>(warm.bytes),
            static_cast<long long>(expectedBytes));
    for (int i = 0; i < runs; ++i) {
        // Warm again: the walks that read from the disc leave the tree out of the cache.
        bench::bareWalk(root, true);
        t.bareFull = std::min(t.bareFull, seconds([&] { bench::bareWalk(root, true); }));
        t.bareFullMedium = std::min(t.bareFullMedium, seconds([&] { bench::bareWalk(root, true, true); }));
        bench::bareWalk(root, true);
        EngineRun full;
        t.engineFull = std::min(t.engineFull, seconds([&] { full = engineScan(root, true); }));
        t.bareSize = std::min(t.bareSize, seconds([&] { bench::bareWalk(root, false); }));
        EngineRun size;
        t.engineSize = std::min(t.engineSize, seconds([&] { size = engineScan(root, false); }));
        if (full.totalBytes != expectedBytes || size.totalBytes != expectedBytes || full.failed || size.failed)
            std::fprintf(stderr, "warning: engine measured %lld bytes with %zu failures\n",
                static_cast<long long>(full.totalBytes), full.failed + size.failed);
    }
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    std::string dir = "/tmp/orbitest-bench";
    int runs = 5;
    std::string only; // "full" or "size": one engine pass over the whole tree, for a profiler
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--dir") == 0)
            dir = argv[i + 1];
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--only") == 0)
            only = argv[i + 1];
    }
    if (!only.empty()) {
        const EngineRun r = engineScan(dir + "/whole", only == "full");
        std::printf("%lld bytes, %zu passed, %zu failed\n", static_cast<long long>(r.totalBytes), r.passed, r.failed);
        return 0;
    }

    const bench::TreeShape whole;
    bench::TreeShape tenth;
    tenth.topDirectories = 3;
    tenth.subDirectories = 9;
    std::printf("generating trees under %s ...\n", dir.c_str());
    const std::int64_t wholeBytes = bench::ensureTree(dir + "/whole", whole);
    const std::int64_t tenthBytes = bench::ensureTree(dir + "/tenth", tenth);

    const Timings w = measure(dir + "/whole", runs, wholeBytes);
    const Timings s = measure(dir + "/tenth", runs, tenthBytes);

    std::printf("\ntree: 300 directories, 18060 files, %.0f MB; best of %d runs\n",
        static_cast<double>(wholeBytes) / 1e6, runs);
    std::printf("%-34s %9s %9s %7s\n", "", "engine s", "bare s", "ratio");
    // The full pass drops each file's cached pages before reading it, so its bytes come from the
    // disc: its yardstick is the walk that does the same. Beside the walk that reads the warm
    // cache it shows what reading the medium costs on this machine.
    std::printf("%-34s %9.3f %9.3f %7.3f   (target <= 1.15)\n", "full pass vs the same from the disc", w.engineFull,
        w.bareFullMedium, w.engineFull / w.bareFullMedium);
    std::printf("%-34s %9.3f %9.3f %7.3f   (the disc's cost)\n", "full pass vs open+read(2048) cached", w.engineFull,
        w.bareFull, w.engineFull / w.bareFull);
    std::printf("%-34s %9.3f %9.3f %7.3f   (target <= 1.15)\n", "size pass vs open+fstat walk", w.engineSize,
        w.bareSize, w.engineSize / w.bareSize);
    std::printf("\nscaling from 1890 to 18360 entries (x9.7):\n");
    std::printf(
        "%-34s %9.3f -> %7.3f s  x%.2f\n", "size pass", s.engineSize, w.engineSize, w.engineSize / s.engineSize);
    std::printf(
        "%-34s %9.3f -> %7.3f s  x%.2f\n", "full pass", s.engineFull, w.engineFull, w.engineFull / s.engineFull);
    return 0;
}
