/*
 * Answers the history command from the disc catalogue: it imports a saved report, lists one disc's
 * scans, or lists the recorded discs. runHistory() picks the location, opens the catalogue and
 * chooses among the three in that order. The helpers above it build the answer as a text table or
 * as JSON from the same rows. What comes back is an exit status with either the output text or an
 * error, and a declining disc turns the status to Failed. Nothing is printed here.
 */
#include "History.h"

#include "catalogue/Catalogue.h"
#include "catalogue/DiscIdentity.h"
#include "catalogue/Edition.h"
#include "catalogue/ReportImport.h"
#include "report/Json.h"
#include "report/Printable.h"

#include <QDateTime>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace orbitest::cli {
namespace {

// history exits 1 when a disc it lists is declining.
ExitStatus declineStatus(bool declining)
{
    return declining ? ExitStatus::Failed : ExitStatus::Passed;
}

// The output text stays empty, so a caller finds either output or an error in the answer.
HistoryAnswer usage(std::string error)
{
    return { ExitStatus::Usage, {}, std::move(error) };
}

// Megabytes here are 1,000,000 bytes: 5540000 bytes per second gives "5.54". scansJson() gives the
// same rate in whole bytes per second.
std::string rate(double bytesPerSecond)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", bytesPerSecond / 1e6);
    return text;
}

// No findings give "[]", which keeps the "decline" key an array in both the disc and the scan
// objects.
std::string findingsJson(const std::vector<DeclineFinding>& findings)
{
    std::string out = "[";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const DeclineFinding& f = findings[i];
        out += i ? "," : "";
        out += "{\"rule\":" + jsonString(f.rule) + ",\"what\":" + jsonString(f.what)
            + ",\"where\":" + jsonString(f.where);
        if (!f.entry.empty())
            out += ",\"entry\":" + jsonString(f.entry);
        // A negative start marks a finding without a position, so all three position keys are left
        // out together. A start of 0 is a real position and is written.
        if (f.start >= 0)
            out += ",\"positions\":" + jsonString(f.positions) + ",\"start\":" + std::to_string(f.start)
                + ",\"length\":" + std::to_string(f.length);
        out += '}';
    }
    return out + ']';
}

std::string editionJson(const DiscEdition& e)
{
    return "{\"kind\":" + jsonString(e.kind) + ",\"volumeLabel\":" + jsonString(e.volumeLabel)
        + ",\"created\":" + jsonString(e.created) + ",\"volumeSet\":" + jsonString(e.volumeSet)
        + ",\"fingerprint\":" + jsonString(e.fingerprint) + '}';
}

// Serves both the disc list and the head of scansJson(), so a key changed here changes both
// outputs.
std::string discJson(const DiscRow& d)
{
    return "{\"disc\":" + std::to_string(d.id) + ",\"label\":" + jsonString(d.copyLabel)
        + ",\"edition\":" + editionJson(d.edition) + ",\"scans\":" + std::to_string(d.scans)
        + ",\"lastCheck\":" + jsonString(d.lastCheck) + ",\"verdict\":" + jsonString(d.verdict)
        + ",\"trend\":" + jsonString(d.trend) + ",\"decline\":" + findingsJson(d.decline) + '}';
}

std::string discListText(const std::vector<DiscRow>& discs)
{
    std::ostringstream out;
    char line[160];
    std::snprintf(line, sizeof line, "%-5s %-20s %-26s %-8s %-9s %s\n", "DISC", "LABEL", "LAST CHECK", "VERDICT",
        "TREND", "EDITION");
    out << line;
    for (const DiscRow& d : discs) {
        // The temporaries behind these c_str() calls live until the end of the statement, so the
        // pointers hold for the whole snprintf.
        std::snprintf(line, sizeof line, "%-5lld %-20s %-26s %-8s %-9s ", static_cast<long long>(d.id),
            printable(d.copyLabel.empty() ? "-" : d.copyLabel).c_str(), d.lastCheck.c_str(), d.verdict.c_str(),
            d.trend.c_str());
        // The edition goes straight to the stream, so its length does not count against the fixed
        // line buffer. Being the last column, it needs no padding.
        out << line << printable(editionText(d.edition)) << '\n';
    }
    return out.str();
}

