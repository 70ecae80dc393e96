#include "LoopMount.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/loop.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitest::test {

namespace {

std::string errnoText(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// The first mount of the process moves it into a mount namespace of its own whose mounts
// propagate nowhere: should the test process die before its destructors run, the kernel takes
// its mounts down with the namespace, and the autoclear devices under them detach.
void enterOwnMountNamespace()
{
    static const bool entered = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return false;
        return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    (void)entered;
}

// Binds image (open read-only as imageFd) to the loop device open as deviceFd: read-only, and
// detached by the kernel as soon as nothing holds it any more.
bool configure(int deviceFd, int imageFd, const std::string& image)
{
    loop_config config {};
    config.fd = static_cast<__u32>(imageFd);
    config.info.lo_flags = LO_FLAGS_READ_ONLY | LO_FLAGS_AUTOCLEAR;
    std::strncpy(reinterpret_cast<char*>(config.info.lo_file_name), image.c_str(), LO_NAME_SIZE - 1);
    if (::ioctl(deviceFd, LOOP_CONFIGURE, &config) == 0)
        return true;
    if (errno != EINVAL && errno != ENOTTY)
        return false;
    // Kernels before 5.8 know no LOOP_CONFIGURE.
    if (::ioctl(deviceFd, LOOP_SET_FD, imageFd) != 0)
        return false;
    if (::ioctl(deviceFd, LOOP_SET_STATUS64, &config.info) == 0)
        return true;
    const int error = errno;
    ::ioctl(deviceFd, LOOP_CLR_FD, 0);
    errno = error;
    return false;
}

// Binds image to a free loop device, read-only with autoclear: the descriptor of the device, or
// -1 with message set.
int attachLoop(const std::string& image, std::string& device, std::string& message)
{
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    const int imageFd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
    if (control < 0 || imageFd < 0) {
        message = errnoText(control < 0 ? "/dev/loop-control" : image);
        if (control >= 0)
            ::close(control);
        if (imageFd >= 0)
            ::close(imageFd);
        return -1;
    }
    int deviceFd = -1;
    // Another process may take the free device between the question and the binding: ask again.
    for (int attempt = 0; attempt < 20 && deviceFd < 0; ++attempt) {
        const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0) {
            message = errnoText("LOOP_CTL_GET_FREE");
            break;
        }
        device = "/dev/loop" + std::to_string(number);
        const int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            message = errnoText(device);
            continue;
        }
        if (configure(fd, imageFd, image)) {
            deviceFd = fd;
            break;
        }
        message = errnoText("binding " + image + " to " + device);
        ::close(fd);
        if (errno != EBUSY)
            break;
    }
    ::close(imageFd);
    ::close(control);
    return deviceFd;
}

} // namespace

LoopDevice::LoopDevice(const std::string& image)
{
    if (const auto why = LoopMount::whyUnavailable()) {
        m_message = *why;
        return;
    }
    m_fd = attachLoop(image, m_device, m_message);
}

LoopDevice::~LoopDevice()
{
    if (m_fd >= 0) {
        ::ioctl(m_fd, LOOP_CLR_FD, 0);
        ::close(m_fd);
    }
}

std::optional<std::string> LoopMount::whyUnavailable()
{
    if (::geteuid() != 0)
        return "loop mounts need root; these tests run as uid " + std::to_string(::geteuid());
    if (::access("/dev/loop-control", R_OK | W_OK) != 0)
        return errnoText("no loop devices here (/dev/loop-control)");
    return std::nullopt;
}

LoopMount::LoopMount(const std::string& image, const std::string& type, const std::string& options)
{
    if (const auto why = whyUnavailable()) {
        m_message = *why;
        return;
    }
    enterOwnMountNamespace();
    // A folder of its own rather than a TempTree, as for FaultFsMount: it holds the mount point
    // and is removed with rmdir only, which fails harmlessly while the image is still mounted.
    char base[] = "/tmp/orbitest-disc-XXXXXX";
    if (::mkdtemp(base) == nullptr) {
        m_message = errnoText("mkdtemp");
        return;
    }
    m_base = base;
    m_mountPoint = m_base + "/mnt";
    // Reachable by every user: some tests read the mount as nobody.
    if (::chmod(base, 0755) != 0 || ::mkdir(m_mountPoint.c_str(), 0755) != 0) {
        m_message = errnoText("mount point " + m_mountPoint);
        return;
    }
    if (!attach(image))
        return;
    if (::mount(m_device.c_str(), m_mountPoint.c_str(), type.c_str(), MS_RDONLY | MS_NOSUID | MS_NODEV,
            options.empty() ? nullptr : options.c_str())
        != 0) {
        m_typeUnsupported = errno == ENODEV;
        m_message = errnoText("mount -t " + type + " " + m_device + " " + m_mountPoint);
        return;
    }
    m_mounted = true;
    m_live = true;
}

bool LoopMount::attach(const std::string& image)
{
    m_deviceFd = attachLoop(image, m_device, m_message);
    return m_deviceFd >= 0;
}

bool LoopMount::flushDeviceBuffers()
{
    if (m_deviceFd < 0 || ::ioctl(m_deviceFd, BLKFLSBUF, 0) != 0) {
        m_message = errnoText("BLKFLSBUF " + m_device);
        return false;
    }
    return true;
}

void LoopMount::takeDown()
{
    if (m_mounted && ::umount2(m_mountPoint.c_str(), 0) != 0)
        ::umount2(m_mountPoint.c_str(), MNT_DETACH);
    m_mounted = false;
    m_live = false;
    if (m_deviceFd >= 0) {
        // Autoclear detaches the device once the mount and this descriptor are gone; asking for
        // it as well does no harm.
        ::ioctl(m_deviceFd, LOOP_CLR_FD, 0);
        ::close(m_deviceFd);
        m_deviceFd = -1;
    }
    if (!m_base.empty()) {
        ::rmdir(m_mountPoint.c_str());
        ::rmdir(m_base.c_str());
        m_base.clear();
    }
}

LoopMount::~LoopMount()
{
    takeDown();
}

} // namespace orbitest::test
