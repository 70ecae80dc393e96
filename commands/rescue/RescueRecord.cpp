/*
 * Turns the rescue record from text into facts that can be looked up, and back into text. parse
 * reads line by line into m_paths, m_files and m_maps and then sorts the files, because file() and
 * noteFile find a path by binary search. Paths are escaped on writing and strictly unescaped on
 * reading, so that a fact stays on one line. m_lines counts lines rather than facts, and the
 * difference shows when the text is worth rewriting with format().
 */
#include "RescueRecord.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

namespace orbitest {

namespace {

constexpr char HeadingLine[] = "# Orbitest rescue record: the files and maps a rescue wrote into this folder\n";

// A line break in a path becomes %0A and cannot end the record's line, and '%' itself becomes %25
// so that unescaping is unambiguous: "A%B" is written "A%25B". Blanks stay as they are, since the
// path is the last thing on its line.
std::string escapedPath(const std::string& path)
{
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
        // Where char is signed, a byte such as 0xE9 would be negative and would be printed as more
        // than two hex digits; the unsigned value gives %E9.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '%') {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", byte);
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Accepts only what escapedPath could have written, apart from also taking lower case digits and
// needless escapes. A raw control byte is refused, so a line ending with CR LF is refused as well,
// for its CR.
std::optional<std::string> unescapedPath(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte >= 0x7F)
            return std::nullopt;
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie within the text: in "A%4" the sign is at 1 and 1 + 2 reaches the
        // size 3, so it is refused, while "%41" passes and gives "A".
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

// The whole word has to be one number that fits: "12x" stops short of the end, "-1" is negative
// and an overflowing number sets error, so all three are refused.
std::optional<std::int64_t> parseSize(std::string_view word)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc {} || end != word.data() + word.size() || value < 0)
        return std::nullopt;
    return value;
}

// Cuts the first word (up to a single blank) off text.
std::string_view takeWord(std::string_view& text)
{
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    // Without the npos case, npos + 1 would wrap to 0 and hand the same word out again instead of
    // leaving the text empty.
    text = blank == std::string_view::npos ? std::string_view {} : text.substr(blank + 1);
    return word;
}

} // namespace

// The dot goes before the bare name, not before the path, so the replacement lies in the same
// folder: "SUB\A.TXT" becomes "SUB\.A.TXT.orbitest-new".
std::string replacementName(const std::string& path)
{
    const std::size_t slash = path.rfind('\\');
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, nameAt) + "." + path.substr(nameAt) + ReplacementSuffix;
}

bool isRescueOwnName(std::string_view name, bool atRoot, const std::set<std::string_view>& fileNames)
{
    if (atRoot && (name == RescueRecordName || name == replacementName(RescueRecordName)))
        return true;
    std::string_view rest = name;
    if (rest.starts_with('.') && rest.ends_with(ReplacementSuffix)) {
        rest.remove_prefix(1);
        rest.remove_suffix(std::string_view(ReplacementSuffix).size());
    }
    if (!rest.ends_with(RescueMapSuffix))
        return false;
    rest.remove_suffix(std::string_view(RescueMapSuffix).size());
    // A name shaped like a map is reserved only if the file it would belong to is in the same
    // directory: with "A.TXT" there, "A.TXT.ddrescue-map" is taken, while "B.TXT.ddrescue-map" is
    // an ordinary file.
    return fileNames.contains(rest);
}

