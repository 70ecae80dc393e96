// Checksum lists as coreutils writes them (sha256sum, md5sum, with and without --tag).
#include "ChecksumList.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orbitest {

namespace {

// Turns checksum lists into entries and writes entries back as text, for the coreutils, tagged and
// hashdeep forms. parseChecksumList decides from the first line whether the whole text is a
// hashdeep list; if so HashdeepReader takes every line, otherwise parseChecksumLine tries the
// tagged form and then the untagged one. Two kinds of state pass from line to line, so lines have
// to be read in order: the UntaggedForm, settled by the first untagged line, and HashdeepReader's
// columns and folder. Names end in normalName and digests in lowerHex, so entries from different
// forms can be compared as plain strings.
bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Counts the hex digits at the start of text. Callers compare the count with the size to learn
// whether the text is hex throughout, or use it as the place where the digest ends.
std::size_t hexRun(std::string_view text)
{
    std::size_t n = 0;
    while (n < text.size() && isHexDigit(text[n]))
        ++n;
    return n;
}

// The escaped form's name: "\\", "\n" and "\r" decoded; nullopt for any other escape.
std::optional<std::string> unescaped(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '\\') {
            out += name[i];
            continue;
        }
        // Steps to the character after the backslash; a backslash that ends the name escapes
        // nothing, so the name is refused.
        if (++i == name.size())
            return std::nullopt;
        switch (name[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// The name as the system would resolve it, lexically: see parseChecksumLine.
std::string normalName(std::string_view name)
{
    const bool absolute = !name.empty() && name.front() == '/';
    // Taken before the loop, which uses up name. The final slash is put back so that "a/" does not
    // become the same name as the file "a".
    const bool trailing = name.size() > 1 && name.back() == '/';
    std::vector<std::string_view> parts;
    while (!name.empty()) {
        const std::size_t end = name.find('/');
        const std::string_view part = name.substr(0, end);
        name.remove_prefix(end == std::string_view::npos ? name.size() : end + 1);
        if (part.empty() || part == ".")
            continue;
        // A ".." removes the part before it unless that is itself a kept "..": "a/../b" becomes
        // "b", but "../../b" stays as it is, because a relative name may lead above the list's
        // folder.
        if (part == ".." && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
            continue;
        }
        if (part == ".." && absolute)
            continue; // "/.." is "/"
        parts.push_back(part);
    }
    std::string out;
    // Nothing is left of ".", "a/.." or "/", and the callers treat the empty name as a bad line.
    if (parts.empty())
        return out;
    if (absolute)
        out += '/';
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += '/';
        out += parts[i];
    }
    if (trailing)
        out += '/';
    return out;
}

// A default-built ChecksumLine stands for a line that cannot be parsed, so its default kind has to
// remain Unparsable.
ChecksumLine unparsable()
{
    return {};
}

// The name as it stands in the line, decoded when the line is escaped.
ChecksumLine entryLine(
    std::string_view rawName, bool escaped, HashAlgorithm algorithm, std::string_view hex, bool byLength = false)
{
    std::string name;
    if (escaped) {
        std::optional<std::string> decoded = unescaped(rawName);
        if (!decoded)
            return unparsable();
        name = std::move(*decoded);
    } else {
        name = std::string(rawName);
    }
    // Normalised after decoding, so that the rules for '/' and ".." apply to the real name and not
    // to its escaped spelling.
    name = normalName(name);
    if (name.empty())
        return unparsable();
    ChecksumLine line;
    line.kind = ChecksumLineKind::Entry;
    line.entry.name = std::move(name);
    line.entry.algorithm = algorithm;
    // The digest is not checked here: both callers have already matched its digits and length to
    // the algorithm.
    line.entry.digest = lowerHex(hex);
    line.algorithmByLength = byLength;
    return line;
}

// TAG (NAME) = HASH, the space after the tag and the spaces around '=' optional.
std::optional<ChecksumLine> tagLine(std::string_view rest, bool escaped)
{
    const std::size_t open = rest.find('(');
    if (open == std::string_view::npos)
        return std::nullopt;
    std::string_view tag = rest.substr(0, open);
    if (!tag.empty() && tag.back() == ' ')
        tag.remove_suffix(1);
    const std::optional<HashAlgorithm> algorithm = algorithmOfTag(tag);
    if (!algorithm)
        return std::nullopt;
    // The last ')' closes the name, while the first '(' opened it, so names may contain
    // parentheses: "SHA256 (a (1).iso) = ..." gives "a (1).iso".
    const std::size_t close = rest.rfind(')');
    if (close == std::string_view::npos || close < open)
        return unparsable();
    std::string_view tail = rest.substr(close + 1);
    while (!tail.empty() && tail.front() == ' ')
        tail.remove_prefix(1);
    if (tail.empty() || tail.front() != '=')
        return unparsable();
    tail.remove_prefix(1);
    while (!tail.empty() && tail.front() == ' ')
        tail.remove_prefix(1);
    // The digest has to fill the rest of the line, so even a blank after it makes the line
    // unparsable.
    if (hexRun(tail) != tail.size() || tail.size() != hexLength(*algorithm))
        return unparsable();
    return entryLine(rest.substr(open + 1, close - open - 1), escaped, *algorithm, tail);
}

// HASH, one space, then a mode mark (' ' text, '*' binary) and NAME, or NAME alone in the
// reversed form; form as UntaggedForm says.
ChecksumLine coreutilsLine(std::string_view rest, bool escaped, UntaggedForm& form, std::optional<HashAlgorithm> named)
{
    const std::size_t digits = hexRun(rest);
    // The algorithm suggested by the list's file name wins when its length fits. This matters
    // where lengths coincide: 128 digits fit both SHA-512 and BLAKE2b-512. Otherwise the length
    // alone decides, and entryLine is told so through !byName.
    const bool byName = named && hexLength(*named) == digits;
    const std::optional<HashAlgorithm> algorithm = byName ? named : algorithmOfHexLength(digits);
    // Requires a space right after the digest and at least one character behind it, so the reads
    // of rest[nameStart] below stay inside the line.
    if (!algorithm || digits + 1 >= rest.size() || rest[digits] != ' ')
        return unparsable();
    std::size_t nameStart = digits + 1;
    // Reversed when no mode mark follows the space. A single remaining character must be the name
    // itself, because a mark would leave no name behind it.
    const bool reversed = rest.size() - nameStart == 1 || (rest[nameStart] != ' ' && rest[nameStart] != '*');
    if (reversed) {
        if (form == UntaggedForm::Coreutils)
            return unparsable(); // no mixing: a name beginning with a space cannot be slipped in
        // The first untagged line settles the form for those that follow. Once it is Reversed,
        // "HASH  x" names " x" with its space; while it is undecided, the same line names "x" and
        // settles on Coreutils.
        form = UntaggedForm::Reversed;
    } else if (form != UntaggedForm::Reversed) {
        form = UntaggedForm::Coreutils;
        ++nameStart;
    }
    return entryLine(rest.substr(nameStart), escaped, *algorithm, rest.substr(0, digits), !byName);
}

// hashdeep's lists: a header, a line of columns, comments, then one line a file.
constexpr std::string_view HashdeepHeader = "%%%% HASHDEEP-1.0";
constexpr std::string_view HashdeepColumns = "%%%% ";
constexpr std::string_view HashdeepInvokedFrom = "## Invoked from: ";

// The first line must be exactly the header, apart from a byte-order mark before it and a '\r'
// after it. A list that merely mentions the header further down is not taken for hashdeep's.
bool isHashdeepList(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    const std::string_view first = text.substr(0, text.find('\n'));
    return first == HashdeepHeader || first == std::string(HashdeepHeader) + '\r';
}

// Holds what earlier lines announced, the columns and the starting folder, and applies it to the
// file lines that follow. Entries go straight into the caller's list, which has to outlive the
// reader.
class HashdeepReader {
public:
    explicit HashdeepReader(ChecksumList& list)
        : m_list(list)
    {
    }

    // One line, without its '\n'; false when it is not a line of a hashdeep list.
    bool read(std::string_view line, std::size_t number)
    {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.substr(0, HashdeepHeader.size()) == HashdeepHeader)
            return true; // lists appended to one another repeat the header
        // The header begins with these same characters, so it has to be recognised above, or it
        // would be read as a line of columns.
        if (line.substr(0, HashdeepColumns.size()) == HashdeepColumns)
            return columns(line.substr(HashdeepColumns.size()));
        // Tested before the general "##" comment below, which would otherwise swallow it.
        if (line.substr(0, HashdeepInvokedFrom.size()) == HashdeepInvokedFrom) {
            m_invokedFrom = line.substr(HashdeepInvokedFrom.size());
            return true;
        }
        if (line.substr(0, 2) == "##")
            return true;
        return fileLine(line, number);
    }

private:
    // algorithm has a meaning only where kind is Checksum.
    struct Column {
        enum { Size, Checksum, Other } kind = Other;
        HashAlgorithm algorithm = HashAlgorithm::Sha256;
    };

    bool columns(std::string_view names)
    {
        // Columns replace the earlier ones, since a list appended to another may have different
        // ones.
        m_columns.clear();
        while (!names.empty()) {
            const std::size_t comma = names.find(',');
            const std::string_view name = names.substr(0, comma);
            names.remove_prefix(comma == std::string_view::npos ? names.size() : comma + 1);
            if (name == "filename")
                return names.empty(); // the name is the last column
            // "size,md5,filename" stores two columns, Size and Checksum with MD5. The file name
            // gets none: it is whatever remains of a line after the stored columns.
            m_columns.push_back(columnNamed(name));
        }
        // Without a name column the columns are dropped, so the file lines after it fail in
        // fileLine instead of being read with a wrong layout.
        m_columns.clear();
        return false; // no name column
    }

    Column columnNamed(std::string_view name)
    {
        if (name == "size")
            return { Column::Size };
        for (const HashAlgorithm algorithm : { HashAlgorithm::Md5, HashAlgorithm::Sha1, HashAlgorithm::Sha256 })
            if (name == optionName(algorithm))
                return { Column::Checksum, algorithm };
        // A checksum that is not computed here is noted once by name. Its column is still kept as
        // Other, because fileLine counts fields by position and has to step over it.
        if (std::find(m_list.uncheckedColumns.begin(), m_list.uncheckedColumns.end(), name)
            == m_list.uncheckedColumns.end())
            m_list.uncheckedColumns.emplace_back(name);
        return { Column::Other };
    }

    bool fileLine(std::string_view line, std::size_t number)
    {
        if (m_columns.empty())
            return false;
        // Stays -1 when the list has no size column.
        std::int64_t size = -1;
        std::vector<std::pair<HashAlgorithm, std::string_view>> digests;
        for (const Column& column : m_columns) {
            // Each stored column has to end with a comma, and the name after the last one is not
            // split. With the columns size and md5, "12,HASH,a,b.txt" names "a,b.txt".
            const std::size_t comma = line.find(',');
            if (comma == std::string_view::npos)
                return false;
            const std::string_view field = line.substr(0, comma);
            line.remove_prefix(comma + 1);
            if (column.kind == Column::Size && !sizeOf(field, size))
                return false;
            if (column.kind == Column::Checksum) {
                if (hexRun(field) != field.size() || field.size() != hexLength(column.algorithm))
                    return false;
                digests.emplace_back(column.algorithm, field);
            }
        }
        const std::string name = normalName(relativeToInvokedFrom(line));
        // Entries are added only after the whole line has been accepted, so a bad line leaves none
        // behind. A good one adds an entry for each checksum column, all with the same name, line
        // and size.
        if (digests.empty() || name.empty())
            return false;
        for (const auto& [algorithm, hex] : digests)
            m_list.entries.push_back({ name, algorithm, lowerHex(hex), number, size });
        return true;
    }

    static bool sizeOf(std::string_view field, std::int64_t& size)
    {
        // At most 18 digits, so the sum below cannot overflow 64 bits.
        if (field.empty() || field.size() > 18)
            return false;
        size = 0;
        for (const char c : field) {
            if (c < '0' || c > '9')
                return false;
            size = size * 10 + (c - '0');
        }
        return true;
    }

    // Turns an absolute name below the folder hashdeep was started in into a relative one: with
    // "/srv/a", the name "/srv/a/b/c" becomes "b/c". Names elsewhere are returned unchanged, as
    // are all names when the folder does not begin with '/'.
    std::string_view relativeToInvokedFrom(std::string_view name) const
    {
        std::string_view folder = m_invokedFrom;
        while (folder.size() > 1 && folder.back() == '/')
            folder.remove_suffix(1);
        // The character after the folder must be a '/', or "/srv/ab/c" would count as lying below
        // "/srv/a". The size test comes first, so that this character exists.
        if (!folder.empty() && folder.front() == '/' && name.size() > folder.size() + 1
            && name.substr(0, folder.size()) == folder && (folder == "/" || name[folder.size()] == '/'))
            return name.substr(folder == "/" ? 1 : folder.size() + 1);
        return name;
    }

    ChecksumList& m_list;
    std::vector<Column> m_columns;
    // Empty until a line gives the folder; a later such line replaces it for the lines after it.
    std::string m_invokedFrom;
};

} // namespace

