#pragma once

#include <optional>
#include <string>

namespace orbitest::test {

// A file-system image attached read-only to a free loop device and mounted read-only at a fresh
// temporary directory, as a disc in a drive: the kernel's own file system reads it.
//
// The constructor never throws: the mount is live() afterwards, or message() says why not. The
// destructor always unmounts (lazily should the mount be busy), detaches the loop device and
// removes the mount point, also when the test failed or threw. The device is attached with
// autoclear, so it detaches itself once unmounted even should this process die, and the first
// mount of a process moves it into a mount namespace of its own, so its mounts go with it.
class LoopMount {
public:
    // type is the file system ("squashfs", "ext4"); options go to mount(2) as its data.
    LoopMount(const std::string& image, const std::string& type, const std::string& options = {});
    ~LoopMount();
    LoopMount(const LoopMount&) = delete;
    LoopMount& operator=(const LoopMount&) = delete;

    [[nodiscard]] bool live() const { return m_live; }
    // The kernel cannot mount this type at all (ENODEV): a reason to skip, not a failure.
    [[nodiscard]] bool typeUnsupported() const { return m_typeUnsupported; }
    [[nodiscard]] const std::string& message() const { return m_message; }
    // The mount point, an absolute path without a trailing slash.
    [[nodiscard]] const std::string& path() const { return m_mountPoint; }
    [[nodiscard]] const std::string& device() const { return m_device; }

    // Drops the loop device's own buffers (BLKFLSBUF), so the next read of a block the file
    // system has not cached itself goes to the image. False with message() set on failure.
    bool flushDeviceBuffers();

    // Why loop mounts cannot be made here (not root, no loop devices), or nullopt when they can.
    [[nodiscard]] static std::optional<std::string> whyUnavailable();

private:
    bool attach(const std::string& image);
    void takeDown();

    std::string m_base; // the temporary folder holding the mount point
    std::string m_mountPoint;
    std::string m_device;
    int m_deviceFd = -1;
    bool m_live = false;
    bool m_mounted = false;
    bool m_typeUnsupported = false;
    std::string m_message;
};

// A file attached read-only to a free loop device, mounted nowhere: a disc in a drive that no
// file system of this kernel reads. The constructor never throws: the device is live()
// afterwards, or message() says why not. The destructor detaches it.
class LoopDevice {
public:
    explicit LoopDevice(const std::string& image);
    ~LoopDevice();
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;

    [[nodiscard]] bool live() const { return m_fd >= 0; }
    [[nodiscard]] const std::string& message() const { return m_message; }
    [[nodiscard]] const std::string& device() const { return m_device; }

private:
    std::string m_device;
    std::string m_message;
    int m_fd = -1;
};

} // namespace orbitest::test

// Mounts or skips: ends the test as SKIPPED when this machine cannot make loop mounts or its
// kernel lacks the file system, as FAILED when the mount failed otherwise.
#define LOOP_MOUNT_REQUIRE_LIVE(mount)                                                                                 \
    do {                                                                                                               \
        if ((mount).typeUnsupported())                                                                                 \
            GTEST_SKIP() << (mount).message();                                                                         \
        ASSERT_TRUE((mount).live()) << (mount).message();                                                              \
    } while (false)
