/*
 * Loads a target folder's record, then keeps its file and its copy in memory in step: each fact is
 * appended first and taken into memory only when the append succeeded. Copies made whole take a
 * slower path, gathered until a count or byte limit, or the end of the run, has them synced and
 * noted together. A rewrite from memory at the end shortens the file, but only if memory missed no
 * fact.
 */
#include "RecordBook.h"

namespace orbitest {

namespace {

// A record of millions of files still fits; anything larger is not a record.
constexpr std::size_t MaxRecordBytes = 256u * 1024 * 1024;
// How many copies made whole, or how many of their bytes, are synced at once: one sync for many
// small files, and a bounded amount to read again should the run be cut off.
constexpr std::size_t WholeCopiesAtOnce = 1000;
constexpr std::int64_t WholeBytesAtOnce = 256 * 1024 * 1024;

} // namespace

std::unique_ptr<RecordBook> RecordBook::open(RescueTarget& target, TargetError& error)
{
    std::unique_ptr<RecordFile> file = target.openRecord(error);
    if (!file)
        return nullptr;
    const std::optional<std::string> text = file->read(MaxRecordBytes, error);
    if (error.failed())
        return nullptr;
    // An absent record is parsed as empty text, so a first rescue and a later one take the same
    // path.
    auto reading = RescueRecord::parse(text.value_or(std::string {}));
    if (!reading.ok) {
        error = TargetError { TargetError::NotSystem, false,
            "The rescue record " + target.displayPath(RescueRecordName) + " is damaged (" + reading.error
                + "); nothing was written" };
        return nullptr;
    }
    // False for an absent or empty file alike, so the first append writes the heading.
    const bool begun = text && !text->empty();
    return std::unique_ptr<RecordBook>(new RecordBook(target, std::move(file), std::move(reading.record), begun));
}

RecordBook::RecordBook(RescueTarget& target, std::unique_ptr<RecordFile> file, RescueRecord record, bool begun)
    : m_target(target)
    , m_file(std::move(file))
    , m_record(std::move(record))
    , m_begun(begun)
{
}

TargetError RecordBook::append(const std::string& line)
{
    // The heading goes out in the same append as the first line, and m_begun changes only on
    // success, so a failed first append leaves the heading to the next.
    const std::string text = m_begun ? line : RescueRecord::heading() + line;
    const TargetError error = m_file->append(text);
    if (!error.failed())
        m_begun = true;
    return error;
}

TargetError RecordBook::noteFile(const std::string& path, const RecordedFile& file)
{
    const RecordedFile* known = m_record.file(path);
    // A fact already held unchanged adds no line, so reruns don't lengthen the record.
    if (known && known->whole == file.whole && known->size == file.size)
        return {};
    const TargetError error = append(RescueRecord::fileLine(path, file));
    if (!error.failed())
        hold(path, file);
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

TargetError RecordBook::noteWhole(const std::string& path, std::int64_t size)
{
    m_wholeCopies.push_back(WholeCopy { path, size });
    m_wholeBytes += size;
    // Either limit is enough: 1000 tiny copies flush at the thousandth, a single copy of 300 MiB
    // at once. An error returned here may therefore concern copies gathered earlier.
    if (m_wholeCopies.size() < WholeCopiesAtOnce && m_wholeBytes < WholeBytesAtOnce)
        return {};
    return flush();
}

TargetError RecordBook::flush()
{
    if (m_wholeCopies.empty())
        return {};
    // The sync must precede the lines, or a power cut could leave a record calling a copy whole
    // whose data never reached the disk. When the sync or the append fails, the gathered copies
    // stay for the next flush.
    if (const TargetError error = m_target.syncWritten(); error.failed())
        return error;
    std::string lines;
    for (const WholeCopy& copy : m_wholeCopies)
        lines += RescueRecord::fileLine(copy.path, RecordedFile { true, copy.size });
    if (const TargetError error = append(lines); error.failed())
        return error;
    for (const WholeCopy& copy : m_wholeCopies)
        hold(copy.path, RecordedFile { true, copy.size });
    // The copies are already noted whole, so a map that can't be removed doesn't hold up the
    // others; the first such error is returned and the list is cleared all the same.
    TargetError removal;
    for (const WholeCopy& copy : m_wholeCopies)
        if (const TargetError error = removeMapOf(copy.path); error.failed() && !removal.failed())
            removal = error;
    m_wholeCopies.clear();
    m_wholeBytes = 0;
    return removal;
}

TargetError RecordBook::removeMapOf(const std::string& path)
{
    const std::string map = path + RescueMapSuffix;
    if (!m_record.isMap(map))
        return {};
    if (const TargetError error = m_target.remove(map); error.failed())
        return error;
    if (const TargetError error = m_target.remove(replacementName(map)); error.failed())
        return error;
    // Forgotten only after both removals succeeded, so after a failure the record still names the
    // map.
    m_record.forgetMap(map);
    return {};
}

void RecordBook::hold(const std::string& path, const RecordedFile& file)
{
    // A file the record did not know when it was read is not asked about again in this run.
    if (m_record.file(path))
        m_record.noteFile(path, file);
    else
        ++m_unheld;
}

void RecordBook::tidy()
{
    // The rewrite replaces the file with what m_record holds; with even one unheld fact it would
    // drop that file's line.
    if (m_begun && m_unheld == 0 && m_record.hasStaleLines())
        (void)m_file->replace(m_record.format());
}

} // namespace orbitest