ChecksumLine parseChecksumLine(std::string_view line, UntaggedForm& form, std::optional<HashAlgorithm> named)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // Tested before leading blanks are removed, so '#' marks a comment only as the first character
    // of the line.
    if (line.empty() || line.front() == '#')
        return { ChecksumLineKind::Ignored, {}, false };
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    // A backslash before the digest or the tag says that the name is escaped. It is removed here
    // because both forms allow it, and the flag goes along to entryLine.
    const bool escaped = !line.empty() && line.front() == '\\';
    if (escaped)
        line.remove_prefix(1);
    // The tagged form goes first because a known tag before '(' is a definite sign; an untagged
    // line whose name contains '(' gets nullopt there and goes on to the next form.
    if (std::optional<ChecksumLine> tagged = tagLine(line, escaped))
        return *tagged;
    return coreutilsLine(line, escaped, form, named);
}

// Judges the line by itself, with a fresh form each time, so the rule against mixing forms does
// not apply between calls.
ChecksumLine parseChecksumLine(std::string_view line)
{
    UntaggedForm form = UntaggedForm::Undecided;
    return parseChecksumLine(line, form);
}

ChecksumList parseChecksumList(std::string_view text, std::string_view fileName)
{
    const std::optional<HashAlgorithm> named = algorithmOfListName(fileName);
    UntaggedForm form = UntaggedForm::Undecided;
    ChecksumList list;
    const bool hashdeep = isHashdeepList(text);
    if (hashdeep) {
        list.form = ChecksumListForm::Hashdeep;
        text.remove_prefix(text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0);
    }
    HashdeepReader hashdeepLines(list);
    // Line numbers are kept up to KeptUnparsableLines, but the count covers all such lines.
    const auto unparsableLine = [&list](std::size_t number) {
        if (list.unparsable.size() < KeptUnparsableLines)
            list.unparsable.push_back(number);
        ++list.unparsableCount;
    };
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The choice holds for the whole text: in a hashdeep list no line is tried as a coreutils
        // one.
        if (hashdeep) {
            if (!hashdeepLines.read(line, number))
                unparsableLine(number);
            continue;
        }
        ChecksumLine parsed = parseChecksumLine(line, form, named);
        if (parsed.kind == ChecksumLineKind::Entry) {
            parsed.entry.line = number;
            const HashAlgorithm algorithm = parsed.entry.algorithm;
            // Records each algorithm that was inferred from the digest's length once, so that the
            // caller can tell a guess from an algorithm the list named.
            if (parsed.algorithmByLength
                && std::find(list.assumedByLength.begin(), list.assumedByLength.end(), algorithm)
                    == list.assumedByLength.end())
                list.assumedByLength.push_back(algorithm);
            list.entries.push_back(std::move(parsed.entry));
        } else if (parsed.kind == ChecksumLineKind::Unparsable) {
            unparsableLine(number);
        }
    }
    return list;
}

