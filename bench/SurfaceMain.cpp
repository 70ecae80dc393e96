// orbitest_surface_run [--wait SECONDS] [--cluster KIB] [--map-file F] [--no-map] [--hits] MEDIUM:
// scans every sector of the device or image MEDIUM with the surface scan's own classes (as drive
// X:), and prints the summary, what each bad and slow range hits, and the time it took: the scan
// alone, without the command frame, the worker thread and the report of orbitest-cli surface,
// for the benchmarks and the end-to-end tests of the core. Exit status as the command's: 0 no
// bad sector, 1 bad sectors or an unreadable medium, 2 bad use, 4 the mapfile could not be
// written.
#include "commands/surface/SurfaceCommand.h"
#include "platform/MonotonicClock.h"
#include "platform/sectors/SurfaceMapFile.h"
#include "platform/sectors/SurfaceMedium.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr,
        "usage: orbitest_surface_run [--wait SECONDS] [--cluster KIB] [--map-file F] [--no-map] [--hits] MEDIUM\n");
    return 2;
}

void printHits(const std::vector<orbitest::SectorHit>& hits)
{
    for (const orbitest::SectorHit& hit : hits)
        std::printf("    %s %s%s%s x%lld\n", orbitest::hitKindName(hit.kind), hit.name.c_str(),
            hit.detail.empty() ? "" : " / ", hit.detail.c_str(), static_cast<long long>(hit.sectors));
}

// The drive the summary names: the medium is read as X:'s.
constexpr char MediumDrive = 'X';

} // namespace

int main(int argc, char** argv)
{
    using namespace orbitest;
    SurfaceRequest request;
    request.root = "X:\\";
    request.options.rule.limitNs = 1'000'000'000;
    bool map = true;
    bool hits = false;
    int at = 1;
    for (; at < argc && std::string(argv[at]).rfind("--", 0) == 0; ++at) {
        const std::string option = argv[at];
        if (option == "--wait" && at + 1 < argc)
            request.options.rule.limitNs = static_cast<std::int64_t>(std::atof(argv[++at]) * 1e9);
        else if (option == "--cluster" && at + 1 < argc)
            request.options.clusterSize = std::atoll(argv[++at]) * 1024;
        else if (option == "--map-file" && at + 1 < argc)
            request.mapFile = argv[++at];
        else if (option == "--no-map")
            map = false;
        else if (option == "--hits")
            hits = true;
        else
            return usage();
    }
    if (argc - at != 1)
        return usage();
    request.medium = argv[at];

    MediumOpening opening = openSurfaceMedium(request.medium);
    if (!opening.reader) {
        const SurfaceRun run = unreadableSurface(request.medium, opening.error);
        std::printf("%s\n", surfaceSummary(run, MediumDrive).c_str());
        return exitCode(surfaceVerdict(run));
    }
    std::unique_ptr<SurfaceMapFile> mapFile;
    if (!request.mapFile.empty()) {
        std::string error;
        mapFile = SurfaceMapFile::open(request.mapFile, error);
        if (!mapFile) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
    }
    MonotonicClock clock;
    QuietSurfaceObserver observer;
    const SurfaceServices services { *opening.reader, map ? opening.mapper.get() : nullptr, mapFile.get(), clock,
        observer };
    const auto started = std::chrono::steady_clock::now();
    const SurfaceRun run = SurfaceCommand::run(request, services);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::printf("%s\n", surfaceSummary(run, MediumDrive).c_str());
    if (hits) {
        std::printf("file system: %s%s\n", run.fileSystem.c_str(), run.unmapped.empty() ? "" : run.unmapped.c_str());
        for (const BadRange& bad : run.badRanges) {
            std::printf(
                "bad %lld +%lld\n", static_cast<long long>(bad.range.start), static_cast<long long>(bad.range.count));
            printHits(bad.hits);
        }
        for (const SlowRange& slow : run.slowRanges) {
            std::printf("slow %lld +%lld\n", static_cast<long long>(slow.range.start),
                static_cast<long long>(slow.range.count));
            printHits(slow.hits);
        }
        for (const std::string& failed : run.failed)
            std::printf("FAIL %s\n", failed.c_str());
        for (const std::string& passed : run.passed)
            std::printf("PASS %s\n", passed.c_str());
        for (const std::string& warning : run.mapWarnings)
            std::printf("warning: %s\n", warning.c_str());
    }
    std::fprintf(stderr, "seconds: %.3f\n", seconds);
    return exitCode(surfaceVerdict(run));
}
