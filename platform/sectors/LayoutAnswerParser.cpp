/*
 * Turns the line-based answer of a disc layout reader into a LayoutReading, checking every line
 * against fixed limits as it arrives. Bytes come in through feed in pieces of any size, and each
 * completed line is dispatched by its first word to a method that adds an entry, an area or a
 * warning. The first line must be the heading, and nothing may follow the "end" line. Lines depend
 * on earlier ones: an "extent" belongs to the last entry, and an entry's path is built from the
 * directories named before it. The first refusal is kept and stops all further parsing; finish
 * then hands over what was gathered.
 */
#include "LayoutAnswerParser.h"

#include "platform/NativeNames.h"
#include "platform/disclayout/LayoutStream.h"

#include <charconv>

namespace orbitest {

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD"; // U+FFFD

// The length of the UTF-8 sequence at text[i] and its code point; 0 when it is not one (a
// stray byte, an overlong form, a surrogate, past U+10FFFF).
std::size_t sequenceAt(std::string_view text, std::size_t i, char32_t& point)
{
    // The caller must pass i below text.size(), as the lead byte is read without a check.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        point = lead & 0x1F;
        // The smallest code point that needs this length; anything lower is an overlong form. The
        // bytes C0 AF would decode to 0x2F, a '/', and are rejected because that is below 0x80.
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        point = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        point = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    // Has to come before the loop, which reads the continuation bytes without looking at the size.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        point = point << 6 | (byte(k) & 0x3F);
    }
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return 0;
    return length;
}

// The whole text must be one decimal number that fits: an empty field, "12x", "+5" and an
// overflowing value all fail.
bool number(std::string_view text, std::int64_t& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Two spaces in a row give an empty field between them, but a space at the very end adds none. The
// fields are views into line and last only as long as its buffer.
std::vector<std::string_view> split(std::string_view line)
{
    std::vector<std::string_view> fields;
    while (!line.empty()) {
        const std::size_t space = line.find(' ');
        fields.push_back(line.substr(0, space));
        if (space == std::string_view::npos)
            break;
        line.remove_prefix(space + 1);
    }
    return fields;
}

} // namespace

namespace {

// Replaces control characters (below 0x20, and 0x7F to 0x9F), broken UTF-8 and, unless allowed,
// '/' with U+FFFD, so the result is always valid UTF-8 on one line.
std::string printable(std::string_view text, bool slashAllowed)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t point = 0;
        const std::size_t length = sequenceAt(text, i, point);
        if (length == 0 || point < 0x20 || (point == '/' && !slashAllowed) || (point >= 0x7F && point <= 0x9F)) {
            out += Replacement;
            // After a broken sequence only one byte is skipped, so that a valid character right
            // behind it is still found.
            i += length == 0 ? 1 : length;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

// A text of the answer that is not a name (a detail, a warning): as a name, but '/' may stay.
std::string printableDetail(std::string_view text)
{
    return printable(text, true);
}

} // namespace

// The form for names: no entry on the disc can bring a '/' into its path.
std::string printableText(std::string_view text)
{
    return printable(text, false);
}

LayoutAnswerParser::LayoutAnswerParser(std::string root, std::int64_t sectors, AnswerLimits limits)
    : m_root(std::move(root))
    , m_sectors(sectors)
    , m_limits(limits)
{
}

// Keeps only the first reason. It always returns false, so that a caller can refuse and return in
// one statement.
bool LayoutAnswerParser::refuse(std::string why)
{
    if (m_error.empty())
        m_error = std::move(why);
    return false;
}

// Once it has returned false, every later call does too.
bool LayoutAnswerParser::feed(std::string_view bytes)
{
    if (!m_error.empty())
        return false;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos) {
            m_pending.append(bytes);
            // Checked without waiting for the line's end, so an answer that never sends a newline
            // cannot make the buffer grow without bound.
            if (m_pending.size() > m_limits.lineBytes)
                return refuse("a line of its answer is too long");
            return true;
        }
        if (m_pending.size() + end > m_limits.lineBytes)
            return refuse("a line of its answer is too long");
        m_pending.append(bytes.substr(0, end));
        bytes.remove_prefix(end + 1);
        // The fields are views into m_pending, so it may be cleared only after line has returned.
        const bool ok = line(m_pending);
        m_pending.clear();
        if (!ok)
            return false;
    }
    return true;
}