// Changes only 'A' to 'F'. Digests are stored this way so that they can be compared as strings,
// whatever case a list uses.
std::string lowerHex(std::string_view hex)
{
    std::string out(hex);
    for (char& c : out)
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// True for empty text as well, so callers that need a digest have to check the length too.
bool isHexText(std::string_view text)
{
    return hexRun(text) == text.size();
}

// The same three algorithms that columnNamed recognises, so a list written here can be read back.
// The two have to change together.
bool canWriteHashdeep(HashAlgorithm algorithm)
{
    return algorithm == HashAlgorithm::Md5 || algorithm == HashAlgorithm::Sha1 || algorithm == HashAlgorithm::Sha256;
}

// Produces the header, the columns and two "##" comment lines. The column name comes from
// optionName, which columnNamed also compares with. madeBy must not contain a line break, since
// the text after it would become a line of its own.
std::string hashdeepHeader(HashAlgorithm algorithm, std::string_view madeBy)
{
    return std::string(HashdeepHeader) + "\n" + std::string(HashdeepColumns) + "size,"
        + std::string(optionName(algorithm)) + ",filename\n## " + std::string(madeBy) + "\n## \n";
}

// The fields follow the order of hashdeepHeader's columns: size, digest, name. The "./" marks the
// name as relative, and normalName removes it again on reading. The name is written without
// escapes, so a line break in it would split the entry.
std::string hashdeepLine(std::int64_t size, std::string_view digest, std::string_view name)
{
    return std::to_string(size) + ',' + std::string(digest) + ",./" + std::string(name) + '\n';
}

// Lets a caller find the names that hashdeepLine cannot hold on one line; checksumLine escapes
// them instead.
bool hasLineBreak(std::string_view name)
{
    return name.find_first_of("\r\n") != std::string_view::npos;
}

std::string checksumLine(std::string_view digest, std::string_view name)
{
    // One such character in the name switches the whole line to the escaped form, with a backslash
    // in front of the digest. Backslashes then have to be doubled as well, or the reader would
    // take them for the start of an escape.
    const bool escape = name.find_first_of("\\\n\r") != std::string_view::npos;
    std::string line;
    // The 4 covers the leading backslash, the two spaces and the final '\n'; escapes in the name
    // may still make the string grow.
    line.reserve(digest.size() + name.size() + 4);
    if (escape)
        line += '\\';
    line += digest;
    // One space as the separator and one as the text mode mark, which coreutilsLine takes apart
    // again.
    line += "  ";
    for (const char c : name) {
        if (escape && c == '\\')
            line += "\\\\";
        else if (escape && c == '\n')
            line += "\\n";
        else if (escape && c == '\r')
            line += "\\r";
        else
            line += c;
    }
    line += '\n';
    return line;
}

} // namespace orbitest
