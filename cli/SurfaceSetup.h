#pragma once

#include "CliOptions.h"

#include "commands/CommandRequest.h"
#include "platform/DriveTable.h"
#include "platform/sectors/SurfaceMapFile.h"

#include <memory>
#include <string>

namespace orbitest::cli {

// surface on the command line: its options checked, and the medium and the mapfile opened,
// before anything is read.
class SurfaceSetup {
public:
    enum class Refusal {
        None, // the run can go ahead
        Usage, // a usage error (exit 2): a drive that is a folder and no --image, a --map-file
               // that is not an earlier surface scan's
        Unreadable, // the medium cannot be opened (exit 1, with the report of the error): no
                    // disc, no access (the error says how to get it)
    };

    // Finds the medium (--image, else the block device of drive) and opens it and the mapfile
    // (that --image and --map-file were given only to the surface scan, misplacedOption has
    // checked). error says why it
    // cannot go ahead.
    [[nodiscard]] Refusal prepare(const CliOptions& options, const DriveTable& drives, char drive, std::string& error);

    // Puts the medium, its mapper and the mapfile into request.
    void fillIn(CommandRequest& request) const;

    // The medium's size in bytes; 0 before prepare opened it.
    [[nodiscard]] std::int64_t mediumBytes() const;

private:
    std::unique_ptr<SectorReader> m_medium;
    std::unique_ptr<VolumeMapper> m_mapper;
    std::unique_ptr<SurfaceMapFile> m_mapFile;
    std::string m_mediumName;
    std::string m_mapFileName;
    bool m_image = false;
};

} // namespace orbitest::cli
