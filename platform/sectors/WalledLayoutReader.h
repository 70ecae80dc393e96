#pragma once

#include "commands/surface/VolumeLayout.h"

#include <cstdint>
#include <string>

namespace orbitest {

// How long and how much the helper may take.
struct HelperLimits {
    std::int64_t wallSeconds = 900; // then it is ended: the map is left out with a warning
    std::int64_t cpuSeconds = 300;
    std::int64_t addressSpaceBytes = 4LL * 1024 * 1024 * 1024;
};

// The words every failed reading of the map begins with.
inline constexpr char MapUnreadable[] = "the file system of this disc could not be read: ";

// Maps a medium through orbitest-disc-layout (platform/disclayout), a helper process behind a
// wall: it gets a descriptor of the medium, open read-only, and one socket, and nothing else; the
// request (the medium's sectors, the bad ranges not to read) goes in, the answer comes back and
// is parsed as untrusted (LayoutAnswerParser). The helper is started in a process group of its
// own (a Ctrl-C at the terminal reaches the program, which decides), with the limits given.
// While it reads, the observer is asked every tenth of a second whether to stop; a stop kills it
// at once. A helper that cannot be started, crashes, reaches a limit, takes longer than
// wallSeconds or answers what does not parse leaves no map: why and the warning begin with
// MapUnreadable and say what happened.
class WalledLayoutReader final : public VolumeMapper {
public:
    // Takes over medium, a descriptor of the device or image, open for reading; sectors: its
    // size in 2048-byte sectors; helper: the helper's path (layoutHelperPath()).
    WalledLayoutReader(int medium, std::int64_t sectors, std::string helper, HelperLimits limits = {});
    ~WalledLayoutReader() override;
    WalledLayoutReader(const WalledLayoutReader&) = delete;
    WalledLayoutReader& operator=(const WalledLayoutReader&) = delete;

    [[nodiscard]] LayoutReading readLayout(const LayoutQuery& query, SurfaceObserver& observer) override;

private:
    int m_medium;
    std::int64_t m_sectors;
    std::string m_helper;
    HelperLimits m_limits;
};

// Where the helper is: beside the running program, else in ../libexec/orbitest from its folder
// (the build tree, and an installed package wherever its prefix lies), else in the libexec
// folder the package was built for. Empty when it is in none of them.
[[nodiscard]] std::string layoutHelperPath();

} // namespace orbitest
