/*
 * Runs programs as child processes and watches processes through /proc. The constructor spawns the
 * child with two pipes as its output streams; wait() empties them in short slices through drain()
 * while running() reports the child alive, then reaps it and completes the stored ProcessResult.
 * Once m_reaped is set the pid may belong to another process, so signal() and the destructor no
 * longer use it. The waitUntil functions need no ChildProcess: they take a pid and look again
 * every 2 ms until the condition holds or the deadline passes.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string_view>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace orbitest::test {

std::string ProcessResult::describe() const
{
    // Tested first, because a child killed for outrunning its time usually carries signal 9 in its
    // result as well.
    if (timedOut)
        return "timed out";
    if (signal != 0)
        return "signal " + std::to_string(signal);
    return "exit " + std::to_string(exitCode);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment)
{
    if (argv.empty())
        throw std::runtime_error("ChildProcess: no program");
    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // dup2 leaves descriptors 1 and 2 without close-on-exec, while the pipes' own ends close at
    // exec, so the program keeps just these copies.
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);

    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envStrings = environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        // The name keeps its '=', so a given "PATH=/x" replaces "PATH=/bin" but leaves "PATHS=1"
        // alone.
        const auto name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const std::string& given : environment)
            replaced = replaced || given.compare(0, name.size(), name) == 0;
        if (!replaced)
            envStrings.emplace_back(text);
    }
    // The pointers are taken only when envStrings is complete: growing it could move the strings
    // and leave earlier pointers dangling.
    std::vector<char*> env;
    for (std::string& entry : envStrings)
        env.push_back(entry.data());
    env.push_back(nullptr);
    // The error number comes back as the return value, not through errno.
    const int error = posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write ends, or the pipes would never report end of file.
    close(outPipe[1]);
    close(errPipe[1]);
    m_outFd = outPipe[0];
    m_errFd = errPipe[0];
    // The destructor does not run when a constructor throws, so the read ends are closed here.
    if (error != 0) {
        close(m_outFd);
        close(m_errFd);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
    }
}

ChildProcess::~ChildProcess()
{
    // SIGKILL cannot be caught or ignored, so the waitpid after it comes to an end and leaves no
    // zombie.
    if (!m_reaped) {
        ::kill(m_pid, SIGKILL);
        waitpid(m_pid, &m_status, 0);
    }
    if (m_outFd >= 0)
        close(m_outFd);
    if (m_errFd >= 0)
        close(m_errFd);
}

void ChildProcess::signal(int number)
{
    if (!m_reaped)
        ::kill(m_pid, number);
}

bool ChildProcess::running()
{
    if (m_reaped)
        return false;
    // Starts zeroed: with WNOHANG, a child that has not ended leaves si_pid at 0, which the last
    // line tests. A failing waitid counts as not running.
    siginfo_t info {};
    // WNOWAIT leaves the child to wait(), which collects its status.
    if (waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return false;
    return info.si_pid == 0;
}

// Reads what the pipes hold, waiting at most timeoutMs for it. True when it read bytes.
bool ChildProcess::drain(int timeoutMs)
{
    // poll ignores negative descriptors, so a pipe that was closed earlier takes no part and its
    // revents stay 0.
    pollfd fds[2] = { { m_outFd, POLLIN, 0 }, { m_errFd, POLLIN, 0 } };
    if (poll(fds, 2, timeoutMs) <= 0)
        return false;
    std::string* targets[2] = { &m_result.out, &m_result.err };
    bool gotBytes = false;
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char buffer[4096];
        // One read for each ready pipe, which does not block after poll has reported it; whatever
        // exceeds 4096 bytes waits for the next call.
        const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
        if (got > 0) {
            targets[i]->append(buffer, static_cast<std::size_t>(got));
            gotBytes = true;
        } else if (got == 0 || errno != EINTR) {
            // End of file or a real error retires the pipe by setting its descriptor to -1; an
            // interrupted read keeps it for the next call.
            close(fds[i].fd);
            (i == 0 ? m_outFd : m_errFd) = -1;
        }
    }
    return gotBytes;
}

ProcessResult ChildProcess::wait(std::chrono::milliseconds timeout)
{
    if (m_reaped)
        return m_result;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Collect output while the child runs: a child that fills a pipe no one reads never ends.
    while (running()) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            m_result.timedOut = true;
            ::kill(m_pid, SIGKILL);
            break;
        }
        // With both pipes closed, poll has nothing to report, hence the plain sleep. Otherwise a
        // slice lasts at most 20 ms, so the child's end is noticed soon even if a descendant keeps
        // the pipes open; with 7 ms left, the slice is 7 ms.
        if (m_outFd < 0 && m_errFd < 0)
            usleep(5000);
        else
            drain(static_cast<int>(std::min<long long>(left.count(), 20)));
    }
    waitpid(m_pid, &m_status, 0);
    m_reaped = true;
    if (WIFEXITED(m_status))
        m_result.exitCode = WEXITSTATUS(m_status);
    else if (WIFSIGNALED(m_status))
        m_result.signal = WTERMSIG(m_status);
    // What it wrote just before its end still sits in the pipes.
    while (drain(0)) { }
    return m_result;
}

ProcessResult runProcess(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
    const std::vector<std::string>& environment)
{
    ChildProcess child(argv, environment);
    return child.wait(timeout);
}

std::vector<std::string> asNobody(std::vector<std::string> argv)
{
    if (::geteuid() != 0)
        return argv;
    // The "--" ends setpriv's own options, so that options in argv reach the program.
    std::vector<std::string> wrapped { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--" };
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
}

bool waitUntilReading(
    pid_t pid, const std::function<bool(const std::string&)>& isTarget, std::chrono::milliseconds timeout)
{
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        std::filesystem::directory_iterator tasks(proc / "task", error);
        if (error)
            return false; // the process is gone
        for (const auto& task : tasks) {
            // "running", or the number of the system call it waits in and its arguments.
            std::ifstream syscallFile(task.path() / "syscall");
            std::string number;
            std::string fdHex;
            if (!(syscallFile >> number) || number == "running" || !(syscallFile >> fdHex))
                continue;
            // Both calls take the descriptor as their first argument, shown in hexadecimal: "0x3"
            // leads to the link fd/3, whose target is the path handed to isTarget.
            if (std::stol(number) != SYS_read && std::stol(number) != SYS_pread64)
                continue;
            char target[4096] = {};
            const std::string fdLink = (proc / "fd" / std::to_string(std::stol(fdHex, nullptr, 16))).string();
            // readlink writes no terminating zero, so the returned length marks the end of the
            // path.
            const ssize_t length = readlink(fdLink.c_str(), target, sizeof target - 1);
            if (length > 0 && isTarget(std::string(target, static_cast<std::size_t>(length))))
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool waitUntilReading(pid_t pid, const std::string& path, std::chrono::milliseconds timeout)
{
    // The comparison is exact, so path must be spelled as the kernel shows it: absolute, with
    // symbolic links resolved.
    return waitUntilReading(
        pid, [&](const std::string& read) { return read == path; }, timeout);
}

bool waitUntilOpen(
    pid_t pid, const std::function<bool(const std::string&)>& isTarget, std::chrono::milliseconds timeout)
{
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        std::filesystem::directory_iterator entries(fds, error);
        if (error)
            return false; // the process is gone
        for (const auto& entry : entries) {
            // A descriptor closed since the listing sets error here and is passed over.
            const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
            if (!error && isTarget(target.string()))
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool waitUntilDelivered(pid_t pid, int signal, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        bool pending = false;
        while (std::getline(status, line)) {
            // ShdPnd holds the signals pending for the whole process, SigPnd those for its main
            // thread. In both hexadecimal masks signal n is bit n - 1: for signal 2, a mask of 2
            // shifted right by 1 gives 1, so it is still pending.
            if (line.rfind("ShdPnd:", 0) == 0 || line.rfind("SigPnd:", 0) == 0)
                pending = pending || ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1) != 0;
        }
        if (!pending)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

} // namespace orbitest::test
