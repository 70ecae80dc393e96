/*
 * Turns the text of a mountinfo file into entries, one line at a time. parseMountInfo first cuts a
 * line at its blanks with splitFields and only then hands single fields to decodeMountField:
 * decoded earlier, an escaped space in a mount point would split its field in two. The entries own
 * their strings, so the text need not outlive the call.
 */
#include "MountInfo.h"

#include <cstddef>

namespace orbitest {

namespace {

std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        std::size_t end = pos;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        if (end > pos)
            fields.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return fields;
}

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

} // namespace

std::string decodeMountField(std::string_view field)
{
    std::string result;
    result.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The bound lets an escape end the field: for "\040" i is 0 and 3 < 4 holds, and the
        // digits give 0 * 64 + 4 * 8 + 0 = 32, a space.
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2])
            && isOctal(field[i + 3])) {
            int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            result += static_cast<char>(value & 0xFF);
            i += 3;
        } else {
            result += field[i];
        }
    }
    return result;
}

std::vector<MountEntry> parseMountInfo(std::string_view text)
{
    // Format: id parent major:minor root mount-point options [optional fields...] - type source super-options
    std::vector<MountEntry> entries;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const auto fields = splitFields(text.substr(start, end - start));
        start = end + 1;

        // Starting after the six fixed fields keeps a mount point named "-" from being taken for
        // the separator.
        std::size_t separator = 6;
        while (separator < fields.size() && fields[separator] != "-")
            ++separator;
        // The second test also drops a line without a separator, where the search stopped at
        // fields.size().
        if (fields.size() < 6 || separator + 2 >= fields.size())
            continue;
        MountEntry entry;
        entry.id = std::string(fields[0]);
        entry.device = std::string(fields[2]);
        entry.root = decodeMountField(fields[3]);
        entry.mountPoint = decodeMountField(fields[4]);
        entry.options = std::string(fields[5]);
        entry.fsType = decodeMountField(fields[separator + 1]);
        entry.source = decodeMountField(fields[separator + 2]);
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace orbitest
