/*
 * Rebuilds a ScanRecord from the text of a saved JSON report. scanRecordOfJson checks that the
 * text is a usable report, reads the plain fields, then turns the samples into a profile and, for
 * a surface scan, lays the report's ranges over it. The helpers read leniently: a missing or
 * mistyped field becomes an empty string, a default number or false, not an error. The order
 * matters, since later steps replace totals set by earlier ones and mark bins that must already
 * exist.
 */
#include "ReportImport.h"

#include "ScanRecordOfReport.h"

#include "engine/ReadTiming.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace orbitest {
namespace {

std::string textOf(const QJsonValue& value)
{
    return value.toString().toStdString();
}

// JSON numbers are read as doubles, so integers are exact up to 2^53. The default of -1 matches
// RecordedFailure's "no offset"; callers that need a sum or a position pass 0.
std::int64_t integerOf(const QJsonValue& value, std::int64_t otherwise = -1)
{
    return value.isDouble() ? static_cast<std::int64_t>(value.toDouble()) : otherwise;
}

void addFailures(const QJsonArray& list, bool warning, ScanRecord& run)
{
    for (const auto& value : list) {
        const QJsonObject f = value.toObject();
        run.failures.push_back(
            { textOf(f["entry"]), textOf(f["kind"]), integerOf(f["offset"]), textOf(f["error"]), warning });
        // What lies behind the failing offset counts as lost: size 10000 failing at 4096 loses
        // 5904 bytes, and with no offset (-1) all 10000. Warnings lose nothing.
        if (!warning && f["size"].isDouble())
            run.bytesLost
                += std::max<std::int64_t>(integerOf(f["size"]) - std::max<std::int64_t>(integerOf(f["offset"]), 0), 0);
    }
}

std::vector<RateSample> samplesOf(const QJsonArray& profile)
{
    std::vector<RateSample> samples;
    for (const auto& value : profile) {
        const QJsonObject p = value.toObject();
        RateSample sample;
        // The position where the sample stops, under either of its two names; profileOfSamples
        // takes the previous sample's end as its start.
        sample.end = integerOf(p.contains("at") ? p["at"] : p["end"], 0);
        sample.bytes = integerOf(p["bytes"], 0);
        sample.nanoseconds = static_cast<std::int64_t>(p["seconds"].toDouble() * 1e9);
        sample.slowestNs = static_cast<std::int64_t>(p["slowest"].toDouble() * 1e9);
        sample.failed = p["failed"].toBool();
        // The last version's reports had "slow" alone, for weak and slow reads both.
        sample.weak = p["weak"].toBool() || (!p.contains("weak") && p["slow"].toBool());
        sample.slow = p.contains("weak") && p["slow"].toBool();
        samples.push_back(sample);
    }
    return samples;
}

// A range of sectors of the report's surface object, in bytes.
PositionRange rangeOf(const QJsonObject& range, std::int64_t sectorSize)
{
    return { integerOf(range["start"], 0) * sectorSize, integerOf(range["count"], 0) * sectorSize,
        static_cast<std::int64_t>(range["seconds"].toDouble() * 1e9) };
}

// Needs run.profile to be built already, because the weak ranges are marked straight into its
// bins. It replaces the bytes read and lost that the caller has set.
void addSurface(const QJsonObject& surface, ScanRecord& run)
{
    const std::int64_t size = integerOf(surface["sectorSize"], 2048);
    run.badSectors = integerOf(surface["badSectors"], 0);
    run.bytesLost = run.badSectors * size;
    run.bytesRead = integerOf(surface["bytesRead"], 0);
    for (const auto& value : surface["badRanges"].toArray()) {
        const QJsonObject r = value.toObject();
        run.badRanges.push_back({ integerOf(r["start"], 0) * size, integerOf(r["count"], 0) * size, 0 });
    }
    for (const auto& value : surface["slowRanges"].toArray())
        run.slowRanges.push_back(rangeOf(value.toObject(), size));
    for (const auto& value : surface["weakRanges"].toArray())
        markPositions(run.profile, rangeOf(value.toObject(), size), &ProfileBin::weak);
}

} // namespace

std::optional<ScanRecord> scanRecordOfJson(const std::string& json, std::string& error)
{
    QJsonParseError parseError;
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())), &parseError);
    // Text that fails to parse, or whose top level is an array, gives an empty object here and so
    // fails the test below.
    const QJsonObject report = document.object();
    if (parseError.error != QJsonParseError::NoError || !report.contains("command") || !report.contains("drive")) {
        error = "not a JSON report of Orbitest";
        return std::nullopt;
    }
    if (report.contains("error")) {
        error = "the report of a run that could not take place (" + textOf(report["error"]) + ")";
        return std::nullopt;
    }
    ScanRecord run;
    run.command = textOf(report["command"]);
    run.drive.letter = textOf(report["drive"]);
    run.date = textOf(report["date"]);
    run.stopped = report["stopped"].toBool();
    const QJsonObject counters = report["counters"].toObject();
    const auto [passedDirectories, directories] = counterNumbers(textOf(counters["passedDirectories"]));
    const auto [passedFiles, files] = counterNumbers(textOf(counters["passedFiles"]));
    // The totals come from the passed captions; of the failed captions only the first number is
    // used.
    run.counts = { passedDirectories, passedFiles, counterNumbers(textOf(counters["failedDirectories"])).first,
        counterNumbers(textOf(counters["failedFiles"])).first, directories, files };
    addFailures(report["failures"].toArray(), false, run);
    addFailures(report["warnings"].toArray(), true, run);
    const bool surface = report["surface"].isObject();
    const std::vector<RateSample> samples = samplesOf(report["profile"].toArray());
    run.profile = profileOfSamples(samples, surface ? MediumPositions : WalkPositions);
    run.bytesRead = samples.empty() ? 0 : samples.back().end;
    // A rescue's own figure replaces the sum that addFailures made from the failure records.
    if (report["rescue"].isObject())
        run.bytesLost = integerOf(report["rescue"].toObject()["bytesLost"], 0);
    if (surface) {
        addSurface(report["surface"].toObject(), run);
        // Bad and slow ranges reach the bins only here, after addSurface has filled the lists.
        markRanges(run);
    }
    // Comes last, as it reads the weak and slow marks that the steps above set.
    run.weakRanges = markedStretches(run.profile);
    const bool failed = !report["failed"].toArray().isEmpty() || run.badSectors > 0;
    // Stopping outranks failing: a stopped run with failed files gives 3. Warnings alone leave it
    // at 0.
    run.exitStatus = run.stopped ? 3 : failed ? 1 : 0;
    return run;
}

} // namespace orbitest
