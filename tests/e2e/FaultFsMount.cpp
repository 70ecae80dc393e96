#include "FaultFsMount.h"

#include "support/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef FAULTFS_EXECUTABLE
#error FAULTFS_EXECUTABLE must name the faultfs program
#endif

namespace orbitest::test {

namespace {

using namespace std::chrono_literals;

constexpr auto mountTimeout = 10s;
constexpr auto exitTimeout = 5s;

bool programInPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

// mountinfo writes blanks, tabs, newlines and backslashes of a path as octal escapes.
std::string unescapeMountPath(const std::string& field)
{
    std::string path;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
                path += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        path += field[i];
    }
    return path;
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool waitForExit(pid_t pid, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
}

// Runs a helper program from a destructor: nothing may escape.
void runQuietly(const std::vector<std::string>& argv)
{
    try {
        runProcess(argv, 20s);
    } catch (const std::exception&) {
    }
}

} // namespace

std::optional<std::string> FaultFsMount::whyUnavailable()
{
    if (access("/dev/fuse", F_OK) != 0)
        return std::string("/dev/fuse missing: this machine offers no FUSE, so faultfs cannot mount");
    const int fd = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return std::string("/dev/fuse cannot be opened (") + std::strerror(errno) + "), so faultfs cannot mount";
    close(fd);
    if (geteuid() != 0 && !programInPath("fusermount3"))
        return std::string("fusermount3 missing (install fuse3): faultfs cannot mount without root");
    return std::nullopt;
}

bool FaultFsMount::isMounted(const std::string& path)
{
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        // id parent major:minor root MOUNTPOINT ...
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 5 && fields >> field; ++i) { }
        if (unescapeMountPath(field) == path)
            return true;
    }
    return false;
}

FaultFsMount::FaultFsMount(const std::string& source, const std::string& planText)
{
    if (const auto why = whyUnavailable()) {
        m_unavailable = true;
        m_message = *why;
        return;
    }
    start(source, planText);
}

FaultFsMount::~FaultFsMount()
{
    unmount();
}

std::string FaultFsMount::log() const
{
    return readText(m_base + "/faultfs.log");
}

void FaultFsMount::start(const std::string& source, const std::string& planText)
{
    // A folder of its own rather than a TempTree: it holds the mount point, and is taken down by
    // name (plan, log, mount point) only once nothing is mounted there, never by a removal that
    // could descend through a live mount into the source tree; and a failure here is a message
    // that skips the test, not an exception.
    std::string templ = (std::filesystem::temp_directory_path() / "orbitest-faultfs-XXXXXX").string();
    if (!mkdtemp(templ.data())) {
        m_message = std::string("mkdtemp: ") + std::strerror(errno);
        return;
    }
    // mountinfo names the mount point with every link resolved (TMPDIR may be one).
    char* resolved = realpath(templ.c_str(), nullptr);
    m_base = resolved ? resolved : templ;
    std::free(resolved);
    m_mountPoint = m_base + "/mnt";
    const std::string planPath = m_base + "/plan";
    const std::string logPath = m_base + "/faultfs.log";
    mkdir(m_mountPoint.c_str(), 0755);
    std::ofstream(planPath, std::ios::binary) << planText;

    std::vector<std::string> argv = { FAULTFS_EXECUTABLE, "-f", "--source", source, "--plan", planPath, m_mountPoint };
    // auto_unmount needs fusermount3; it takes the mount down even should faultfs be killed.
    if (programInPath("fusermount3")) {
        argv.push_back("-o");
        argv.push_back("auto_unmount");
    }
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);

    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid < 0) {
        m_message = std::string("fork: ") + std::strerror(errno);
        return;
    }
    if (m_pid == 0) {
        // faultfs must not outlive a test process that dies without running destructors.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = open("/dev/null", O_RDONLY);
        if (log < 0 || null < 0)
            _exit(127);
        dup2(null, 0);
        dup2(log, 1);
        dup2(log, 2);
        execv(args[0], args.data());
        _exit(127);
    }
    m_live = waitUntilMounted();
}

bool FaultFsMount::waitUntilMounted()
{
    const auto deadline = std::chrono::steady_clock::now() + mountTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (isMounted(m_mountPoint))
            return true;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            const std::string log = this->log();
            // faultfs exits with 3 when the system refused the mount; only a refusal for want
            // of rights or of FUSE itself makes the test unavailable rather than failed.
            const bool refused = log.find("Operation not permitted") != std::string::npos
                || log.find("Permission denied") != std::string::npos
                || log.find("No such device") != std::string::npos;
            if (WIFEXITED(status) && WEXITSTATUS(status) == 3 && refused) {
                m_unavailable = true;
                m_message = "FUSE mounts are refused here: " + log;
            } else {
                const std::string how = WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                                          : "signal " + std::to_string(WTERMSIG(status));
                m_message = "faultfs ended before mounting (" + how + "): " + log;
            }
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    m_message = "faultfs did not mount within 10 seconds: " + log();
    return false;
}

void FaultFsMount::stopDaemon(bool detached)
{
    if (m_pid <= 0)
        return;
    // After an unmount faultfs ends by itself. One that still serves a detached mount (a file
    // is open there), or hangs, is told to end and then killed; its end aborts the FUSE
    // connection, so every request still waiting on it fails at once.
    if (detached || !waitForExit(m_pid, 2s)) {
        kill(m_pid, SIGTERM);
        if (!waitForExit(m_pid, exitTimeout)) {
            kill(m_pid, SIGKILL);
            waitForExit(m_pid, exitTimeout);
        }
    }
    m_pid = -1;
}

bool FaultFsMount::unmount()
{
    if (m_down)
        return m_cleanedUp;
    m_down = true;
    m_live = false;
    if (m_base.empty())
        return m_cleanedUp = true;
    bool detached = false;
    if (isMounted(m_mountPoint)) {
        if (programInPath("fusermount3"))
            runQuietly({ "fusermount3", "-u", m_mountPoint });
        else
            umount2(m_mountPoint.c_str(), 0);
        if (isMounted(m_mountPoint)) {
            detach(); // busy (a file is still open)
            detached = true;
        }
    }
    stopDaemon(detached);
    // Only should faultfs have died without auto_unmount is a dead mount left now.
    if (isMounted(m_mountPoint))
        detach();
    if (isMounted(m_mountPoint)) {
        // Never remove anything below a live mount: leave the folder and say so.
        m_message = "the mount at " + m_mountPoint + " could not be taken down";
        return false;
    }
    unlink((m_base + "/plan").c_str());
    unlink((m_base + "/faultfs.log").c_str());
    rmdir(m_mountPoint.c_str());
    if (rmdir(m_base.c_str()) != 0) {
        m_message = "cannot remove " + m_base + ": " + std::strerror(errno);
        return false;
    }
    return m_cleanedUp = true;
}

void FaultFsMount::detach()
{
    if (geteuid() == 0)
        umount2(m_mountPoint.c_str(), MNT_DETACH);
    else
        runQuietly({ "fusermount3", "-u", "-z", m_mountPoint });
}

} // namespace orbitest::test
