/*
 * Reads the disc's file systems and reports the outcome through the answer. What
 * nameVolumeDescriptors finds announced decides which of readUdf and readIso run. They share one
 * SectorLog, so a sector one step has read can be served to the next from memory.
 */
#include "DiscLayoutReading.h"

#include "LayoutParts.h"

#include <libisofs/libisofs.h>

namespace orbitest::disclayout {

bool prepareLibraries()
{
    static const bool ready = [] {
        if (iso_init() < 0)
            return false;
        // Nothing queued, nothing printed: what failed shows in the answer's warnings.
        char never[] = "NEVER";
        char prefix[] = "orbitest";
        iso_set_msgs_severities(never, never, prefix);
        return true;
    }();
    return ready;
}

void readDiscLayout(DiscSectors& medium, LayoutAnswer& answer)
{
    SectorLog log(medium);
    const Announced announced = nameVolumeDescriptors(log, answer);
    UdfReading udf;
    if (announced.udf)
        udf = readUdf(log, answer);
    IsoReading iso;
    // This comes after UDF because readIso is told whether that reading succeeded.
    if (announced.iso)
        iso = readIso(log, answer, announced, !udf.read);
    if (!udf.read && !iso.read) {
        if (announced.udf)
            answer.warning("the UDF file system could not be read: " + udf.why);
        answer.end();
        return;
    }
    if (announced.udf && !udf.read)
        answer.warning("the UDF file system could not be read (" + udf.why + "): only the ISO 9660 side is mapped");
    // With both read, the name becomes "UDF + " followed by iso.fileSystem.
    std::string name = udf.read ? "UDF" : "";
    if (iso.read)
        name += (name.empty() ? "" : " + ") + iso.fileSystem;
    answer.fileSystem(name);
    answer.end();
}

} // namespace orbitest::disclayout
