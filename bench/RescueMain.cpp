// orbitest_rescue_run [--wait SECONDS] [--retries N] [--only-damaged] SOURCE TARGET: rescues
// every file below the folder SOURCE (as drive X:) into the folder TARGET with the rescue's own
// classes, and prints the summary and the time it took. For the benchmarks, until orbitest-cli
// has the command. Exit status as orbitest-cli's: 0 all whole, 1 something lost, 2 bad use or a
// target on the drive, 4 the target could not be written.
#include "commands/rescue/RescueCommand.h"
#include "platform/LinuxFileSystem.h"
#include "platform/MonotonicClock.h"
#include "platform/sectors/DirectSectorReader.h"
#include "platform/sectors/RescueTargetFolder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: orbitest_rescue_run [--wait SECONDS] [--retries N] [--only-damaged] SOURCE TARGET\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace orbitest;
    RescueRequest request { "X:\\", {} };
    request.options.passes.slowReadNs = 1'000'000'000;
    request.options.passes.clusterSize = RescueClusterSize; // as the command reads
    request.options.passes.boundedTiming = true;
    int at = 1;
    for (; at < argc && std::string(argv[at]).rfind("--", 0) == 0; ++at) {
        const std::string option = argv[at];
        if (option == "--only-damaged")
            request.options.onlyDamaged = true;
        else if (option == "--wait" && at + 1 < argc)
            request.options.passes.slowReadNs = std::atoll(argv[++at]) * 1'000'000'000LL;
        else if (option == "--retries" && at + 1 < argc)
            request.options.passes.retries = std::atoi(argv[++at]);
        else
            return usage();
    }
    if (argc - at != 2)
        return usage();
    const std::string source = argv[at];
    const std::string target = argv[at + 1];

    DriveTable drives;
    drives.map('X', source);
    auto opening = RescueTargetFolder::open(target, source);
    if (!opening.folder) {
        std::fprintf(stderr, "%s\n", opening.error.c_str());
        return opening.onDrive ? 2 : 4;
    }
    LinuxFileSystem listing(drives);
    DriveSectorOpener opener(drives);
    MonotonicClock clock;
    QuietRescueObserver observer;
    const auto started = std::chrono::steady_clock::now();
    const RescueRun run
        = RescueCommand::run(request, RescueServices { listing, opener, *opening.folder, clock, observer });
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    std::printf("%s\n%.3f s\n", rescueSummary(run, 'X', target).c_str(), took.count());
    return exitCode(rescueVerdict(run));
}
