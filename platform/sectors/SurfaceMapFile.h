#pragma once

#include "commands/surface/SurfaceScan.h"

#include <memory>
#include <string>

namespace orbitest {

// The surface scan's GNU ddrescue mapfile on disk. Each save replaces the file as one step (a new
// file beside it, synced, renamed over it), so the file is always a whole map, and never writes
// through a link: a link at the path is replaced by the file, its target left alone.
class SurfaceMapFile final : public SurfaceMapOutput {
public:
    // Takes path for the mapfile when nothing is there, or a mapfile an earlier surface scan
    // wrote (its first line says so). Anything else at the path (another program's mapfile,
    // such as a rescue in progress with ddrescue, any other file, a directory, a link) is left
    // alone: nullptr, and error says why.
    [[nodiscard]] static std::unique_ptr<SurfaceMapFile> open(const std::string& path, std::string& error);

    [[nodiscard]] std::string save(const std::string& text) override;

    // The first line of every mapfile a surface scan writes.
    static constexpr const char* FirstLine = "# Mapfile of a surface scan of ";

private:
    explicit SurfaceMapFile(std::string path);
    std::string m_path;
};

} // namespace orbitest