bool LayoutAnswerParser::line(std::string_view text)
{
    if (m_ended)
        return refuse("its answer goes on past its end");
    if (!m_headingSeen) {
        m_headingSeen = true;
        return text == disclayout::AnswerHeading || refuse("its answer is not one this program reads");
    }
    const std::vector<std::string_view> fields = split(text);
    // An empty line has no fields and so no kind; it falls through to the refusal at the end.
    const std::string_view kind = fields.empty() ? std::string_view() : fields[0];
    std::string decoded;
    if (kind == "entry")
        return entry(fields);
    // The line does not say whose extent it is; the entry read last decides both the kind and the
    // name.
    if (kind == "extent")
        return area(fields, m_entryIsDirectory ? HitKind::Directory : HitKind::File);
    if (kind == "structure")
        return area(fields, HitKind::VolumeStructure);
    if (kind == "unknown")
        return area(fields, HitKind::Unknown);
    if (kind == "owned")
        return owned(fields);
    if (kind == "filesystem" && fields.size() == 2 && disclayout::decodeField(fields[1], decoded)) {
        // A later "filesystem" line replaces an earlier one. The text is cut before it is made
        // printable, so a character split by the cut becomes U+FFFD.
        m_fileSystem = printableDetail(decoded.substr(0, m_limits.nameBytes));
        return true;
    }
    if (kind == "warning" && fields.size() == 2 && disclayout::decodeField(fields[1], decoded)) {
        // Warnings past the limit are counted, not refused; finish sums them up in one line.
        if (m_layout.warnings.size() < m_limits.warnings)
            m_layout.warnings.push_back(printableDetail(decoded.substr(0, m_limits.nameBytes)));
        else
            ++m_warningsLeftOut;
        return true;
    }
    if (kind == "incomplete" && fields.size() == 1) {
        m_layout.complete = false;
        return true;
    }
    if (kind == "end" && fields.size() == 1) {
        m_ended = true;
        return true;
    }
    return refuse("a line of its answer does not parse");
}

// The fields are the word "entry", "d" or "f", the depth and the encoded name.
bool LayoutAnswerParser::entry(const std::vector<std::string_view>& fields)
{
    std::int64_t depth = 0;
    std::string name;
    if (fields.size() != 4 || (fields[1] != "d" && fields[1] != "f") || !number(fields[2], depth)
        || !disclayout::decodeField(fields[3], name))
        return refuse("a line of its answer does not parse");
    if (name.size() > m_limits.nameBytes)
        return refuse("it gave a name longer than " + std::to_string(m_limits.nameBytes) + " bytes");
    const bool directory = fields[1] == "d";
    if (depth == 0) {
        if (!directory || !name.empty() || !m_directories.empty())
            return refuse("its answer names the root twice or as a file");
        m_directories.push_back(m_root);
        m_entry = m_root;
    } else {
        // An entry at depth n needs n directories on the stack, the root being the first. A
        // negative depth turns into a huge unsigned value and is refused here as well.
        if (depth > m_limits.depth || static_cast<std::size_t>(depth) > m_directories.size())
            return refuse("its answer names an entry without its directory");
        // Drops the directories deeper than the new entry's parent. With the root, a and b on the
        // stack, a file c at depth 2 cuts it back to the root and a, so c lands in a.
        m_directories.resize(static_cast<std::size_t>(depth));
        // Names are appended without a separator, so m_root must end in a backslash just as every
        // directory pushed here does.
        m_entry = m_directories.back() + listedName(printableText(name)) + (directory ? "\\" : "");
        if (directory)
            m_directories.push_back(m_entry);
    }
    m_entryIsDirectory = directory;
    // A path named again shares its first place in m_layout.entries, yet each line still gets its
    // own item in m_entryLines. If the third line repeats the first, the items are 0, 1, 0.
    const auto [named, added] = m_named.emplace(m_entry, m_layout.entries.size());
    if (added) {
        if (m_layout.entries.size() >= m_limits.entries)
            return refuse("it named more than " + std::to_string(m_limits.entries) + " entries");
        m_layout.entries.push_back(m_entry);
    }
    m_entryLines.push_back(static_cast<std::uint32_t>(named->second));
    return true;
}

