#include "VolumeLayoutReader.h"

#include "engine/SectorSize.h"
#include "platform/NativeNames.h"

#include <cdio/bytesex.h>
#include <cdio/ecma_167.h>
#include <cdio/iso9660.h>
#include <cdio/logging.h>
#include <cdio/udf.h>

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace orbitest {

namespace {

constexpr std::int64_t Sector = SectorSize;
constexpr int MaxDepth = 256; // deeper trees than this are damaged or hostile: not followed
constexpr int MaxDescriptors = 64; // volume descriptors looked at after sector 16

std::int64_t sectorsFor(std::int64_t bytes)
{
    return (bytes + Sector - 1) / Sector;
}

// libcdio writes its warnings to the standard error; a scan of a damaged disc would fill the
// terminal with them. They are dropped: what failed shows in the layout's warnings.
void quietLibcdio()
{
    static std::once_flag once;
    std::call_once(once, [] { cdio_log_set_handler([](cdio_log_level_t, const char*) {}); });
}

// Collects the layout: areas, entries each once, files named once by where their data begins.
class LayoutBuilder {
public:
    explicit LayoutBuilder(std::int64_t sectors)
        : m_sectors(sectors)
    {
    }

    void structure(std::int64_t start, std::int64_t count, const std::string& name)
    {
        add(start, count, HitKind::VolumeStructure, name, {});
    }

    void directory(std::int64_t start, std::int64_t count, const std::string& name, const std::string& detail)
    {
        add(start, count, HitKind::Directory, name, detail);
    }

    // True when the directory was not met before (by where its records lie).
    bool firstVisit(const std::string& tree, std::int64_t start) { return m_visited.insert({ tree, start }).second; }

    // A file of extents; a file whose first extent another name already holds keeps that name
    // when the other name comes from another tree (the same file seen through Joliet or UDF).
    void file(const std::vector<SectorRange>& extents, const std::string& name, const std::string& tree)
    {
        if (!extents.empty()) {
            const auto [it, added] = m_fileStarts.insert({ extents.front().start, tree });
            if (!added && it->second != tree)
                return;
        }
        entry(name);
        for (const SectorRange& extent : extents)
            add(extent.start, extent.count, HitKind::File, name, {});
    }

    void entry(const std::string& name)
    {
        if (m_entries.insert(name).second)
            m_layout.entries.push_back(name);
    }

    void warn(std::string text) { m_layout.warnings.push_back(std::move(text)); }

    VolumeLayout& layout() { return m_layout; }

private:
    void add(std::int64_t start, std::int64_t count, HitKind kind, const std::string& name, const std::string& detail)
    {
        // An extent past the medium's end (a damaged record) is cut to the medium.
        if (start < 0 || count <= 0 || start >= m_sectors)
            return;
        count = std::min(count, m_sectors - start);
        m_layout.areas.push_back({ { start, count }, kind, name, detail });
    }

    std::int64_t m_sectors;
    VolumeLayout m_layout;
    std::set<std::string> m_entries;
    std::set<std::pair<std::string, std::int64_t>> m_visited;
    std::map<std::int64_t, std::string> m_fileStarts;
};

// ---- ISO 9660 ----

struct IsoClose {
    void operator()(iso9660_t* iso) const { iso9660_close(iso); }
};
using IsoHandle = std::unique_ptr<iso9660_t, IsoClose>;

const char* descriptorName(int type)
{
    switch (type) {
    case 0:
        return "boot record";
    case 1:
        return "primary volume descriptor";
    case 2:
        return "supplementary volume descriptor";
    case 3:
        return "volume partition descriptor";
    case 255:
        return "volume descriptor set terminator";
    default:
        return "volume descriptor";
    }
}

// The system area, every volume descriptor up to the terminator and the path tables they name.
void isoStructures(iso9660_t* iso, LayoutBuilder& builder)
{
    builder.structure(0, 16, "system area");
    char buffer[ISO_BLOCKSIZE];
    for (int i = 0; i < MaxDescriptors; ++i) {
        const lsn_t lsn = 16 + i;
        if (iso9660_iso_seek_read(iso, buffer, lsn, 1) != ISO_BLOCKSIZE) {
            // The set goes on up to its terminator: what cannot be read here is one of it.
            builder.structure(lsn, 1, "volume descriptor (unreadable)");
            builder.warn("the volume descriptor at sector " + std::to_string(lsn) + " could not be read");
            break;
        }
        iso9660_pvd_t descriptor;
        std::memcpy(&descriptor, buffer, sizeof descriptor);
        if (std::strncmp(descriptor.id, ISO_STANDARD_ID, 5) != 0)
            break;
        const int type = descriptor.type;
        builder.structure(lsn, 1, descriptorName(type));
        if (type == 1 || type == 2) {
            const std::string tree = type == 1 ? "path table" : "supplementary path table";
            const std::int64_t count = sectorsFor(static_cast<std::int64_t>(from_733(descriptor.path_table_size)));
            const std::pair<std::uint32_t, const char*> tables[] = {
                { from_731(descriptor.type_l_path_table), " (L)" },
                { from_731(descriptor.opt_type_l_path_table), " (optional L)" },
                { from_732(descriptor.type_m_path_table), " (M)" },
                { from_732(descriptor.opt_type_m_path_table), " (optional M)" },
            };
            for (const auto& [where, which] : tables) {
                if (where != 0)
                    builder.structure(where, count, tree + which);
            }
        }
        if (type == 255)
            break;
    }
}

// The name a directory record gives, as Linux shows it: Rock Ridge's where there is one, else
// the ISO 9660 or Joliet name without its version (";1"), lower case for plain ISO 9660 names.
std::string displayName(const iso9660_stat_t& stat, std::uint8_t jolietLevel)
{
    if (stat.rr.b3_rock == yep)
        return stat.filename;
    std::string translated(std::strlen(stat.filename) + 1, '\0');
    const int length = iso9660_name_translate_ext(stat.filename, translated.data(), jolietLevel);
    translated.resize(static_cast<std::size_t>(std::max(length, 0)));
    return translated;
}

// The root directory record of the primary descriptor, or of the Joliet one (a supplementary
// descriptor with the escape sequence "%/@", "%/C" or "%/E"): its extent and size.
bool rootRecord(iso9660_t* iso, bool joliet, std::int64_t& extent, std::int64_t& size)
{
    char buffer[ISO_BLOCKSIZE];
    for (int i = 0; i < MaxDescriptors; ++i) {
        if (iso9660_iso_seek_read(iso, buffer, 16 + i, 1) != ISO_BLOCKSIZE)
            return false;
        iso9660_svd_t descriptor;
        std::memcpy(&descriptor, buffer, sizeof descriptor);
        if (std::strncmp(descriptor.id, ISO_STANDARD_ID, 5) != 0 || descriptor.type == 255)
            return false;
        const bool wanted = joliet
            ? descriptor.type == 2 && descriptor.escape_sequences[0] == '%' && descriptor.escape_sequences[1] == '/'
            : descriptor.type == 1;
        if (wanted) {
            extent = static_cast<std::int64_t>(from_733(descriptor.root_directory_record.extent));
            size = static_cast<std::int64_t>(from_733(descriptor.root_directory_record.size));
            return true;
        }
    }
    return false;
}

struct IsoDirectory {
    std::string libraryPath; // as libiso9660 finds it: "/", "/Docs/"
    std::string name; // Windows form, ending in '\'
    int depth;
};

// Walks one directory tree of the volume (the primary or the Joliet one).
void walkIsoTree(iso9660_t* iso, std::uint8_t jolietLevel, const std::string& root, const std::string& tree,
    const std::string& recordName, LayoutBuilder& builder)
{
    std::vector<IsoDirectory> pending { { "/", root, 0 } };
    builder.entry(root);
    // The root's records as the volume descriptor gives them: named even when they cannot be read.
    std::int64_t extent = 0;
    std::int64_t size = 0;
    if (rootRecord(iso, jolietLevel > 0, extent, size))
        builder.directory(extent, sectorsFor(size), root, recordName);
    while (!pending.empty()) {
        const IsoDirectory directory = std::move(pending.back());
        pending.pop_back();
        CdioList_t* list = iso9660_ifs_readdir(iso, directory.libraryPath.c_str());
        if (list == nullptr) {
            builder.warn("the " + recordName + " of " + directory.name + " could not be read");
            continue;
        }
        std::vector<IsoDirectory> below;
        for (CdioListNode_t* node = _cdio_list_begin(list); node != nullptr; node = _cdio_list_node_next(node)) {
            const auto* stat = static_cast<const iso9660_stat_t*>(_cdio_list_node_data(node));
            const std::string raw = stat->filename;
            if (raw == ".") {
                builder.directory(stat->lsn, stat->secsize, directory.name, recordName);
                continue;
            }
            if (raw == ".." || raw.empty())
                continue;
            const std::string name = directory.name + listedName(displayName(*stat, jolietLevel));
            if (stat->type == iso9660_stat_s::_STAT_DIR) {
                builder.entry(name + "\\");
                // Its records as its parent's entry gives them: named even when they cannot be read.
                builder.directory(stat->lsn, stat->secsize, name + "\\", recordName);
                if (directory.depth < MaxDepth && builder.firstVisit(tree, stat->lsn))
                    below.push_back({ directory.libraryPath + raw + "/", name + "\\", directory.depth + 1 });
                continue;
            }
            builder.file({ { stat->lsn, sectorsFor(stat->size) } }, name, tree);
        }
        iso9660_filelist_free(list);
        // Depth first, in listing order: each directory's entries follow it.
        pending.insert(pending.end(), below.rbegin(), below.rend());
    }
}

// ISO 9660 with its extensions; false when the medium has no ISO 9660 volume.
bool readIso(const std::string& path, const std::string& root, LayoutBuilder& builder, std::string& name)
{
    IsoHandle primary(iso9660_open_ext(path.c_str(), ISO_EXTENSION_ROCK_RIDGE));
    if (!primary)
        return false;
    isoStructures(primary.get(), builder);
    walkIsoTree(primary.get(), 0, root, "iso9660", "directory record", builder);
    name = "ISO 9660";
    if (iso9660_have_rr(primary.get(), 0) == yep)
        name += " + Rock Ridge";
    IsoHandle joliet(iso9660_open_ext(
        path.c_str(), ISO_EXTENSION_JOLIET_LEVEL1 | ISO_EXTENSION_JOLIET_LEVEL2 | ISO_EXTENSION_JOLIET_LEVEL3));
    const std::uint8_t level = joliet ? iso9660_ifs_get_joliet_level(joliet.get()) : 0;
    if (level > 0) {
        name += " + Joliet";
        walkIsoTree(joliet.get(), level, root, "joliet", "Joliet directory record", builder);
    }
    return true;
}

// ---- UDF ----

struct UdfClose {
    void operator()(udf_t* udf) const { udf_close(udf); }
};
using UdfHandle = std::unique_ptr<udf_t, UdfClose>;

struct DirentFree {
    void operator()(udf_dirent_t* dirent) const { udf_dirent_free(dirent); }
};

// The extents a file entry's allocation descriptors give (recorded or allocated space), as
// absolute sectors; a descriptor that continues elsewhere is not followed (truncated says so).
std::vector<SectorRange> udfExtents(const udf_file_entry_t& entry, std::uint32_t partitionStart, bool& truncated)
{
    std::vector<SectorRange> extents;
    const std::uint32_t extended = uint32_from_le(entry.i_extended_attr);
    const std::uint32_t descriptors = uint32_from_le(entry.i_alloc_descs);
    if (extended > sizeof entry.u || descriptors > sizeof entry.u - extended) {
        truncated = true;
        return extents;
    }
    const std::uint8_t* at = entry.u.ext_attr + extended;
    const auto kind = static_cast<std::uint16_t>(uint16_from_le(entry.icb_tag.flags) & ICBTAG_FLAG_AD_MASK);
    std::size_t step = 0;
    if (kind == ICBTAG_FLAG_AD_SHORT)
        step = sizeof(udf_short_ad_t);
    else if (kind == ICBTAG_FLAG_AD_LONG)
        step = sizeof(udf_long_ad_t);
    else if (kind == ICBTAG_FLAG_AD_EXTENDED)
        step = sizeof(udf_ext_ad_t);
    else
        return extents; // the data lies in the file entry itself
    for (std::size_t offset = 0; offset + step <= descriptors; offset += step) {
        std::uint32_t length = 0;
        std::uint32_t position = 0;
        if (kind == ICBTAG_FLAG_AD_SHORT) {
            udf_short_ad_t ad;
            std::memcpy(&ad, at + offset, sizeof ad);
            length = uint32_from_le(ad.len);
            position = uint32_from_le(ad.pos);
        } else if (kind == ICBTAG_FLAG_AD_LONG) {
            udf_long_ad_t ad;
            std::memcpy(&ad, at + offset, sizeof ad);
            length = uint32_from_le(ad.len);
            position = uint32_from_le(ad.loc.lba);
        } else {
            udf_ext_ad_t ad;
            std::memcpy(&ad, at + offset, sizeof ad);
            length = uint32_from_le(ad.len);
            position = uint32_from_le(ad.ext_loc.lba);
        }
        const std::uint32_t type = length >> 30;
        const std::uint32_t bytes = length & UDF_LENGTH_MASK;
        if (bytes == 0)
            break;
        if (type == 3) {
            truncated = true;
            break;
        }
        if (type <= 1)
            extents.push_back({ static_cast<std::int64_t>(partitionStart) + position, sectorsFor(bytes) });
    }
    return extents;
}

class UdfWalk {
public:
    UdfWalk(LayoutBuilder& builder, std::uint32_t partitionStart)
        : m_builder(builder)
        , m_partitionStart(partitionStart)
    {
    }

    // Walks the directory open as directory (its entries read one by one), named name.
    void walk(udf_dirent_t* directory, const std::string& name, int depth, bool isRoot)
    {
        directoryData(*directory, name);
        udf_dirent_t* entry = directory;
        while ((entry = udf_readdir(entry)) != nullptr) {
            const std::int64_t fileEntry = entry->fid
                ? static_cast<std::int64_t>(m_partitionStart) + uint32_from_le(entry->fid->icb.loc.lba)
                : -1;
            if (entry->b_parent) {
                // The root's parent is the root: its identifier leads to the root's file entry.
                if (isRoot && fileEntry >= 0)
                    m_builder.directory(fileEntry, 1, name, "UDF file entry");
                continue;
            }
            const char* own = udf_get_filename(entry);
            if (own == nullptr || *own == '\0')
                continue;
            const std::string path = name + listedName(own);
            if (entry->b_dir) {
                const std::string directoryName = path + "\\";
                m_builder.entry(directoryName);
                m_builder.directory(fileEntry, 1, directoryName, "UDF file entry");
                if (depth >= MaxDepth || !m_builder.firstVisit("udf", fileEntry))
                    continue;
                std::unique_ptr<udf_dirent_t, DirentFree> below(udf_opendir(entry));
                if (!below) {
                    m_builder.warn("the UDF directory " + directoryName + " could not be read");
                    directoryData(*entry, directoryName);
                    continue;
                }
                walk(below.release(), directoryName, depth + 1, false);
                continue;
            }
            bool truncated = false;
            std::vector<SectorRange> extents = udfExtents(entry->fe, m_partitionStart, truncated);
            if (truncated)
                m_builder.warn("not every extent of " + path + " was read");
            if (fileEntry >= 0)
                extents.insert(extents.begin(), { fileEntry, 1 });
            m_builder.file(extents, path, "udf");
        }
        // udf_readdir frees the directory once its last entry is read.
    }

private:
    void directoryData(const udf_dirent_t& directory, const std::string& name)
    {
        bool truncated = false;
        for (const SectorRange& extent : udfExtents(directory.fe, m_partitionStart, truncated))
            m_builder.directory(extent.start, extent.count, name, "UDF directory");
        if (truncated)
            m_builder.warn("not every extent of the UDF directory " + name + " was read");
    }

    LayoutBuilder& m_builder;
    std::uint32_t m_partitionStart;
};

// The anchors and the descriptor sequences they point to.
void udfStructures(udf_t* udf, std::int64_t sectors, bool isoPresent, LayoutBuilder& builder)
{
    if (!isoPresent)
        builder.structure(0, 16, "reserved area");
    for (const std::int64_t at : { std::int64_t { 256 }, sectors - 257, sectors - 1 }) {
        if (at < 256 || at >= sectors)
            continue;
        anchor_vol_desc_ptr_t anchor;
        char buffer[UDF_BLOCKSIZE];
        if (udf_read_sectors(udf, buffer, static_cast<lsn_t>(at), 1) != DRIVER_OP_SUCCESS)
            continue;
        std::memcpy(&anchor, buffer, sizeof anchor);
        if (uint16_from_le(anchor.tag.id) != TAGID_ANCHOR || uint32_from_le(anchor.tag.loc) != at)
            continue;
        builder.structure(at, 1, "anchor volume descriptor pointer");
        const std::pair<const udf_extent_ad_t*, const char*> sequences[] = {
            { &anchor.main_vol_desc_seq_ext, "main volume descriptor sequence" },
            { &anchor.reserve_vol_desc_seq_ext, "reserve volume descriptor sequence" },
        };
        for (const auto& [extent, what] : sequences)
            builder.structure(uint32_from_le(extent->loc), sectorsFor(uint32_from_le(extent->len)), what);
    }
}

bool readUdf(const std::string& path, std::int64_t sectors, const std::string& root, bool isoPresent,
    LayoutBuilder& builder, std::string& name)
{
    UdfHandle udf(udf_open(udfReadablePath(path).c_str()));
    if (!udf)
        return false;
    udf_dirent_t* rootDirectory = udf_get_root(udf.get(), true, 0);
    if (rootDirectory == nullptr)
        return false;
    name = "UDF";
    udfStructures(udf.get(), sectors, isoPresent, builder);
    builder.entry(root);
    UdfWalk(builder, rootDirectory->i_part_start).walk(rootDirectory, root, 0, true);
    return true;
}

// True when the volume recognition sequence from sector 16 on names a UDF volume (NSR02, NSR03).
bool recognisesUdf(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool found = false;
    char buffer[Sector];
    for (int i = 0; i < MaxDescriptors && !found; ++i) {
        if (::pread(fd, buffer, sizeof buffer, (16 + i) * Sector) != static_cast<ssize_t>(sizeof buffer))
            break;
        const std::string_view identifier(buffer + 1, 5);
        found = identifier == "NSR02" || identifier == "NSR03";
        if (identifier == "TEA01")
            break;
    }
    ::close(fd);
    return found;
}

bool isLoopDevice(const struct stat& seen)
{
    return S_ISBLK(seen.st_mode) && major(seen.st_rdev) == 7;
}

std::string firstLine(const std::string& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

std::string udfReadablePath(const std::string& path)
{
    struct stat seen { };
    if (::stat(path.c_str(), &seen) != 0 || !isLoopDevice(seen))
        return path;
    const std::string sys = "/sys/dev/block/" + std::to_string(major(seen.st_rdev)) + ":"
        + std::to_string(minor(seen.st_rdev)) + "/loop/";
    const std::string backing = firstLine(sys + "backing_file");
    struct stat file { };
    if (backing.empty() || firstLine(sys + "offset") != "0" || ::stat(backing.c_str(), &file) != 0
        || !S_ISREG(file.st_mode))
        return path;
    return backing;
}

VolumeLayoutReader::VolumeLayoutReader(std::string path, std::int64_t sectors)
    : m_path(std::move(path))
    , m_sectors(sectors)
{
}

LayoutReading VolumeLayoutReader::readLayout(const std::string& root)
{
    quietLibcdio();
    LayoutBuilder builder(m_sectors);
    std::string udfName;
    std::string isoName;
    // UDF first, so that a bridge disc's files carry their UDF names.
    const bool isoPresent = [&] {
        IsoHandle probe(iso9660_open_ext(m_path.c_str(), ISO_EXTENSION_NONE));
        return probe != nullptr;
    }();
    const bool udf = readUdf(m_path, m_sectors, root, isoPresent, builder, udfName);
    const bool iso = isoPresent && readIso(m_path, root, builder, isoName);
    LayoutReading reading;
    if (!udf && recognisesUdf(m_path)) {
        const std::string why = "the UDF file system could not be read (libudf reads UDF 1.02 and 1.50, and needs the "
                                "anchor at sector 256)";
        if (!iso) {
            reading.why = why;
            return reading;
        }
        builder.structure(256, 1, "anchor volume descriptor pointer");
        builder.warn(why + ": only the ISO 9660 side is mapped");
    }
    if (!udf && !iso) {
        reading.why = "no ISO 9660 or UDF file system that libcdio reads was found";
        return reading;
    }
    reading.found = true;
    reading.layout = std::move(builder.layout());
    reading.layout.fileSystem = udf && iso ? udfName + " + " + isoName : udf ? udfName : isoName;
    return reading;
}

} // namespace orbitest
