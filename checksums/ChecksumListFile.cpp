/*
 * Finds a checksum list in a scan root and reads it whole through the given FileSystem. The search
 * gathers the root's plain file names once and then goes through the wanted names in order, so the
 * place in ChecksumListNames decides before the file names do. The reader hands back text and
 * error together, and error must be looked at first, because text may hold a part of the list when
 * a read fails.
 */
#include "ChecksumListFile.h"

#include "engine/AsciiCase.h"
#include "engine/UnreadEntries.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace orbitest {

namespace {

// wanted must not be empty, as its first character is read unchecked. For "*.md5" the ending is
// ".md5": "disc.MD5" matches, while a file named just ".md5" does not, since something must stand
// before the ending.
bool matches(std::string_view name, std::string_view wanted)
{
    if (wanted.front() != '*')
        return equalIgnoringAsciiCase(name, wanted);
    const std::string_view ending = wanted.substr(1);
    return name.size() > ending.size() && equalIgnoringAsciiCase(name.substr(name.size() - ending.size()), ending);
}

std::vector<std::string> filesIn(FileSystem& fs, const std::string& root)
{
    std::vector<std::string> names;
    ListedEntry rec;
    int result = fs.listFirst(root + "*.*", rec);
    // Any result but Success ends the loop, so a listing that fails midway keeps the names found
    // so far.
    while (result == WinError::Success) {
        if (!(rec.attributes & FileAttr::Directory))
            names.push_back(rec.name);
        result = fs.listNext(rec);
    }
    fs.listClose(rec);
    // Byte order makes the choice among several matches independent of the order the drive lists
    // them in.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::string findChecksumList(FileSystem& fs, const std::string& root)
{
    const std::vector<std::string> names = filesIn(fs, root);
    for (const std::string_view wanted : ChecksumListNames) {
        // An exact match first, then one that differs in case only.
        if (std::find(names.begin(), names.end(), wanted) != names.end())
            return root + std::string(wanted);
        for (const std::string& name : names)
            if (matches(name, wanted))
                return root + name;
    }
    return {};
}

std::string checksumListNamesText()
{
    std::string text;
    for (const std::string_view name : ChecksumListNames)
        text.append(text.empty() ? "" : ", ").append(name);
    return text;
}

ChecksumListText readChecksumListFile(FileSystem& fs, const std::string& entry)
{
    ChecksumListText list;
    auto file = fs.openRead(entry);
    if (!file) {
        list.error = "Cannot open the checksum list " + entry + ".";
        return list;
    }
    // A list that is no regular file on the drive (a link that leaves it) is never read.
    if (const OpenedAs kind = file->openedAs(); kind != OpenedAs::File) {
        list.error = "Cannot read the checksum list " + entry + ": " + unreadReason(kind) + ".";
        return list;
    }
    std::vector<char> block(std::size_t { 1 } << 16);
    for (;;) {
        const std::int64_t count = file->read(block.data(), block.size());
        if (count < 0) {
            list.error = "Cannot read the checksum list " + entry + ".";
            return list;
        }
        if (count == 0)
            break;
        // Checked before appending, so text never grows past the limit; a list of exactly that
        // size still passes.
        if (list.text.size() + static_cast<std::size_t>(count) > MaxChecksumListBytes) {
            list.error = checksumListTooLarge(entry);
            return list;
        }
        list.text.append(block.data(), static_cast<std::size_t>(count));
    }
    // A failed close counts as a failed read, even though every byte has arrived.
    if (!file->close())
        list.error = "Cannot read the checksum list " + entry + ".";
    return list;
}

std::string checksumListTooLarge(const std::string& name)
{
    return "The checksum list " + name + " is larger than " + std::to_string(MaxChecksumListBytes >> 20) + " MiB.";
}

} // namespace orbitest
