/*
 * Puts a failure into words. reasonText chooses the wording by the failure's kind and leaves the
 * longer cases to small helpers, many of which end in withError to add the system's error text.
 * Where a size, offset or time may be unknown it is negative, and the helpers then leave that part
 * of the sentence out. Nothing is escaped here: control characters in an error text pass through,
 * and the caller has to deal with them.
 */
#include "FailureText.h"

#include "commands/LossSummary.h"
#include "commands/Words.h"
#include "engine/SectorSize.h"

#include <algorithm>
#include <cstdio>

namespace orbitest {

namespace {

// An empty error adds no colon either, so a failure without a system text still reads as a whole
// phrase.
std::string withError(const std::string& text, const std::string& error)
{
    return error.empty() ? text : text + ": " + error;
}

std::string bytes(std::int64_t n)
{
    return counted(n, "byte", "bytes");
}

std::string atByte(std::int64_t offset)
{
    return "at byte " + groupedNumber(offset);
}

// The leading space is part of the result, so callers can append it directly and an unknown size
// (below zero) leaves no gap.
std::string ofSize(const Failure& f)
{
    return f.size >= 0 ? " of " + groupedNumber(f.size) : std::string();
}

// A count above zero means that some entries came before the listing broke; otherwise the wording
// says that there was no listing at all.
std::string listingText(const Failure& f)
{
    if (f.listed > 0)
        return withError(
            "the listing broke off after " + groupedNumber(f.listed) + (f.listed == 1 ? " entry" : " entries"),
            f.error);
    return withError("could not be listed", f.error);
}

std::string missingText(const ReasonContext& context)
{
    if (context.command == "verify")
        return "listed in the checksum list, but not on the disc";
    return "missing: there is no entry of this path on the other side";
}

std::string unmatchedText(const ReasonContext& context)
{
    if (context.command == "verify")
        return "not in the checksum list";
    return "not on the disc: the scan met this entry of the reference neither passed nor failed";
}

// A surface scan's entry hit by bad sectors: how many, and where the first lies on the medium.
std::string badSectorsText(const Failure& f)
{
    // For this kind the failure's size is the extent of the bad sectors in bytes: 3 * SectorSize
    // gives "3 bad sectors". A negative size is raised to 0 first, so the count cannot be
    // negative.
    const std::int64_t sectors = std::max<std::int64_t>(f.size, 0) / SectorSize;
    std::string text = groupedNumber(sectors) + (sectors == 1 ? " bad sector" : " bad sectors") + " of the medium";
    if (f.offset >= 0)
        text += (sectors == 1 ? ", sector " : ", the first sector ") + groupedNumber(f.offset / SectorSize);
    return text;
}

std::string slowAreaText(const Failure& f)
{
    std::string text = "read slowly: " + groupedNumber(f.count) + (f.count == 1 ? " block" : " blocks")
        + " far slower than the others";
    // The time is that of a single block, so with several blocks it must be named as the slowest
    // one's.
    if (f.nanoseconds >= 0)
        text += (f.count == 1 ? ", " : ", the slowest ") + secondsText(f.nanoseconds);
    if (f.offset >= 0)
        text += ' ' + atByte(f.offset);
    return text;
}

} // namespace

// The value is rounded, not cut: 2,960,000,000 ns is 2.96 and prints as "3.0 s". Even the longest
// 64-bit value takes 15 characters, so the buffer holds it.
std::string secondsText(std::int64_t nanoseconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(nanoseconds) / 1e9);
    return text;
}

std::string reasonText(const Failure& f, const ReasonContext& context)
{
    switch (f.kind) {
    case FailureKind::Listing:
        return listingText(f);
    case FailureKind::Vanished:
        // For a directory the reason is about the entries in it and leaves the error text out; for
        // a file it is about the file itself.
        if (context.directory)
            return "entries listed in it vanished more often than the turns setting allows ("
                + groupedNumber(std::max<std::int64_t>(f.listed, 0)) + (f.listed == 1 ? " entry" : " entries")
                + " listed)";
        return withError("gone when it was opened", f.error);
    case FailureKind::Lookup:
        // The empty error is what tells an entry nobody got to from one whose lookup failed.
        if (f.error.empty())
            return "never reached: a directory above it failed";
        return withError("could not be looked at", f.error);
    case FailureKind::Name:
        return f.error.empty() ? "name refused: it is not printable text" : withError("name refused", f.error);
    case FailureKind::Open:
        return withError("could not be opened", f.error);
    case FailureKind::Size:
        return withError("its size could not be taken", f.error);
    case FailureKind::Read:
        return withError("read error " + atByte(f.offset) + ofSize(f), f.error);
    case FailureKind::Slow:
        return "block " + atByte(f.offset) + " took " + secondsText(f.nanoseconds) + " (limit "
            + std::to_string(f.limitSeconds) + " s)";
    case FailureKind::Short:
        // The offset is where the data ended: with a size of 1,500 and an end at 1,000, 500 bytes
        // are missing. Without a known size no number can be worked out, and the bare word "bytes"
        // takes its place.
        return "ended " + atByte(f.offset) + ofSize(f) + ": "
            + (f.size >= 0 ? bytes(f.size - f.offset) : std::string("bytes")) + " missing";
    case FailureKind::Long:
        return "went on past its size of " + bytes(f.size) + " (the block " + atByte(f.offset) + ")";
    case FailureKind::Close:
        return withError("could not be closed", f.error);
    case FailureKind::ZeroLength:
        return "zero length (marked as failed by the setting)";
    case FailureKind::Link:
        return "a link that leaves the drive: not read";
    case FailureKind::Mismatch:
        return "its checksum differs from the list's";
    case FailureKind::Differs:
        if (!f.error.empty())
            return "could not be compared: " + f.error;
        return f.offset >= 0 ? "differs from the reference " + atByte(f.offset) : "differs from the reference";
    case FailureKind::Missing:
        return withError(missingText(context), f.error);
    case FailureKind::Unmatched:
        return f.error.empty() ? unmatchedText(context) : f.error;
    case FailureKind::UnreadableList:
        // Only a count of exactly 0 speaks of the list as a whole; any other value means a single
        // line of it.
        return f.listed == 0 ? withError("the checksum list holds not one checksum line", f.error)
                             : "not a checksum line";
    case FailureKind::InvalidBag:
        return withError("the bag is not valid", f.error);
    case FailureKind::RescuedPartly:
        // The lost part is worked out, not stored: a size of 10,000 with 9,000 readable gives
        // 1,000 lost. Both numbers are kept from going below 0.
        return withError("rescued partly: " + bytes(std::max<std::int64_t>(f.readable, 0)) + " read, "
                + bytes(std::max<std::int64_t>(f.size - f.readable, 0)) + " lost, the first " + atByte(f.offset),
            f.error);
    case FailureKind::NotCopied:
        return withError("not copied", f.error);
    case FailureKind::NotWritten:
        return withError("not copied: the target folder refused it", f.error);
    case FailureKind::BadSectors:
        return badSectorsText(f);
    case FailureKind::SlowArea:
        return slowAreaText(f);
    case FailureKind::LinkNotFollowed:
        return "a link that leaves the drive: not followed";
    case FailureKind::NotOpened:
        return "a FIFO, device or socket: not opened";
    }
    // The switch has no default, so compilers that check enum switches can point out a kind
    // without words. A value outside the cases gets an empty reason.
    return {};
}

} // namespace orbitest
