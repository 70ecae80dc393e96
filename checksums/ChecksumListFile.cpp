/*
 * Finds the checksum list of a scan root and loads its text through a FileSystem. findChecksumList
 * walks ChecksumListNames in order, lists folders with listFolder and lets matchingName choose
 * among the sorted names, so the same folder contents give the same choice. readChecksumListFile
 * then takes an entry and returns text or an error message. No state is kept between calls.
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

// wanted must not be empty, since its first character is read unchecked. For "*.md5" the ending is
// ".md5": "DISC.MD5" matches, while a file named just ".md5" does not, because the name has to be
// longer than the ending.
bool matches(std::string_view name, std::string_view wanted)
{
    if (wanted.front() != '*')
        return equalIgnoringAsciiCase(name, wanted);
    const std::string_view ending = wanted.substr(1);
    return name.size() > ending.size() && equalIgnoringAsciiCase(name.substr(name.size() - ending.size()), ending);
}

} // namespace

FolderListing listFolder(FileSystem& fs, const std::string& folder)
{
    FolderListing listing;
    ListedEntry rec;
    int result = fs.listFirst(folder + "*.*", rec);
    // Any result but Success ends the loop, so a failure partway leaves the names gathered so far.
    while (result == WinError::Success) {
        if (!(rec.attributes & FileAttr::Directory))
            listing.files.push_back(rec.name);
        else if (rec.name != "." && rec.name != "..")
            listing.folders.push_back(rec.name);
        result = fs.listNext(rec);
    }
    fs.listClose(rec);
    // matchingName returns the first match it meets, so this order decides between names that
    // match equally well.
    std::sort(listing.files.begin(), listing.files.end());
    std::sort(listing.folders.begin(), listing.folders.end());
    return listing;
}

std::string matchingName(const std::vector<std::string>& names, std::string_view wanted)
{
    // An exact name wins even where a case variant sorts earlier: with "MD5SUM.TXT" and
    // "md5sum.txt" present, wanted "md5sum.txt" gives the latter.
    if (std::find(names.begin(), names.end(), wanted) != names.end())
        return std::string(wanted);
    for (const std::string& name : names)
        if (matches(name, wanted))
            return name;
    return {};
}

std::string findChecksumList(FileSystem& fs, const std::string& root)
{
    const FolderListing listing = listFolder(fs, root);
    for (const std::string_view wanted : ChecksumListNames) {
        if (wanted.substr(0, 2) == "*/") {
            // A bag in a folder of its own just below the root.
            for (const std::string& directory : listing.folders) {
                const std::string folder = root + directory + '\\';
                const std::string name = matchingName(listFolder(fs, folder).files, wanted.substr(2));
                if (!name.empty())
                    return folder + name;
            }
            continue;
        }
        if (const std::string name = matchingName(listing.files, wanted); !name.empty())
            return root + name;
    }
    return {};
}

std::string checksumListFormsText()
{
    return "sha256sum, sha512sum, sha1sum, md5sum or b2sum lines (also with --tag), BSD's md5 -r lines, hashdeep "
           "lists, BagIt bags";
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
        // Checked before appending, so text never grows past the limit; a list of exactly
        // MaxChecksumListBytes is still accepted.
        if (list.text.size() + static_cast<std::size_t>(count) > MaxChecksumListBytes) {
            list.error = checksumListTooLarge(entry);
            return list;
        }
        list.text.append(block.data(), static_cast<std::size_t>(count));
    }
    // A failed close sets error although text is already filled, so callers must test error before
    // using text.
    if (!file->close())
        list.error = "Cannot read the checksum list " + entry + ".";
    return list;
}

std::string checksumListTooLarge(const std::string& name)
{
    // Shifting by 20 turns bytes into MiB: 64 << 20 is shown as 64.
    return "The checksum list " + name + " is larger than " + std::to_string(MaxChecksumListBytes >> 20) + " MiB.";
}

} // namespace orbitest
