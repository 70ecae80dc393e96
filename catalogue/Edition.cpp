/*
 * Builds a disc's edition from a raw volume descriptor, a file system's names or a folder, and
 * puts an edition into words. The descriptor readers first check that the sector is of their kind
 * and return an empty edition if not, so a caller can try one after the other. Text from the disc
 * is reduced to printable ASCII before it is kept, while the fingerprint of a descriptor is taken
 * from its raw bytes.
 */
#include "Edition.h"

#include <QCryptographicHash>

#include <cstdint>

namespace orbitest {
namespace {

constexpr std::size_t Sector = 2048;

std::string printableTrimmed(const std::string& bytes)
{
    // Bytes outside printable ASCII become blanks before the trim, so padding with zeros goes the
    // same way as padding with blanks; blanks inside the text stay.
    std::string out;
    for (const char c : bytes)
        out += (c >= ' ' && c < 127) ? c : ' ';
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::string fingerprintOf(const std::string& sector)
{
    // The hash covers the whole sector, so copies with the same descriptor share a fingerprint,
    // and one differing byte gives another.
    return QCryptographicHash::hash(
        QByteArray(sector.data(), static_cast<qsizetype>(sector.size())), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// ISO 9660's dec-datetime: 16 digits YYYYMMDDHHMMSScc and an offset; all zeros is "not given".
std::string isoDate(const std::string& field)
{
    // The hundredths and the offset are dropped, so the time stays as the disc gives it:
    // "2027010410000000" becomes "2027-01-04 10:00:00".
    const std::string digits = field.substr(0, 14);
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits == std::string(14, '0'))
        return {};
    return digits.substr(0, 4) + '-' + digits.substr(4, 2) + '-' + digits.substr(6, 2) + ' ' + digits.substr(8, 2) + ':'
        + digits.substr(10, 2) + ':' + digits.substr(12, 2);
}

// A UDF dstring of size bytes: its compression id, the characters, and their length in the last byte.
std::string dstring(const std::string& bytes, std::size_t at, std::size_t size)
{
    // The length counts the compression id but not itself, so it runs from 1 to size - 1. An empty
    // field has 0 here and gives an empty text.
    const auto length = static_cast<unsigned char>(bytes[at + size - 1]);
    if (length < 1 || length > size - 1)
        return {};
    const auto compression = static_cast<unsigned char>(bytes[at]);
    std::string out;
    if (compression == 8) {
        out = bytes.substr(at + 1, length - 1u);
    } else if (compression == 16) {
        // Two bytes a character, the high one first; a character beyond the low 256 becomes '?'.
        // With length 7 the loop takes the pairs at 1, 3 and 5, three characters.
        for (std::size_t i = at + 1; i + 1 < at + length; i += 2)
            out += bytes[i] == 0 ? bytes[i + 1] : '?';
    }
    return printableTrimmed(out);
}

std::string udfDate(const std::string& bytes, std::size_t at)
{
    // The year is stored low byte first: 0xEB 0x07 is 235 + 7 * 256 = 2027. The casts keep bytes
    // from 128 up from turning negative.
    const int year = static_cast<unsigned char>(bytes[at + 2]) | (static_cast<unsigned char>(bytes[at + 3]) << 8);
    const auto field = [&](std::size_t i) { return static_cast<int>(static_cast<unsigned char>(bytes[at + i])); };
    if (year == 0 || field(4) < 1 || field(4) > 12 || field(5) < 1 || field(5) > 31 || field(6) > 23 || field(7) > 59
        || field(8) > 60)
        return {};
    char text[32];
    std::snprintf(
        text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, field(4), field(5), field(6), field(7), field(8));
    return text;
}

} // namespace

DiscEdition editionOfIso9660(const std::string& sector)
{
    // The size is tested first: the fixed offsets here and below rely on a full sector. Type 1
    // with "CD001" marks a primary volume descriptor.
    if (sector.size() != Sector || sector[0] != 1 || sector.compare(1, 5, "CD001") != 0)
        return {};
    return { "iso9660", printableTrimmed(sector.substr(40, 32)), isoDate(sector.substr(813, 17)),
        printableTrimmed(sector.substr(190, 128)), fingerprintOf(sector) };
}

DiscEdition editionOfUdf(const std::string& sector)
{
    // The descriptor tag's number is stored low byte first, and 1 is UDF's primary volume
    // descriptor.
    if (sector.size() != Sector
        || (static_cast<unsigned char>(sector[0]) | (static_cast<unsigned char>(sector[1]) << 8)) != 1)
        return {};
    return { "udf", dstring(sector, 24, 32), udfDate(sector, 376), dstring(sector, 72, 128), fingerprintOf(sector) };
}

DiscEdition editionOfFileSystem(const std::string& label, const std::string& uuid)
{
    return { "filesystem", printableTrimmed(label), {}, {}, printableTrimmed(uuid) };
}

DiscEdition editionOfFolder(const std::string& host, const std::string& path, const std::string& label)
{
    // The host comes first because the same path on two machines is two folders; editionText
    // relies on the colon between them.
    return { "folder", printableTrimmed(label), {}, {}, host + ':' + path };
}

std::string editionText(const DiscEdition& e)
{
    // A kind that is none of the three named, even an empty one, reads as a folder.
    std::string text = e.kind == "iso9660" ? "ISO 9660"
        : e.kind == "udf"                  ? "UDF"
        : e.kind == "filesystem"           ? "file system"
                                           : "folder";
    if (!e.volumeLabel.empty())
        text += " \"" + e.volumeLabel + '"';
    if (!e.created.empty())
        text += " of " + e.created;
    if (e.kind == "filesystem" || e.kind == "folder") {
        // A folder's fingerprint is its host and path: the path says where it is.
        const std::string_view id(e.fingerprint);
        text += ' ';
        // Cuts after the first colon, so a path with colons of its own stays whole: "nas:/mnt/a:b"
        // gives "/mnt/a:b".
        text += e.kind == "folder" ? id.substr(id.find(':') + 1) : id;
    }
    return text;
}

} // namespace orbitest
