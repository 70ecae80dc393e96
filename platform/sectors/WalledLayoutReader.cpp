/*
 * Runs a separate helper process to map a disc and turns its answer into a LayoutReading.
 * readLayout() joins the two by a socket pair, sends the request as text lines, feeds the parser
 * whatever comes back and then waits for the process to end. A map is returned only when the
 * process ended well and the parser saw the whole answer; other endings give a stopped reading or
 * one that says why it failed. HelperProcess owns the process, so leaving readLayout() on whatever
 * path leaves none running.
 */
#include "WalledLayoutReader.h"

#include "LayoutAnswerParser.h"
#include "platform/disclayout/LayoutStream.h"

#include "commands/surface/SurfaceScan.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace orbitest {

namespace {

constexpr char HelperName[] = "orbitest-disc-layout";

// Asks for a regular file as well, since access() with X_OK also succeeds on a folder that may be
// entered.
bool isExecutable(const std::string& path)
{
    struct stat seen { };
    return ::stat(path.c_str(), &seen) == 0 && S_ISREG(seen.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string ownFolder()
{
    std::vector<char> buffer(4096);
    // readlink() writes no terminating zero, so the string is built from the length it returns.
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return {};
    std::string path(buffer.data(), static_cast<std::size_t>(length));
    // Cuts at the last slash: "/opt/x/bin/orbitest" gives "/opt/x/bin".
    return path.substr(0, path.rfind('/'));
}

// The helper's process, killed and reaped when it is let go of.
class HelperProcess {
public:
    HelperProcess() = default;
    ~HelperProcess() { end(); }
    // Not copyable: two owners of one process id would both kill and reap it.
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // Starts helper on medium (as its descriptor 0) and the socket (as 1); "" or why not.
    std::string start(const std::string& helper, int medium, int socket, const HelperLimits& limits)
    {
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        // dup2 leaves the copy without close-on-exec, so the helper keeps the socket as descriptor
        // 1 while the original, made with SOCK_CLOEXEC, closes when it starts.
        posix_spawn_file_actions_adddup2(&actions, medium, 0);
        posix_spawn_file_actions_adddup2(&actions, socket, 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        // A signal ignored in this program would stay ignored in the helper, and a blocked one
        // blocked. These go back to their default action, and the mask is emptied, so that SIGXCPU
        // for one can end it.
        for (const int signal : { SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGXCPU })
            sigaddset(&defaults, signal);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
        const std::string cpu = std::to_string(limits.cpuSeconds);
        const std::string space = std::to_string(limits.addressSpaceBytes);
        // argv only points into cpu and space, so both strings must live until posix_spawn() has
        // returned.
        std::vector<char*> argv { const_cast<char*>(HelperName), const_cast<char*>("--cpu-seconds"),
            const_cast<char*>(cpu.c_str()), const_cast<char*>("--address-space"), const_cast<char*>(space.c_str()),
            nullptr };
        // posix_spawn() returns the error number itself, which is why strerror() gets that and not
        // errno. After a failure m_pid is set back to -1, so that end() signals nothing.
        const int error = ::posix_spawn(&m_pid, helper.c_str(), &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (error != 0) {
            m_pid = -1;
            return "the reader " + helper + " could not be started: " + std::strerror(error);
        }
        return {};
    }

    // Waits for its end; its status.
    int wait()
    {
        int status = 0;
        while (m_pid > 0 && ::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
        // Once reaped, the number may be given to another process; -1 keeps a later end() from
        // killing that one.
        m_pid = -1;
        return status;
    }

    // Whether it has ended (status then says how); never blocks.
    bool ended(int& status)
    {
        // With WNOHANG, waitpid() returns 0 while the process still runs; only its own id means
        // that status has been filled in.
        if (m_pid <= 0 || ::waitpid(m_pid, &status, WNOHANG) != m_pid)
            return false;
        m_pid = -1;
        return true;
    }

    // Reaps after the kill, so no zombie stays behind. Does nothing when the process was never
    // started or has been reaped, so the destructor may follow an explicit call.
    void end()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            (void)wait();
        }
    }

private:
    pid_t m_pid = -1;
};

// For 1000 sectors and one bad range of 2 from sector 16, the lines after the heading are "sectors
// 1000", "bad 16 2" and "go".
std::string request(std::int64_t sectors, const std::vector<SectorRange>& unreadable)
{
    std::string text = std::string(disclayout::RequestHeading) + "\nsectors " + std::to_string(sectors) + "\n";
    for (const SectorRange& range : unreadable)
        text += "bad " + std::to_string(range.start) + " " + std::to_string(range.count) + "\n";
    return text + "go\n";
}

// send() may take only part of the text, so it goes on from what was sent. With MSG_NOSIGNAL, a
// helper that has already gone makes this return false; without it, SIGPIPE could end the whole
// program.
bool sendAll(int socket, const std::string& text)
{
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t put = ::send(socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        sent += static_cast<std::size_t>(put);
    }
    return true;
}

// What the helper's end says, when it did not end well.
std::string endOf(int status, const HelperLimits& limits)
{
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        if (signal == SIGXCPU)
            return "its reader used more than " + std::to_string(limits.cpuSeconds) + " s of processor time";
        if (signal == SIGSYS)
            return "its reader tried what it may not do, and was ended";
        // The name comes without its prefix ("SEGV" for SIGSEGV) and is null for a number it does
        // not know, which is then printed as it is.
        const char* name = sigabbrev_np(signal);
        return "its reader crashed (signal "
            + std::string(name != nullptr ? std::string("SIG") + name : std::to_string(signal)) + ")";
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return "its reader failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    return {};
}

LayoutReading unreadable(const std::string& why)
{
    LayoutReading reading;
    reading.why = MapUnreadable + why;
    reading.warnings.push_back(reading.why);
    return reading;
}

} // namespace

std::string layoutHelperPath()
{
    const std::string folder = ownFolder();
    std::vector<std::string> candidates;
    // Without a known folder the first two candidates would start at the root of the file system,
    // so they are left out.
    if (!folder.empty()) {
        candidates.push_back(folder + "/" + HelperName);
        candidates.push_back(folder + "/../libexec/orbitest/" + HelperName);
    }
    candidates.push_back(std::string(ORBITEST_LIBEXEC_DIR) + "/" + HelperName);
    for (const std::string& candidate : candidates) {
        if (isExecutable(candidate))
            return candidate;
    }
    return {};
}

WalledLayoutReader::WalledLayoutReader(int medium, std::int64_t sectors, std::string helper, HelperLimits limits)
    : m_medium(medium)
    , m_sectors(sectors)
    , m_helper(std::move(helper))
    , m_limits(limits)
{
}

WalledLayoutReader::~WalledLayoutReader()
{
    if (m_medium >= 0)
        ::close(m_medium);
}

LayoutReading WalledLayoutReader::readLayout(const LayoutQuery& query, SurfaceObserver& observer)
{
    if (m_helper.empty() || !isExecutable(m_helper))
        return unreadable(
            std::string("its reader ") + HelperName + " was not found (it is installed with the program)");
    if (m_medium < 0)
        return unreadable("the medium is not open");
    int sockets[2] = { -1, -1 };
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return unreadable(std::string("no socket for its reader: ") + std::strerror(errno));
    HelperProcess helper;
    // This program's copy of sockets[1] is closed right after the start, whether that worked or
    // not. While it stayed open, read() below would never report the end of the answer.
    const std::string failed = helper.start(m_helper, m_medium, sockets[1], m_limits);
    ::close(sockets[1]);
    const int socket = sockets[0];
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer { socket };
    if (!failed.empty())
        return unreadable(failed);

    LayoutAnswerParser parser(query.root, m_sectors);
    // A request that could not be sent skips the reading loop; how the helper ended then tells the
    // reason.
    const bool asked = sendAll(socket, request(m_sectors, query.unreadable));
    // One deadline for both loops below, on a clock that does not jump when the system time is
    // set.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_limits.wallSeconds);
    // A stop, or the time limit reached: how the reading ends then.
    const auto interrupted = [&]() -> std::optional<LayoutReading> {
        // Asked before the deadline, so a stop that comes together with it counts as a stop and
        // brings no warning.
        if (observer.stopRequested()) {
            LayoutReading stopped;
            stopped.stopped = true;
            return stopped;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return unreadable("its reader took longer than " + std::to_string(m_limits.wallSeconds) + " s");
        return std::nullopt;
    };
    bool open = asked;
    std::vector<char> chunk(64 * 1024);
    while (open) {
        if (std::optional<LayoutReading> ended = interrupted()) {
            helper.end();
            return *ended;
        }
        pollfd watched { socket, POLLIN, 0 };
        // Waits at most 100 ms, so that a silent helper cannot hold up the check for a stop or the
        // deadline, as a bare read() would.
        const int ready = ::poll(&watched, 1, 100);
        if (ready <= 0)
            continue;
        const ssize_t got = ::read(socket, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            open = false;
        } else if (!parser.feed({ chunk.data(), static_cast<std::size_t>(got) })) {
            helper.end();
            return unreadable(parser.error());
        }
    }
    // Its answer is whole once it has ended; one that closed the socket but goes on is waited for
    // as long as any reading, and can be stopped as well.
    int status = 0;
    while (!helper.ended(status)) {
        if (std::optional<LayoutReading> ended = interrupted()) {
            helper.end();
            return *ended;
        }
        ::usleep(20'000);
    }
    // Looked at before the parser's state: a crash also cuts the answer short, and the signal says
    // more than "broke off".
    const std::string ending = endOf(status, m_limits);
    if (!ending.empty())
        return unreadable(ending);
    if (!parser.ended())
        return unreadable("the answer of its reader broke off");
    return parser.finish();
}

} // namespace orbitest