std::string scansText(const DiscRow& disc, const std::vector<ScanRow>& scans)
{
    std::ostringstream out;
    out << "Disc " << disc.id << ": " << printable(disc.copyLabel.empty() ? "(no label)" : disc.copyLabel) << ", "
        << printable(editionText(disc.edition)) << '\n';
    char line[200];
    std::snprintf(line, sizeof line, "%-26s %-15s %-6s %8s %8s %12s %5s %8s %8s\n", "DATE", "COMMAND", "DRIVE",
        "PASSED", "FAILED", "BYTES LOST", "WEAK", "BAD", "MB/S");
    out << line;
    for (const ScanRow& s : scans) {
        std::snprintf(line, sizeof line, "%-26s %-15s %-6s %8lld %8lld %12lld %5lld %8lld %8s\n", s.date.c_str(),
            (s.command + (s.stopped ? "*" : "")).c_str(), (s.drive.letter + ":").c_str(), s.passed, s.failed,
            static_cast<long long>(s.bytesLost), s.weakAreas, static_cast<long long>(s.badSectors),
            rate(s.medianRate).c_str());
        out << line;
    }
    if (disc.decline.empty()) {
        // Decline is a comparison between scans, so a single scan without findings is not reported
        // as "Not declining."
        out << (scans.size() > 1 ? "Not declining." : "One scan: nothing to compare yet.") << '\n';
        return out.str();
    }
    out << "Declining:\n";
    for (const DeclineFinding& f : disc.decline)
        out << "    " << printable(f.what) << "\n        at " << printable(f.where) << '\n';
    return out.str();
}

// The keys "disc" and "scans" occur at two levels with different meanings: outside they hold the
// disc object and the array of scans, inside the disc object its number and the count of its
// scans.
std::string scansJson(const DiscRow& disc, const std::vector<ScanRow>& scans)
{
    std::string out = "{\"disc\":" + discJson(disc) + ",\"scans\":[";
    for (std::size_t i = 0; i < scans.size(); ++i) {
        const ScanRow& s = scans[i];
        out += i ? "," : "";
        out += "{\"scan\":" + std::to_string(s.id) + ",\"date\":" + jsonString(s.date)
            + ",\"command\":" + jsonString(s.command) + ",\"drive\":{\"letter\":" + jsonString(s.drive.letter)
            + ",\"device\":" + jsonString(s.drive.device) + ",\"vendor\":" + jsonString(s.drive.vendor)
            + ",\"model\":" + jsonString(s.drive.model) + ",\"firmware\":" + jsonString(s.drive.firmware)
            + ",\"serial\":" + jsonString(s.drive.serial) + "},\"passed\":" + std::to_string(s.passed)
            + ",\"failed\":" + std::to_string(s.failed) + ",\"bytesRead\":" + std::to_string(s.bytesRead)
            + ",\"bytesLost\":" + std::to_string(s.bytesLost) + ",\"weakAreas\":" + std::to_string(s.weakAreas)
            + ",\"badSectors\":" + std::to_string(s.badSectors)
            + ",\"medianRate\":" + std::to_string(std::llround(s.medianRate))
            + ",\"seconds\":" + std::to_string(s.seconds) + ",\"stopped\":" + (s.stopped ? "true" : "false")
            + ",\"exitStatus\":" + std::to_string(s.exitStatus) + ",\"decline\":" + findingsJson(s.decline) + '}';
    }
    // "declining" is taken from the disc's own findings, the same ones that set the exit status,
    // and not from those listed with the single scans.
    return out + "],\"declining\":" + (disc.decline.empty() ? "false" : "true") + "}\n";
}

