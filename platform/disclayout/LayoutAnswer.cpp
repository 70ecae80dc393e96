/*
 * Each record method builds one text line and passes it to line(), which gathers lines in
 * m_pending for the sink. Methods that give sectors an owner also enter them in m_named through
 * note(), so named() can answer later; unknown() leaves them unnamed. An extent line carries no
 * index, so it must follow its entry before another entry is written. Without end(), the lines
 * still pending never reach the sink.
 */
#include "LayoutAnswer.h"

#include "LayoutStream.h"

namespace orbitest::disclayout {

namespace {

constexpr std::size_t FlushBytes = 64 * 1024;

std::string range(std::int64_t start, std::int64_t count)
{
    return std::to_string(start) + " " + std::to_string(count);
}

} // namespace

LayoutAnswer::LayoutAnswer(std::function<void(std::string_view)> sink)
    : m_sink(std::move(sink))
{
    line(std::string(AnswerHeading));
}

void LayoutAnswer::fileSystem(std::string_view text)
{
    line("filesystem " + encodeField(text));
}

std::int64_t LayoutAnswer::entry(bool directory, int depth, std::string_view name)
{
    line(std::string("entry ") + (directory ? "d " : "f ") + std::to_string(depth) + " " + encodeField(name));
    // The index before counting: the first entry gets 0, as owned lines expect.
    return m_entries++;
}

void LayoutAnswer::extent(std::int64_t start, std::int64_t count, std::string_view detail)
{
    note(start, count);
    line("extent " + range(start, count) + " " + encodeField(detail));
}

void LayoutAnswer::owned(std::int64_t entry, std::int64_t start, std::int64_t count, std::string_view detail)
{
    note(start, count);
    line("owned " + std::to_string(entry) + " " + range(start, count) + " " + encodeField(detail));
}

void LayoutAnswer::structure(std::int64_t start, std::int64_t count, std::string_view name, std::string_view detail)
{
    note(start, count);
    line("structure " + range(start, count) + " " + encodeField(name) + " " + encodeField(detail));
}

void LayoutAnswer::note(std::int64_t start, std::int64_t count)
{
    if (count <= 0)
        return;
    std::int64_t end = start + count;
    auto at = m_named.upper_bound(start);
    // A range that starts earlier and overlaps or touches this one is taken in: with 0 to 10
    // stored, note(10, 5) goes on as 0 to 15.
    if (at != m_named.begin() && std::prev(at)->second >= start) {
        --at;
        start = at->first;
        end = std::max(end, at->second);
    }
    // Swallows every range the grown one reaches, so the stored ranges stay disjoint and named()
    // need look at only one.
    while (at != m_named.end() && at->first <= end) {
        end = std::max(end, at->second);
        at = m_named.erase(at);
    }
    m_named[start] = end;
}

bool LayoutAnswer::named(std::int64_t sector) const
{
    const auto after = m_named.upper_bound(sector);
    // Ends are exclusive: with 0 to 15 stored, 14 is named and 15 is not.
    return after != m_named.begin() && sector < std::prev(after)->second;
}

void LayoutAnswer::unknown(std::int64_t start, std::int64_t count, std::string_view why)
{
    line("unknown " + range(start, count) + " " + encodeField(why));
}

void LayoutAnswer::warning(std::string_view text)
{
    line("warning " + encodeField(text));
}

void LayoutAnswer::incomplete()
{
    line("incomplete");
}

void LayoutAnswer::end()
{
    m_pending += "end\n";
    m_sink(m_pending);
    m_pending.clear();
}

void LayoutAnswer::line(const std::string& text)
{
    m_pending += text;
    m_pending += '\n';
    if (m_pending.size() >= FlushBytes) {
        // The sink gets a view into m_pending, valid only during this call.
        m_sink(m_pending);
        m_pending.clear();
    }
}

} // namespace orbitest::disclayout