// Gives an extent to any entry named so far, by the number of its "entry" line counted from 0,
// repeated paths included.
bool LayoutAnswerParser::owned(const std::vector<std::string_view>& fields)
{
    std::int64_t index = 0;
    std::int64_t start = 0;
    std::int64_t count = 0;
    std::string detail;
    if (fields.size() != 5 || !number(fields[1], index) || !number(fields[2], start) || !number(fields[3], count)
        || !disclayout::decodeField(fields[4], detail))
        return refuse("a line of its answer does not parse");
    if (index < 0 || static_cast<std::size_t>(index) >= m_entryLines.size())
        return refuse("its answer gives an extent of an entry it never named");
    const std::string& name = m_layout.entries[m_entryLines[static_cast<std::size_t>(index)]];
    // m_entryIsDirectory speaks only for the last entry, so here the trailing backslash of the
    // path tells a directory.
    const HitKind kind = !name.empty() && name.back() == '\\' ? HitKind::Directory : HitKind::File;
    return add(start, count, kind, name, detail);
}

bool LayoutAnswerParser::area(const std::vector<std::string_view>& fields, HitKind kind)
{
    std::int64_t start = 0;
    std::int64_t count = 0;
    std::string name;
    std::string detail;
    const bool structure = kind == HitKind::VolumeStructure;
    const bool entryArea = kind == HitKind::File || kind == HitKind::Directory;
    const std::size_t wanted = structure ? 5 : 4;
    // The fourth field is a name for structures and unknown areas, but a detail for extents, whose
    // name is the current entry. Only structures have a fifth.
    if (fields.size() != wanted || !number(fields[1], start) || !number(fields[2], count)
        || !disclayout::decodeField(fields[3], structure || kind == HitKind::Unknown ? name : detail)
        || (structure && !disclayout::decodeField(fields[4], detail)))
        return refuse("a line of its answer does not parse");
    if (entryArea && m_directories.empty())
        return refuse("its answer gives an extent before any entry");
    return add(start, count, kind, entryArea ? m_entry : printableDetail(name.substr(0, m_limits.nameBytes)), detail);
}

bool LayoutAnswerParser::add(
    std::int64_t start, std::int64_t count, HitKind kind, std::string name, const std::string& detail)
{
    // Tested before clipping, so once the limit is reached even a line that would add nothing is
    // refused.
    if (m_layout.areas.size() >= m_limits.areas)
        return refuse("it named more than " + std::to_string(m_limits.areas) + " extents");
    // Clipped to the medium: a damaged record may claim sectors past its end.
    if (start < 0 || count <= 0 || start >= m_sectors)
        return true;
    // With start below m_sectors the difference is at least 1 and start + count is never computed,
    // so it cannot overflow. On 1000 sectors, an extent of 50 at 990 becomes 10.
    count = std::min(count, m_sectors - start);
    LayoutArea area;
    area.range = { start, count };
    area.kind = kind;
    area.name = std::move(name);
    area.detail = printableDetail(detail.substr(0, m_limits.nameBytes));
    m_layout.areas.push_back(std::move(area));
    return true;
}

// Moves the gathered layout out, so it is to be called once, after the last feed. Refusals are
// told by feed's result and not here.
LayoutReading LayoutAnswerParser::finish()
{
    LayoutReading reading;
    if (m_warningsLeftOut > 0)
        m_layout.warnings.push_back("and " + std::to_string(m_warningsLeftOut) + " more parts that could not be read");
    // Without a "filesystem" line only the reason and the warnings are passed on; entries and
    // areas are dropped.
    if (m_fileSystem.empty()) {
        reading.why = "no ISO 9660 or UDF file system was found";
        reading.warnings = std::move(m_layout.warnings);
        return reading;
    }
    reading.found = true;
    m_layout.fileSystem = m_fileSystem;
    reading.layout = std::move(m_layout);
    return reading;
}

} // namespace orbitest
