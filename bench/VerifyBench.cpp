// verify's checksum list at scale, over the in-memory file system of the tests:
//  1. the look for missing files after the pass, with D directories that fail and N listed names
//     (a few below each failed directory, the rest nowhere): its time should grow with D + N,
//     not with D x N;
//  2. the heap a list takes while verify holds it, against the list's size: a list of bad lines
//     and a list of checksum lines.
// Usage: orbitest_verify_bench [D] [N [only]]   (defaults: 12000 1200000; only: skip 2.)
#include "checksums/ChecksumList.h"
#include "checksums/openssl/OpenSslDigest.h"
#include "commands/content/ContentCommands.h"
#include "commands/content/ContentTexts.h"
#include "commands/scan/ScanCommands.h"
#include "engine/ScanEngine.h"
#include "support/MemoryFileSystem.h"
#include "support/ScriptedView.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>

namespace orbitest::bench {
namespace {

using test::FakeClock;
using test::MemoryFileSystem;

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// A verify over fs with a list at E:\list.md5; returns the seconds it took and the heap it held
// at most (sampled every 1024 yields).
struct VerifyRun {
    double seconds = 0;
    double afterPass = 0; // of seconds, the look for what the pass did not meet
    std::size_t peakHeap = 0;
    std::size_t listHeap = 0; // at the first yield, with the list parsed and indexed
    ContentOutcome outcome;
};

VerifyRun verify(MemoryFileSystem& fs)
{
    ScanState state;
    test::ScriptedView view;
    test::RecordingBoxes boxes;
    FakeClock clock;
    ScanEngine engine(state, fs, clock, boxes);
    FixedReferenceDirectory reference;
    ScanCommands commands(state, engine, boxes, &reference);
    OpenSslDigestFactory digests;
    ContentCommands content(state, engine, commands, fs, fs, digests);
    state.setView(&view);
    state.scanRoot = "E:\\";
    state.settings = { 3, 2, "E", false };
    const std::size_t before = heapInUse();
    VerifyRun run;
    std::chrono::steady_clock::time_point afterPassStart;
    view.onYield = [&](int yields) {
        if (afterPassStart == std::chrono::steady_clock::time_point() && state.activity() == LookingForMissingActivity)
            afterPassStart = std::chrono::steady_clock::now();
        if (yields == 1)
            run.listHeap = heapInUse() - before;
        if (yields % 1024 == 0) // mallinfo2 walks the heap: too slow for every yield
            run.peakHeap = std::max(run.peakHeap, heapInUse() - before);
    };
    const auto start = std::chrono::steady_clock::now();
    (void)content.verify({ .checksumList = "C:\\list.md5", .strict = false });
    const auto end = std::chrono::steady_clock::now();
    run.seconds = std::chrono::duration<double>(end - start).count();
    if (afterPassStart != std::chrono::steady_clock::time_point())
        run.afterPass = std::chrono::duration<double>(end - afterPassStart).count();
    run.peakHeap = std::max(run.peakHeap, heapInUse() - before);
    run.outcome = content.lastOutcome();
    return run;
}

void missingNames(int directories, int names)
{
    MemoryFileSystem fs;
    fs.addRoot("E:\\");
    fs.addRoot("C:\\");
    std::string list;
    const std::string md5(32, '0');
    for (int d = 0; d < directories; ++d) {
        const std::string dir = std::string("d").append(std::to_string(d));
        fs.addDir(std::string("E:\\").append(dir).append("\\")).faults.listFirstError = WinError::AccessDenied;
        list.append(md5).append("  ").append(dir).append("/f\n");
    }
    for (int n = directories; n < names; ++n)
        list.append(md5).append("  gone/").append(std::to_string(n)).append("\n");
    fs.addContentFile("C:\\list.md5", list);
    const VerifyRun run = verify(fs);
    std::printf("missing names: %d failed directories, %d names: verify %.2f s, of which after the pass %.2f s "
                "(%zu unreadable, %zu missing)\n",
        directories, names, run.seconds, run.afterPass, run.outcome.unreadable.size(), run.outcome.missing.size());
}

void listMemory(const char* what, const std::string& line, int lines)
{
    MemoryFileSystem fs;
    fs.addRoot("E:\\");
    fs.addRoot("C:\\");
    std::string list;
    list.reserve(line.size() * static_cast<std::size_t>(lines) + 16);
    for (int i = 0; i < lines; ++i)
        list.append(line).append(std::to_string(i)).append("\n");
    const std::size_t size = list.size();
    fs.addContentFile("C:\\list.md5", std::move(list));
    const VerifyRun run = verify(fs);
    const auto mb = [](std::size_t bytes) { return static_cast<double>(bytes) / 1e6; };
    const auto times = [size](std::size_t bytes) { return static_cast<double>(bytes) / static_cast<double>(size); };
    std::printf("%s: %d lines, list %.1f MB; heap: the list indexed %.1f MB (x%.1f), verify's peak with every "
                "listed file missing %.1f MB (x%.1f)\n",
        what, lines, mb(size), mb(run.listHeap), times(run.listHeap), mb(run.peakHeap), times(run.peakHeap));
}

} // namespace
} // namespace orbitest::bench

int main(int argc, char** argv)
{
    const int directories = argc > 1 ? std::atoi(argv[1]) : 12000;
    const int names = argc > 2 ? std::atoi(argv[2]) : 1200000;
    orbitest::bench::missingNames(directories, names);
    if (argc > 3)
        return 0;
    orbitest::bench::listMemory("bad lines", "x", 1000000);
    orbitest::bench::listMemory("checksum lines", std::string(32, '0') + "  dir/file", 1000000);
    return 0;
}
