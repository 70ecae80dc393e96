// The disc catalogue at scale: DISCS discs of SCANS scans each (100,000 x 10 unless given),
// synthetic, recorded into a fresh SQLite catalogue through Catalogue::record itself; then how
// long one disc's history and the list of every disc take, the bytes a scan's profile takes, and
// what recording a scan costs against reading a 700 MB disc (90 s at 52x, a CD's best).
//
//   orbitest_catalogue_bench [FOLDER [DISCS [SCANS]]]
#include "catalogue/Catalogue.h"
#include "catalogue/ProfileCoding.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace orbitest;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Builds a scan from its two numbers alone, so repeated runs record the same data. The edition
// depends on disc and not on scan, which makes the scans of one disc share an identity. With the
// default ten scans, 0 to 5 are clean, weak spots start at 6 and a failure joins them at 8.
ScanRecord scanOf(long disc, long scan)
{
    ScanRecord run;
    run.date = std::to_string(2010 + scan) + "-01-01T10:00:00Z";
    run.version = "1.0";
    run.host = "bench";
    run.command = "surface";
    run.settings = "{\"turns\":3,\"wait\":2,\"markZero\":false}";
    run.drive = { "E", "/dev/sr0", "HL-DT-ST", "DVDRW GH24NSD1", "1.00", "K1" };
    run.edition = { "iso9660", "DISC_" + std::to_string(disc), "2010-01-01 00:00:00", "",
        "fingerprint-" + std::to_string(disc) };
    // The fourth count becomes 1 in the same scans that push a failure below, so the counts and
    // the list agree.
    run.counts = { 20, 400, 0, scan > 7 ? 1 : 0, 20, 400 };
    if (scan > 7)
        run.failures.push_back({ "E:\\VIDEO\\PART3.VOB", "bad-sectors", 123 * 2048, "Input/output error", false });
    run.profile.positions = MediumPositions;
    // Rounded down to whole 2048-byte blocks: 700,000 / 2048 gives 341, and 341 * 2048 = 698,368
    // bytes a bin.
    run.profile.binBytes = 700'000'000 / 1000 / 2048 * 2048;
    // The speed falls with the bin and with the scan, so no two neighbouring bins are equal: bin 0
    // of scan 0 has 7,800,000 bytes a second, bin 999 of scan 9 has 6,711,000.
    for (int i = 0; i < 1000; ++i)
        run.profile.bins.push_back({ .bytesPerSecond = 7.8e6 - i * 1000.0 - static_cast<double>(scan) * 10000.0,
            .slowestNs = 2'000'000,
            .failed = false,
            .weak = scan > 5 && i > 600 && i < 600 + scan,
            .slow = false });
    run.weakRanges = { { 601 * run.profile.binBytes, (scan - 5) * run.profile.binBytes, 300'000'000 } };
    // Up to scan 5 the length computed above is zero or negative, so the range must not stay.
    if (scan <= 5)
        run.weakRanges.clear();
    run.bytesRead = 700'000'000;
    run.seconds = 90;
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
    const long discs = argc > 2 ? std::atol(argv[2]) : 100'000;
    const long scans = argc > 3 ? std::atol(argv[3]) : 10;
    const std::string file = (folder / "catalogue-bench.sqlite").string();
    // SQLite may keep -wal and -shm files beside the database; leftovers of an interrupted run go
    // with it. Removing a file that does not exist is no error.
    for (const char* suffix : { "", "-wal", "-shm" })
        std::filesystem::remove(file + suffix);
    CatalogueLocation location;
    location.path = file;
    location.shown = file;
    Catalogue::Opened opened = Catalogue::open(location, Catalogue::Access::Write);
    if (!opened.catalogue) {
        std::fprintf(stderr, "%s\n", opened.error.c_str());
        return 1;
    }
    Catalogue& catalogue = *opened.catalogue;

    const auto filling = Clock::now();
    double slowestRecord = 0;
    // Scans on the outside, discs on the inside: by default 99,999 other discs are recorded
    // between two scans of the same one, so its history is not written in one stretch.
    for (long scan = 0; scan < scans; ++scan) {
        for (long disc = 0; disc < discs; ++disc) {
            const auto one = Clock::now();
            catalogue.record(scanOf(disc, scan));
            slowestRecord = std::max(slowestRecord, secondsSince(one));
        }
        std::fprintf(stderr, "scan %ld of every disc recorded (%.0f s)\n", scan + 1, secondsSince(filling));
    }
    const double filled = secondsSince(filling);
    // The time includes building each record in scanOf. At 2 ms a record, the share of a 90 s scan
    // printed below is 0.0022%.
    const double perRecord = filled / static_cast<double>(discs * scans);

    auto start = Clock::now();
    const std::vector<DiscRow> all = catalogue.discs();
    const double listing = secondsSince(start);

    start = Clock::now();
    std::string error;
    // Takes a disc from the middle, "50000" by default. The timing spans both the lookup and the
    // reading of its scans; if nothing is found, the history stays empty and 0 scans are printed.
    const std::optional<DiscRow> one = catalogue.findDisc(std::to_string(discs / 2), error);
    const std::vector<ScanRow> history = one ? catalogue.scansOf(one->id) : std::vector<ScanRow> {};
    const double oneHistory = secondsSince(start);

    const std::size_t profileBytes = encodeProfile(scanOf(0, 0).profile).size();
    std::printf("discs %ld, scans each %ld, catalogue %.1f MB\n", discs, scans,
        static_cast<double>(std::filesystem::file_size(file)) / 1e6);
    std::printf("recording: %.2f ms a scan on average, %.1f ms the slowest; %.4f%% of a 90 s scan of 700 MB\n",
        perRecord * 1e3, slowestRecord * 1e3, perRecord / 90 * 100);
    std::printf("one disc's history (%zu scans): %.1f ms (goal < 50 ms)\n", history.size(), oneHistory * 1e3);
    std::printf("every disc (%zu): %.2f s (goal < 2 s)\n", all.size(), listing);
    std::printf("a scan's profile: %zu bytes (goal <= 4096)\n", profileBytes);
    for (const char* suffix : { "", "-wal", "-shm" })
        std::filesystem::remove(file + suffix);
    return 0;
}