HistoryAnswer importReport(const CliOptions& options, const DriveTable& drives, Catalogue& catalogue)
{
    // A letter that is missing from the drive table gives a null drive, just as no --drive does,
    // and is accepted if --image is given.
    const Drive* drive = options.drive ? drives.find(*options.drive) : nullptr;
    if (!drive && !options.image)
        return usage("--import needs the disc the report is of: --drive L with the disc in the drive, or --image FILE");
    std::ifstream in(*options.importReport, std::ios::binary);
    if (!in)
        return usage("--import " + *options.importReport + ": cannot be read");
    const std::string json { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    std::string error;
    std::optional<ScanRecord> run = scanRecordOfJson(json, error);
    // A report that cannot be turned into a record ends here, before the catalogue is touched.
    if (!run)
        return usage("--import " + *options.importReport + ": " + error);
    // Stands in for a drive when only an image is given. It takes the first character of the
    // report's drive letter, or 'X' if the report has none.
    const Drive none { .letter = run->drive.letter.empty() ? 'X' : run->drive.letter.front(),
        .kind = DriveKind::Fixed,
        .root = {},
        .label = {},
        .device = {} };
    const RunIdentity identity = identityOf(drive ? *drive : none, options.image.value_or(std::string()));
    // The edition and the drive's details come from the disc or image at hand and replace what the
    // report gave. The drive letter is not replaced, so the record keeps the report's own.
    run->edition = identity.edition;
    run->drive.device = identity.drive.device;
    run->drive.vendor = identity.drive.vendor;
    run->drive.model = identity.drive.model;
    run->drive.firmware = identity.drive.firmware;
    run->drive.serial = identity.drive.serial;
    // Without --label the copy label is empty; a label is not taken from the report.
    run->copyLabel = options.label.value_or(std::string());
    run->version = "imported";
    const RecordedRun recorded = catalogue.record(*run);
    std::string text = "Imported " + printable(*options.importReport) + " as scan " + std::to_string(recorded.scan)
        + " of disc " + std::to_string(recorded.disc) + ". " + printable(recorded.change) + '\n';
    // An import can exit with Failed although it was recorded: the status tells whether the
    // catalogue found a decline in the new scan.
    return { declineStatus(!recorded.decline.empty()), std::move(text), {} };
}

} // namespace

HistoryAnswer runHistory(const CliOptions& options, const DriveTable& drives)
{
    if (options.noCatalogue)
        return usage("history reads the catalogue; --no-catalogue leaves nothing to read");
    const LocationChoice choice = catalogueLocation(options.catalogue);
    if (!choice.location)
        return usage(choice.error);
    // Listing needs no more than read access; an import is the one case that adds a row.
    const auto access = options.importReport ? Catalogue::Access::Write : Catalogue::Access::Read;
    Catalogue::Opened opened = Catalogue::open(*choice.location, access);
    if (!opened.catalogue) {
        // For a listing, a catalogue that does not exist yet means no discs, which is a normal
        // answer with status Passed. Asking for a particular disc cannot be answered from it, so
        // that gets the error below.
        if (opened.missing && !options.historyDisc)
            return { ExitStatus::Passed, options.json ? "{\"discs\":[]}\n" : "No disc has been recorded yet.\n", {} };
        return usage(opened.error);
    }
    Catalogue& catalogue = *opened.catalogue;
    try {
        // Tested before historyDisc, so an import takes precedence when both are set.
        if (options.importReport)
            return importReport(options, drives, catalogue);
        if (options.historyDisc) {
            std::string error;
            const std::optional<DiscRow> disc = catalogue.findDisc(*options.historyDisc, error);
            if (!disc)
                return usage(error);
            const std::vector<ScanRow> scans = catalogue.scansOf(disc->id);
            // The status follows the disc's findings and is the same for text and JSON.
            return { declineStatus(!disc->decline.empty()),
                options.json ? scansJson(*disc, scans) : scansText(*disc, scans), {} };
        }
        // An unset dueDays is passed on as it is. The current time goes in as seconds since the
        // epoch.
        const std::vector<DiscRow> discs = catalogue.discs(options.dueDays, QDateTime::currentSecsSinceEpoch());
        bool declining = false;
        std::string json = "{\"discs\":[";
        for (std::size_t i = 0; i < discs.size(); ++i) {
            // One declining disc is enough for the whole list to return Failed. With --due, discs
            // that are not in the returned rows do not count.
            declining = declining || !discs[i].decline.empty();
            json += i ? "," : "";
            json += discJson(discs[i]);
        }
        return { declineStatus(declining), options.json ? json + "]}\n" : discListText(discs), {} };
    } catch (const std::exception& error) {
        // Exceptions from the import and the queries end up here, and the message names the
        // catalogue they came from. They give status Usage, which keeps them apart from the Failed
        // of a declining disc.
        return usage("the catalogue " + catalogue.shown() + ": " + error.what());
    }
}

} // namespace orbitest::cli