RescueRecord::Reading RescueRecord::parse(std::string_view text)
{
    Reading reading;
    long long number = 0;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        if (newline == std::string_view::npos)
            break; // cut off by a crash while it was written
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline + 1);
        // Comments and empty lines are counted too, so the number in an error is the line's place
        // in the text.
        ++number;
        if (line.empty() || line.front() == '#')
            continue;
        // Gives back the reading with ok still false; the facts gathered up to then are unsorted
        // and not meant for use.
        const auto fail = [&](const std::string& why) {
            reading.error = "line " + std::to_string(number) + ": " + why;
            return reading;
        };
        const std::string_view kind = takeWord(line);
        if (kind == "map") {
            const auto path = unescapedPath(line);
            if (!path)
                return fail("the path of a map is not written as the record writes paths");
            reading.record.m_maps.insert(*path);
        } else if (kind == "whole" || kind == "partial") {
            // The size is cut off first, which leaves the path in line: "whole 12 MY FILE.TXT"
            // gives 12 and then "MY FILE.TXT", blank included.
            const auto size = parseSize(takeWord(line));
            const auto path = unescapedPath(line);
            if (!size || !path)
                return fail("a file line is not \"whole|partial SIZE PATH\"");
            reading.record.m_paths.append(*path);
            reading.record.m_files.push_back(
                Fact { static_cast<std::uint32_t>(reading.record.m_paths.size() - 1), { kind == "whole", *size } });
        } else {
            std::string why = "the line does not begin with whole, partial or map: ";
            why += kind;
            return fail(why);
        }
        ++reading.record.m_lines;
    }
    // Must come before the record is used: facts were added in the order of the lines, and place()
    // needs them sorted with one fact a path.
    reading.record.sortFacts();
    reading.ok = true;
    return reading;
}

std::string RescueRecord::heading()
{
    return HeadingLine;
}

void RescueRecord::sortFacts()
{
    // In the order of the paths, a later line about a path after an earlier one; the later holds.
    std::stable_sort(m_files.begin(), m_files.end(),
        [&](const Fact& a, const Fact& b) { return m_paths[a.path] < m_paths[b.path]; });
    std::vector<Fact> last;
    last.reserve(m_files.size());
    // Keeps the last of each group of equal paths. "partial 10 A" followed by "whole 10 A" stay in
    // that order through the stable sort; the first is skipped because its neighbour has the same
    // path, and the whole one remains.
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        if (i + 1 < m_files.size() && m_paths[m_files[i].path] == m_paths[m_files[i + 1].path])
            continue;
        last.push_back(m_files[i]);
    }
    m_files = std::move(last);
}

// Gives the first fact whose path is not less than the one wanted: the fact itself if it exists,
// otherwise the place to insert it, which may be the end. Callers must compare the path to tell
// which.
std::vector<RescueRecord::Fact>::const_iterator RescueRecord::place(std::string_view path) const
{
    return std::lower_bound(m_files.begin(), m_files.end(), path,
        [&](const Fact& fact, std::string_view wanted) { return m_paths[fact.path] < wanted; });
}

const RecordedFile* RescueRecord::file(std::string_view path) const
{
    const auto it = place(path);
    return it == m_files.end() || m_paths[it->path] != path ? nullptr : &it->file;
}

std::string RescueRecord::fileLine(const std::string& path, const RecordedFile& file)
{
    return std::string(file.whole ? "whole " : "partial ") + std::to_string(file.size) + " " + escapedPath(path) + "\n";
}

std::string RescueRecord::mapLine(const std::string& path)
{
    return "map " + escapedPath(path) + "\n";
}

void RescueRecord::noteFile(const std::string& path, const RecordedFile& file)
{
    // Counted even when an existing fact is merely replaced, since a line was appended for it. A
    // file noted partial and then whole makes 2 lines for 1 fact, which hasStaleLines reports.
    ++m_lines;
    const auto it = place(path);
    if (it != m_files.end() && m_paths[it->path] == path) {
        m_files[static_cast<std::size_t>(it - m_files.begin())].file = file;
        return;
    }
    m_paths.append(path);
    // Inserting at the found place keeps the order that place() relies on. The iterator is still
    // valid here because the append above changed m_paths and not m_files.
    m_files.insert(it, Fact { static_cast<std::uint32_t>(m_paths.size() - 1), file });
}

// A map noted twice stays one fact but counts as two lines.
void RescueRecord::noteMap(const std::string& path)
{
    m_maps.insert(path);
    ++m_lines;
}

// Writes the current facts only, files in path order and then maps, so parse reads the same facts
// back without superseded lines.
std::string RescueRecord::format() const
{
    std::string text = HeadingLine;
    for (const Fact& fact : m_files)
        text += fileLine(std::string(m_paths[fact.path]), fact.file);
    for (const std::string& path : m_maps)
        text += mapLine(path);
    return text;
}

} // namespace orbitest
