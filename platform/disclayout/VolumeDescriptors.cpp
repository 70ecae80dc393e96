#include "LayoutParts.h"

#include <cstring>
#include <string_view>

namespace orbitest::disclayout {

namespace {

constexpr int MaxDescriptors = 64; // descriptors looked at from sector 16 on

std::uint32_t big32(const unsigned char* at)
{
    return static_cast<std::uint32_t>(at[3]) | static_cast<std::uint32_t>(at[2]) << 8
        | static_cast<std::uint32_t>(at[1]) << 16 | static_cast<std::uint32_t>(at[0]) << 24;
}

std::string_view identifier(const unsigned char* sector)
{
    return { reinterpret_cast<const char*>(sector + 1), 5 };
}

const char* isoDescriptorName(unsigned type)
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

bool isJoliet(const unsigned char* sector)
{
    // The escape sequences of a Joliet descriptor: "%/@", "%/C" or "%/E" at byte 88.
    return sector[88] == '%' && sector[89] == '/';
}

// The path tables an ISO 9660 primary or supplementary descriptor names: their size at byte
// 132, the type L tables at 140 and 144 (little-endian), the type M ones at 148 and 152.
void namePathTables(const unsigned char* sector, std::int64_t sectors, bool joliet, LayoutAnswer& answer)
{
    const std::int64_t count = (static_cast<std::int64_t>(little32(sector + 132)) + SectorBytes - 1) / SectorBytes;
    const std::pair<std::uint32_t, const char*> tables[] = {
        { little32(sector + 140), "L" },
        { little32(sector + 144), "optional L" },
        { big32(sector + 148), "M" },
        { big32(sector + 152), "optional M" },
    };
    for (const auto& [where, which] : tables) {
        if (where != 0 && where < sectors && count > 0)
            answer.structure(
                where, std::min(count, sectors - where), joliet ? "Joliet path table" : "path table", which);
    }
}

} // namespace

Announced nameVolumeDescriptors(SectorLog& log, LayoutAnswer& answer)
{
    Announced announced;
    answer.structure(0, std::min<std::int64_t>(16, log.sectors()), "system area");
    unsigned char sector[SectorBytes];
    bool terminated = false; // the ISO 9660 set ended: only a UDF recognition sequence may follow
    for (std::int64_t lba = 16; lba < 16 + MaxDescriptors && lba < log.sectors(); ++lba) {
        if (!log.read(lba, sector)) {
            if (terminated)
                break;
            // The set goes on up to its terminator: what cannot be read here is one of it.
            answer.structure(lba, 1, "volume descriptor (unreadable)");
            answer.warning("the volume descriptor at sector " + std::to_string(lba) + " could not be read");
            announced.unreadable.insert(lba);
            continue;
        }
        const std::string_view id = identifier(sector);
        if (id == "CD001") {
            const unsigned type = sector[0];
            const bool joliet = type == 2 && isJoliet(sector);
            answer.structure(lba, 1, isoDescriptorName(type), joliet ? "Joliet" : "");
            if (type == 1 || type == 2)
                namePathTables(sector, log.sectors(), joliet, answer);
            // An El Torito boot record gives its catalogue's sector at byte 71, named here so that
            // it is named also when libisofs cannot read the catalogue.
            if (type == 0
                && std::string_view(reinterpret_cast<const char*>(sector + 7), 23) == "EL TORITO SPECIFICATION"
                && little32(sector + 71) < log.sectors())
                answer.structure(little32(sector + 71), 1, "El Torito boot catalogue");
            announced.iso = announced.iso || type == 1;
            terminated = terminated || type == 255;
        } else if (id == "BEA01" || id == "NSR02" || id == "NSR03" || id == "TEA01" || id == "BOOT2" || id == "CDW02") {
            answer.structure(lba, 1, "volume recognition sequence", std::string(id));
            announced.udf = announced.udf || id == "NSR02" || id == "NSR03";
            if (id == "TEA01")
                break;
        } else {
            break;
        }
    }
    return announced;
}

} // namespace orbitest::disclayout
