#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace orbitest::test {

// One faultfs mount for a test: serves a source directory with a plan at a fresh temporary
// mount point, and takes it all down again when it ends.
//
// The constructor never throws and never skips: it leaves the mount live(), or unavailable()
// when this machine cannot mount FUSE at all (no /dev/fuse, no permission), or neither when
// faultfs failed (a bad plan, a crash); message() says why. The destructor always unmounts
// (fusermount3 -u, then a lazy unmount should the mount be busy), ends faultfs (SIGTERM, then
// SIGKILL) and removes the mount point, also when the test failed or threw. Should the test
// process die instead, faultfs gets SIGTERM (parent-death signal) and, where fusermount3
// exists, auto_unmount takes the mount down even when faultfs is killed.
class FaultFsMount {
public:
    FaultFsMount(const std::string& source, const std::string& planText);
    ~FaultFsMount();
    FaultFsMount(const FaultFsMount&) = delete;
    FaultFsMount& operator=(const FaultFsMount&) = delete;

    [[nodiscard]] bool live() const { return m_live; }
    [[nodiscard]] bool unavailable() const { return m_unavailable; }
    [[nodiscard]] const std::string& message() const { return m_message; }

    // The mount point, an absolute path without a trailing slash.
    [[nodiscard]] const std::string& path() const { return m_mountPoint; }
    // The mount point joined with a mount path ("/dir/file").
    [[nodiscard]] std::string path(const std::string& mountPath) const { return m_mountPoint + mountPath; }
    [[nodiscard]] pid_t pid() const { return m_pid; }
    // What faultfs has written to its standard error so far.
    [[nodiscard]] std::string log() const;

    // Takes the mount down now (the destructor does the same). True when the mount is gone
    // and the temporary folder removed; message() tells otherwise.
    bool unmount();

    // Why FUSE cannot be mounted on this machine, or nullopt when it can be tried.
    [[nodiscard]] static std::optional<std::string> whyUnavailable();
    // True when path is a mount point in /proc/self/mountinfo.
    [[nodiscard]] static bool isMounted(const std::string& path);

private:
    void start(const std::string& source, const std::string& planText);
    bool waitUntilMounted();
    void stopDaemon(bool detached);
    void detach();

    std::string m_base; // the temporary folder: plan, log and mount point
    std::string m_mountPoint;
    pid_t m_pid = -1;
    bool m_live = false;
    bool m_unavailable = false;
    bool m_down = false;
    bool m_cleanedUp = false;
    std::string m_message;
};

} // namespace orbitest::test

// Mounts or skips: ends the test as SKIPPED when FUSE cannot be mounted here, as FAILED when
// faultfs could not serve the plan.
#define FAULTFS_REQUIRE_LIVE(mount)                                                                                    \
    do {                                                                                                               \
        if ((mount).unavailable())                                                                                     \
            GTEST_SKIP() << (mount).message();                                                                         \
        ASSERT_TRUE((mount).live()) << (mount).message();                                                              \
    } while (false)
