#include "LossSummary.h"
#include "commands/Words.h"
#include "engine/DriveLetters.h"

#include <algorithm>
#include <unordered_set>

namespace orbitest {

namespace {

// Kinds that say nothing about the disc's own bytes: an entry that should be there and is not,
// a bad line of a checksum list, a bag's own fault, a listed file below a failed directory (counted with it).
bool isDamage(const FailureRecord& record, std::string_view error)
{
    switch (record.kind) {
    case FailureKind::Missing:
    case FailureKind::Unmatched:
    case FailureKind::UnreadableList:
    case FailureKind::InvalidBag:
    case FailureKind::NotWritten:
        return false;
    case FailureKind::Lookup:
        return !error.empty();
    default:
        return !isWarning(record.kind);
    }
}

// The bytes of a damaged file that could not be read; -1 when the file was never measured.
std::int64_t unreadableBytesOf(const FailureRecord& record)
{
    switch (record.kind) {
    case FailureKind::Read:
    case FailureKind::Slow:
    case FailureKind::Short:
    case FailureKind::RescuedPartly:
        return record.size >= 0 && record.readable >= 0 ? record.size - record.readable : -1;
    case FailureKind::Vanished:
    case FailureKind::Lookup:
    case FailureKind::Name:
    case FailureKind::Open:
    case FailureKind::Size:
    case FailureKind::NotCopied:
    case FailureKind::BadSectors:
        return record.size; // -1 before the size step measured it
    default:
        return 0; // read to its end, or empty: the bytes are there
    }
}

} // namespace

Loss lossOf(const ScanState& state)
{
    Loss loss;
    std::unordered_set<std::string_view> directories;
    for (const FailureRecord& record : state.failures.records()) {
        if (record.entry >= state.failed.count())
            continue;
        const std::string_view entry = state.failed[record.entry];
        if (isDirectoryEntry(entry)) {
            if (record.kind != FailureKind::Unmatched && record.kind != FailureKind::Missing)
                directories.insert(entry);
            continue;
        }
        if (!isDamage(record, state.failures.errorText(record)))
            continue;
        ++loss.damagedFiles;
        const std::int64_t bytes = unreadableBytesOf(record);
        if (bytes < 0)
            ++loss.filesOfUnknownSize;
        else
            loss.unreadableBytes += bytes;
    }
    loss.uncheckedDirectories = static_cast<long long>(directories.size());
    return loss;
}

std::string lossSummary(const Loss& loss)
{
    if (loss.damagedFiles == 0 && loss.uncheckedDirectories == 0)
        return {};
    std::string text(LossHeading);
    if (loss.damagedFiles > 0) {
        text += "\r\n" + counted(loss.damagedFiles, "file is damaged", "files are damaged");
        const long long measured = loss.damagedFiles - loss.filesOfUnknownSize;
        // Files whose bytes all read (a checksum that differs, a file longer than its size)
        // lost none to the reads.
        if (loss.unreadableBytes > 0 || loss.filesOfUnknownSize > 0)
            text += "; ";
        if (measured > 0 && loss.unreadableBytes > 0)
            text += counted(loss.unreadableBytes, "byte", "bytes") + " could not be read";
        if (measured > 0 && loss.unreadableBytes > 0 && loss.filesOfUnknownSize > 0)
            text += ", and ";
        if (loss.filesOfUnknownSize == loss.damagedFiles)
            text += loss.damagedFiles == 1 ? "its size is not known" : "their sizes are not known";
        else if (loss.filesOfUnknownSize > 0)
            text += "the size of " + groupedNumber(loss.filesOfUnknownSize) + " of them is not known";
        text += '.';
    }
    if (loss.uncheckedDirectories > 0)
        text += "\r\nThe contents of " + counted(loss.uncheckedDirectories, "directory were", "directories were")
            + " not checked (not every entry in them could be listed).";
    return text;
}

std::string weakAreaSummary(const FailureLog& failures)
{
    std::string text;
    std::size_t weak = 0;
    for (const Warning& warning : failures.warnings()) {
        if (warning.details.kind != FailureKind::SlowArea)
            continue;
        if (++weak > MaxWeakFilesNamed)
            continue;
        const Failure& f = warning.details;
        text += "\r\n" + warning.entry + ": " + counted(std::max<std::int64_t>(f.count, 1), "block", "blocks")
            + " far slower than the others";
        if (f.offset >= 0)
            text += std::string(f.count > 1 ? ", the slowest" : ",") + " at byte " + groupedNumber(f.offset);
    }
    if (weak == 0)
        return {};
    if (weak > MaxWeakFilesNamed)
        text += "\r\nand " + counted(static_cast<long long>(weak - MaxWeakFilesNamed), "file more", "files more")
            + " (the report names every one).";
    return std::string(WeakAreaHeading) + text;
}

} // namespace orbitest
