/*
 * Opens the medium and the mapfile for a command that needs the medium, and lends them to its
 * request. prepare comes first; for other commands it leaves the members empty, so fillIn passes
 * null pointers and mediumBytes gives 0.
 */
#include "SurfaceSetup.h"

#include "platform/sectors/SurfaceMedium.h"

namespace orbitest::cli {

SurfaceSetup::Refusal SurfaceSetup::prepare(
    const CliOptions& options, const DriveTable& drives, char drive, std::string& error)
{
    if (!commandRow(options.command).needs.medium)
        return Refusal::None;
    m_image = options.image.has_value();
    if (m_image) {
        m_mediumName = *options.image;
    } else {
        const Drive* found = drives.find(drive);
        const MediumLocation location = found ? mediumOfDrive(*found) : MediumLocation { {}, "unknown drive" };
        if (!location.error.empty()) {
            error = location.error + "; give a disc image with --image FILE";
            return Refusal::Usage;
        }
        m_mediumName = location.device;
    }
    MediumOpening opening = openSurfaceMedium(m_mediumName);
    if (!opening.reader) {
        error = opening.error;
        return Refusal::Unreadable;
    }
    if (options.mapFile) {
        // Opened while the reader is still held in opening: on a refusal here, m_medium stays null
        // and the reader closes with the local.
        m_mapFile = SurfaceMapFile::open(*options.mapFile, error);
        if (!m_mapFile)
            return Refusal::Usage;
        m_mapFileName = *options.mapFile;
    }
    m_medium = std::move(opening.reader);
    m_mapper = std::move(opening.mapper);
    return Refusal::None;
}

void SurfaceSetup::fillIn(CommandRequest& request) const
{
    // These are plain pointers into objects owned here, so this SurfaceSetup must outlive the use
    // of request.
    request.surface.medium = m_medium.get();
    request.surface.mapper = m_mapper.get();
    request.surface.mapOutput = m_mapFile.get();
    request.surface.mediumName = m_mediumName;
    request.surface.image = m_image;
    request.surface.mapFile = m_mapFileName;
}

std::int64_t SurfaceSetup::mediumBytes() const
{
    return m_medium ? m_medium->size() : 0;
}

} // namespace orbitest::cli
