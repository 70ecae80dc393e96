/*
 * Puts failure kinds and Windows codes into words, and packs each failure into a small record that
 * can be unpacked later. add() swaps the error text for a number from textNumber(), and
 * errorText() and details() turn it back, so a record can be read only through the log that made
 * it, and only until clear(). Records stay sorted by entry position, which the binary searches in
 * add() and find() rely on. Warnings skip the packing and keep their Failure whole.
 */
#include "FailureLog.h"

#include "FileSystem.h"

#include <algorithm>

namespace orbitest {

std::string_view kindName(FailureKind kind)
{
    switch (kind) {
    case FailureKind::Listing:
        return "listing";
    case FailureKind::Vanished:
        return "vanished";
    case FailureKind::Lookup:
        return "lookup";
    case FailureKind::Name:
        return "name";
    case FailureKind::Open:
        return "open";
    case FailureKind::Size:
        return "size";
    case FailureKind::Read:
        return "read";
    case FailureKind::Slow:
        return "slow";
    case FailureKind::Short:
        return "short";
    case FailureKind::Long:
        return "long";
    case FailureKind::Close:
        return "close";
    case FailureKind::ZeroLength:
        return "zero-length";
    case FailureKind::Link:
        return "link";
    case FailureKind::Mismatch:
        return "mismatch";
    case FailureKind::Differs:
        return "differs";
    case FailureKind::Missing:
        return "missing";
    case FailureKind::Unmatched:
        return "unmatched";
    case FailureKind::UnreadableList:
        return "unreadable-list";
    case FailureKind::RescuedPartly:
        return "rescued-partly";
    case FailureKind::NotCopied:
        return "not-copied";
    case FailureKind::NotWritten:
        return "not-written";
    case FailureKind::BadSectors:
        return "bad-sectors";
    case FailureKind::InvalidBag:
        return "invalid-bag";
    case FailureKind::SlowArea:
        return "slow-area";
    case FailureKind::LinkNotFollowed:
        return "link-not-followed";
    case FailureKind::NotOpened:
        return "not-opened";
    }
    // Reached only by a value outside the enumerators, as each of them has its case above.
    return "";
}

std::string windowsErrorText(int code)
{
    switch (code) {
    // listFirst() gives this code for a directory without a single entry, hence the wording.
    case WinError::FileNotFound:
        return "no entries";
    case WinError::PathNotFound:
        return "path not found";
    case WinError::AccessDenied:
        return "access denied";
    case WinError::NotReady:
        return "not ready";
    case WinError::InvalidName:
        return "the name cannot be told apart from another one";
    case WinError::FilenameTooLong:
        return "name too long";
    case WinError::IoDevice:
        return "I/O error";
    }
    return "error " + std::to_string(code);
}

std::uint32_t FailureLog::textNumber(const std::string& text)
{
    if (text.empty())
        return 0;
    // Numbers start at 1 because 0 means no text: with two texts stored, a new one gets 3 and goes
    // to index 2. A known text leaves both containers alone and gets its old number back.
    const auto [it, added] = m_textNumbers.try_emplace(text, static_cast<std::uint32_t>(m_texts.size() + 1));
    if (added)
        m_texts.push_back(text);
    return it->second;
}

void FailureLog::add(std::size_t entry, const Failure& failure)
{
    FailureRecord record;
    record.entry = entry;
    record.kind = failure.kind;
    record.error = textNumber(failure.error);
    record.offset = failure.offset;
    record.readable = failure.readable;
    record.size = failure.size;
    record.nanoseconds = failure.nanoseconds;
    record.listed = failure.listed;
    record.limitSeconds = failure.limitSeconds;
    // Records come in fail-list order, so this is the end of the vector but for a replacement.
    const auto at = std::lower_bound(m_records.begin(), m_records.end(), entry,
        [](const FailureRecord& r, std::size_t position) { return r.entry < position; });
    // With records for 2, 5 and 9, adding 5 overwrites in place, while adding 7 inserts before 9.
    if (at != m_records.end() && at->entry == entry)
        *at = record;
    else
        m_records.insert(at, record);
}

void FailureLog::warn(std::string entry, Failure warning)
{
    m_warnings.push_back({ std::move(entry), std::move(warning) });
}

void FailureLog::clear()
{
    m_records.clear();
    m_records.shrink_to_fit();
    m_texts.clear();
    // Has to go together with m_texts, or a text seen again would get a number from the old table.
    m_textNumbers.clear();
    m_warnings.clear();
}

// The pointer leads into the vector, so use it before the next add() or clear().
const FailureRecord* FailureLog::find(std::size_t entry) const
{
    const auto at = std::lower_bound(m_records.begin(), m_records.end(), entry,
        [](const FailureRecord& r, std::size_t position) { return r.entry < position; });
    // The search stops at the first record not below entry, which may belong to a later one.
    return at != m_records.end() && at->entry == entry ? &*at : nullptr;
}

// The view points into m_texts; an add() that brings a new text may invalidate it.
std::string_view FailureLog::errorText(const FailureRecord& record) const
{
    if (record.error == 0 || record.error > m_texts.size())
        return {};
    return m_texts[record.error - 1];
}

// A record has no count, so that field comes back as -1.
Failure FailureLog::details(const FailureRecord& record) const
{
    Failure failure;
    failure.kind = record.kind;
    failure.error = std::string(errorText(record));
    failure.offset = record.offset;
    failure.readable = record.readable;
    failure.size = record.size;
    failure.nanoseconds = record.nanoseconds;
    failure.listed = record.listed;
    failure.limitSeconds = record.limitSeconds;
    return failure;
}

} // namespace orbitest
