/*
 * Gathers what identifies a medium by three separate routes: raw sectors read through Medium, the
 * link folders udev keeps, and the drive's attribute files in sysfs. Raw reads are all or nothing,
 * so a non-empty result has the full size asked for and the parsers index into it without further
 * length checks. A piece that cannot be read or recognised stays an empty string, and no reason is
 * passed on. No state is kept between calls.
 */
#include "MediumIdentity.h"

#include "platform/RetryOnEintr.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitest {
namespace {

// Signed 64 bits, so a sector number times this cannot overflow: even sector 4294967295 gives a
// byte offset that fits.
constexpr std::int64_t Sector = 2048;

// Owns one read-only descriptor; copying is ruled out because two owners would close the same
// number twice.
class Medium {
public:
    // O_NONBLOCK keeps the open itself from waiting, as it would on a FIFO without a writer. A
    // failed open leaves -1, which read() answers with an empty string.
    explicit Medium(const std::string& path)
        : m_fd(retryOnEintr([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); }))
    {
    }
    ~Medium()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Medium(const Medium&) = delete;
    Medium& operator=(const Medium&) = delete;

    // size bytes at offset; empty when they cannot all be read.
    [[nodiscard]] std::string read(std::int64_t offset, std::size_t size) const
    {
        std::string bytes(size, '\0');
        if (m_fd < 0)
            return {};
        const ssize_t got = retryOnEintr([&] { return ::pread(m_fd, bytes.data(), size, offset); });
        // A short read, as at the end of an image, counts as a failure rather than handing out a
        // partly zero-filled block.
        return got == static_cast<ssize_t>(size) ? bytes : std::string();
    }
    [[nodiscard]] bool open() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Least significant byte first: 00 08 00 00 gives 2048. The caller must have at + 4 bytes in hand.
// The cast through unsigned char keeps a byte above 127 from being sign-extended over the higher
// ones.
std::uint32_t little32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

std::uint16_t little16(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at])
        | (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8));
}

// The UDF primary volume descriptor: the anchor at sector 256 names the main volume descriptor
// sequence, of which at most 32 sectors are looked at.
std::string udfPrimary(const Medium& medium)
{
    const std::string anchor = medium.read(256 * Sector, Sector);
    if (anchor.empty() || little16(anchor, 0) != 2)
        return {};
    const std::uint32_t length = little32(anchor, 16);
    const std::uint32_t location = little32(anchor, 20);
    // The length is in bytes: 32768 gives 16 sectors, and anything from 65536 up stays at 32, so a
    // wild length from the medium cannot prolong the search.
    const std::uint32_t sectors = std::min<std::uint32_t>(length / Sector, 32);
    for (std::uint32_t i = 0; i < sectors; ++i) {
        const std::string descriptor = medium.read((static_cast<std::int64_t>(location) + i) * Sector, Sector);
        if (descriptor.empty())
            return {};
        const std::uint16_t tag = little16(descriptor, 0);
        if (tag == 1)
            return descriptor;
        if (tag == 8) // the terminating descriptor
            return {};
    }
    return {};
}

std::string firstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\n'))
        line.pop_back();
    return line;
}

// The name in folder (/dev/disk/by-uuid, ...) whose link leads to device; empty when none does.
std::string linkNaming(const std::string& folder, const std::string& device)
{
    // Both sides are resolved to their real paths, so device may itself be a link such as
    // /dev/cdrom.
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(device, error);
    if (error)
        return {};
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        // An error of its own for each link: a dangling one resolves to an empty path, matches
        // nothing and does not end the search.
        std::error_code ignored;
        if (std::filesystem::canonical(entry.path(), ignored) == target)
            return entry.path().filename().string();
    }
    return {};
}

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        out += digits[static_cast<unsigned char>(c) >> 4];
        out += digits[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

} // namespace

VolumeDescriptors readVolumeDescriptors(const std::string& path)
{
    struct stat seen { };
    // Only block devices and regular files go on to be opened; stat follows links, so a link to
    // either is accepted.
    if (::stat(path.c_str(), &seen) != 0 || (!S_ISBLK(seen.st_mode) && !S_ISREG(seen.st_mode)))
        return {};
    const Medium medium(path);
    VolumeDescriptors descriptors;
    const std::string sector = medium.read(16 * Sector, Sector);
    if (!sector.empty() && sector[0] == 1 && sector.compare(1, 5, "CD001") == 0)
        descriptors.iso9660 = sector;
    descriptors.udf = udfPrimary(medium);
    return descriptors;
}

FileSystemNames fileSystemNames(const std::string& device)
{
    // A UUID found here settles the matter, even when no label was found; the superblock is then
    // not read.
    FileSystemNames names { linkNaming("/dev/disk/by-label", device), linkNaming("/dev/disk/by-uuid", device) };
    if (!names.uuid.empty())
        return names;
    // An ext2/3/4 superblock at byte 1024: its magic at 56, the UUID at 104, the label at 120.
    const Medium medium(device);
    const std::string superblock = medium.read(1024, 1024);
    if (superblock.size() == 1024 && little16(superblock, 56) == 0xEF53) {
        // 16 bytes become 32 hex digits, cut into groups of 8, 4, 4, 4 and 12.
        const std::string uuid = hex(superblock.substr(104, 16));
        names.uuid = uuid.substr(0, 8) + '-' + uuid.substr(8, 4) + '-' + uuid.substr(12, 4) + '-' + uuid.substr(16, 4)
            + '-' + uuid.substr(20);
        if (names.label.empty()) {
            std::string label = superblock.substr(120, 16);
            // Cut at the first NUL; a label filling all 16 bytes has none and is kept whole, since
            // c_str() ends it.
            label.resize(std::strlen(label.c_str()));
            names.label = label;
        }
    }
    return names;
}

OpticalDriveNames opticalDriveNames(const std::string& device, const std::string& sysRoot)
{
    const std::string name = std::filesystem::path(device).filename().string();
    // The name becomes part of a sysfs path, so one containing ".." is refused. "/dev/sr0" leads
    // to class/block/sr0/device/ below sysRoot.
    if (name.empty() || name.find("..") != std::string::npos)
        return {};
    const std::string folder = sysRoot + "/class/block/" + name + "/device/";
    OpticalDriveNames names { firstLine(folder + "vendor"), firstLine(folder + "model"), firstLine(folder + "rev"),
        {} };
    // The unit serial number page: four bytes of header, then the serial.
    std::ifstream page(folder + "vpd_pg80", std::ios::binary);
    const std::string bytes { std::istreambuf_iterator<char>(page), std::istreambuf_iterator<char>() };
    if (bytes.size() > 4) {
        // At most 64 bytes after the header, and of those only visible ASCII; padding blanks are
        // dropped.
        for (const char c : bytes.substr(4, 64))
            if (c > ' ' && c < 127)
                names.serial += c;
    }
    return names;
}

} // namespace orbitest
