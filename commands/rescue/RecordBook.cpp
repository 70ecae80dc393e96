/*
 * Keeps the rescue record in memory and in the target folder in step. open loads and checks the
 * record, the note methods append a line for each new fact, and tidy rewrites the file at the end.
 * Memory changes only after an append has succeeded, so it never claims a fact the file was not
 * given.
 */
#include "RecordBook.h"

namespace orbitest {

namespace {

// A record of millions of files still fits; anything larger is not a record.
constexpr std::size_t MaxRecordBytes = 256u * 1024 * 1024;

} // namespace

std::unique_ptr<RecordBook> RecordBook::open(RescueTarget& target, TargetError& error)
{
    const TargetEntry entry = target.look(RescueRecordName);
    if (entry.kind == TargetEntry::Kind::Other) {
        error = TargetError { TargetError::NotSystem, false,
            "The rescue record " + target.displayPath(RescueRecordName) + " is not a regular file" };
        return nullptr;
    }
    // No file is created yet: the first append does that. The constructor is private, so
    // std::make_unique could not be used.
    if (entry.kind == TargetEntry::Kind::Missing)
        return std::unique_ptr<RecordBook>(new RecordBook(target, RescueRecord {}, false));
    const auto text = target.readText(RescueRecordName, MaxRecordBytes, error);
    if (error.failed())
        return nullptr;
    auto reading = RescueRecord::parse(text.value_or(std::string {}));
    if (!reading.ok) {
        error = TargetError { TargetError::NotSystem, false,
            "The rescue record " + target.displayPath(RescueRecordName) + " is damaged (" + reading.error
                + "); nothing was written" };
        return nullptr;
    }
    return std::unique_ptr<RecordBook>(new RecordBook(target, std::move(reading.record), true));
}

RecordBook::RecordBook(RescueTarget& target, RescueRecord record, bool exists)
    : m_target(target)
    , m_record(std::move(record))
    , m_exists(exists)
{
}

TargetError RecordBook::append(const std::string& line)
{
    // The heading goes out in the same append as the first line. m_exists changes only on success,
    // so after a failure the next append brings the heading again.
    const std::string text = m_exists ? line : RescueRecord::heading() + line;
    const TargetError error = m_target.appendText(RescueRecordName, text);
    if (!error.failed())
        m_exists = true;
    return error;
}

TargetError RecordBook::noteFile(const std::string& path, const RecordedFile& file)
{
    const RecordedFile* known = m_record.file(path);
    // A fact already known adds no line, but a file that goes from partial to whole gets a second
    // one.
    if (known && known->whole == file.whole && known->size == file.size)
        return {};
    const TargetError error = append(RescueRecord::fileLine(path, file));
    if (!error.failed())
        m_record.noteFile(path, file);
    return error;
}

TargetError RecordBook::noteMap(const std::string& path)
{
    if (m_record.isMap(path))
        return {};
    const TargetError error = append(RescueRecord::mapLine(path));
    if (!error.failed())
        m_record.noteMap(path);
    return error;
}

// When no record file exists, none is made here.
void RecordBook::tidy()
{
    if (m_exists && m_record.hasStaleLines())
        (void)m_target.replaceText(RescueRecordName, m_record.format());
}

} // namespace orbitest
