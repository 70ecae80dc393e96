/*
 * Starts programs for tests with chosen descriptors and environment, collects their output and
 * exit status, and watches other processes through /proc. The constructor prepares everything
 * before the fork and returns only once the program has been started, or throws. wait() then reads
 * the pipes until the child ends or time runs out, and reaps it; the destructor kills and reaps a
 * child nobody waited for. m_reaped separates the two phases, because a reaped process id may
 * already belong to another process. The waitUntil functions poll at short intervals and return
 * false when their timeout passes.
 */
#include "ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace orbitest::test {

// The timeout is tested first because wait() ends an overdue child with SIGKILL, which also sets
// signal; otherwise a timeout would read "signal 9".
std::string ProcessResult::describe() const
{
    if (timedOut)
        return "timed out";
    if (signal != 0)
        return "signal " + std::to_string(signal);
    return "exit " + std::to_string(exitCode);
}

namespace {

// The program a name without a slash stands for, found in PATH as a shell finds it; the name as
// it is otherwise (and when it is found nowhere, so that the start fails on it).
std::string programPath(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    const char* path = std::getenv("PATH");
    // The fallback applies only when PATH is unset.
    std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        // An empty entry means the current directory: "a::b" is searched as "a", "." and "b".
        // Without a further colon, find gives npos and substr takes the rest.
        const std::string dir(dirs.substr(0, colon));
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    }
    return name;
}

// An end of -1 was never opened and is skipped, so this can be called on a pair whose pipe was not
// created.
void closePair(int ends[2])
{
    for (int i = 0; i < 2; ++i)
        if (ends[i] >= 0)
            close(ends[i]);
}

} // namespace

// Throws std::runtime_error when argv is empty, a pipe cannot be made or the program does not
// start. The destructor does not run for an object whose constructor threw, so each failure path
// closes the descriptors itself.
ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildSetup& setup)
{
    if (argv.empty())
        throw std::runtime_error("ChildProcess: no program");
    // True when the caller decides about this descriptor, by mapping it or by asking for it to be
    // closed. For 1 and 2 no pipe is made then, and that output is not collected.
    const auto given = [&](int fd) {
        return setup.descriptors.count(fd) != 0
            || std::find(setup.closed.begin(), setup.closed.end(), fd) != setup.closed.end();
    };
    int outPipe[2] = { -1, -1 };
    int errPipe[2] = { -1, -1 };
    // Close-on-exec keeps the pipe's own descriptors out of started programs. A write end leaked
    // into another child would keep the reader from seeing the end of the output.
    if (!given(1) && pipe2(outPipe, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    if (!given(2) && pipe2(errPipe, O_CLOEXEC) != 0) {
        closePair(outPipe);
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);

    // Everything the child needs is made here: after fork it only moves descriptors and execs.
    std::map<int, int> wanted = setup.descriptors;
    if (outPipe[1] >= 0)
        wanted.emplace(1, outPipe[1]);
    if (errPipe[1] >= 0)
        wanted.emplace(2, errPipe[1]);
    if (!given(0))
        wanted.emplace(0, null);
    // A copy of the map whose sources the child can overwrite without allocating; wanted itself
    // stays unchanged and later tells which targets to keep.
    std::vector<std::pair<int, int>> moves(wanted.begin(), wanted.end());
    const std::string program = programPath(argv[0]);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envStrings = setup.environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        // The name includes its '=', so a given "PATH=..." replaces the inherited PATH but not a
        // variable whose name merely starts with it.
        const auto name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const std::string& entryGiven : setup.environment)
            replaced = replaced || entryGiven.compare(0, name.size(), name) == 0;
        if (!replaced)
            envStrings.emplace_back(text);
    }
    // Pointers are taken only now that envStrings has stopped growing; a later reallocation would
    // leave them dangling.
    std::vector<char*> env;
    for (std::string& entry : envStrings)
        env.push_back(entry.data());
    env.push_back(nullptr);
    int report[2] = { -1, -1 }; // carries the exec's errno back when it fails
    if (pipe2(report, O_CLOEXEC) != 0) {
        closePair(outPipe);
        closePair(errPipe);
        close(null);
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }

    m_pid = fork();
    if (m_pid == 0) {
        // Out of the way first, so that no target number overwrites a source still needed.
        int high = 500;
        // Suppose target 1 comes from 4 and target 2 from 1. Copying 4 onto 1 directly would
        // destroy the source for 2. With the sources first duplicated to 500 and 501 or above, the
        // order of the dup2 calls no longer matters.
        for (auto& [target, source] : moves)
            source = fcntl(source, F_DUPFD, high++);
        // The report end moves up too, so that no target overwrites it. It needs the close-on-exec
        // variant: a plain duplicate would stay open in the program, and the parent's read would
        // block until that ended.
        const int reportFd = fcntl(report[1], F_DUPFD_CLOEXEC, high++);
        // dup2 clears close-on-exec on the copy, which is what lets the targets survive execve.
        for (const auto& [target, source] : moves)
            dup2(source, target);
        // Closes the high duplicates, inherited descriptors and the numbers in setup.closed, none
        // of which are keys of wanted.
        for (int fd = 0; fd < 1024; ++fd)
            if (fd != reportFd && !wanted.contains(fd))
                close(fd);
        execve(program.c_str(), args.data(), env.data());
        // Reached only when execve failed, since it does not return on success.
        const int error = errno;
        [[maybe_unused]] const ssize_t written = write(reportFd, &error, sizeof error);
        // _exit leaves out the exit handlers and buffered streams copied from the parent, which
        // would otherwise run or be written twice.
        _exit(127);
    }
    // Saved at once because the close calls below may change errno.
    const int forkError = errno;
    // The parent has to give up its own write end, or the read below would never see the pipe
    // close after a successful exec.
    close(report[1]);
    close(null);
    // For the same reason the write ends of the output pipes go: drain() could not reach end of
    // file while the parent held them.
    if (outPipe[1] >= 0)
        close(outPipe[1]);
    if (errPipe[1] >= 0)
        close(errPipe[1]);
    m_outFd = outPipe[0];
    m_errFd = errPipe[0];
    // The read blocks until the child has either sent a whole errno or closed the pipe through
    // exec, so a missing program is reported here and not as an exit code.
    int error = 0;
    if (m_pid < 0)
        error = forkError;
    else if (read(report[0], &error, sizeof error) != static_cast<ssize_t>(sizeof error))
        error = 0; // the exec closed the pipe: the program runs
    close(report[0]);
    if (error != 0) {
        // The child has failed to exec and is exiting, so this wait is short and leaves no zombie.
        // After a failed fork there is no child to collect.
        if (m_pid > 0)
            waitpid(m_pid, &m_status, 0);
        m_reaped = true;
        if (m_outFd >= 0)
            close(m_outFd);
        if (m_errFd >= 0)
            close(m_errFd);
        m_outFd = m_errFd = -1;
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
    }
}

// SIGKILL cannot be caught or ignored, so the wait after it does not depend on the program's
// cooperation.
ChildProcess::~ChildProcess()
{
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
    // After reaping, the number may have been given to an unrelated process, so nothing is sent.
    if (!m_reaped)
        ::kill(m_pid, number);
}

bool ChildProcess::running()
{
    if (m_reaped)
        return false;
    // Zeroed on purpose: with WNOHANG and a child still running, waitid succeeds and si_pid stays
    // 0, which the return below tests.
    siginfo_t info {};
    // WNOWAIT leaves the child to wait(), which collects its status.
    if (waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return false;
    return info.si_pid == 0;
}

// Reads what the pipes hold, waiting at most timeoutMs for it. True when it read bytes.
bool ChildProcess::drain(int timeoutMs)
{
    // poll ignores negative descriptors, so a pipe that is closed or was never made needs no
    // special case.
    pollfd fds[2] = { { m_outFd, POLLIN, 0 }, { m_errFd, POLLIN, 0 } };
    if (poll(fds, 2, timeoutMs) <= 0)
        return false;
    std::string* targets[2] = { &m_result.out, &m_result.err };
    bool gotBytes = false;
    for (int i = 0; i < 2; ++i) {
        // POLLHUP counts as well, because a pipe whose writers are gone may report nothing else,
        // and only a read finds its end.
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char buffer[4096];
        const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
        if (got > 0) {
            targets[i]->append(buffer, static_cast<std::size_t>(got));
            gotBytes = true;
        } else if (got == 0 || errno != EINTR) {
            // End of file or a real error retires the pipe; the member becomes -1 so that it is
            // not polled or closed again. An interrupted read keeps it open for the next call.
            close(fds[i].fd);
            (i == 0 ? m_outFd : m_errFd) = -1;
        }
    }
    return gotBytes;
}

ProcessResult ChildProcess::wait(std::chrono::milliseconds timeout)
{
    // A repeated call returns the first result, whatever its timeout.
    if (m_reaped)
        return m_result;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Collect output while the child runs: a child that fills a pipe no one reads never ends.
    while (running()) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            // Output collected so far is kept; the status read below will show the kill as signal
            // 9 as well.
            m_result.timedOut = true;
            ::kill(m_pid, SIGKILL);
            break;
        }
        // With both pipes closed there is nothing to read, so the loop just sleeps 5 ms between
        // checks. Otherwise a round waits at most 20 ms, or less near the deadline, so the child's
        // end is noticed even when a descendant holds the pipes open and silent.
        if (m_outFd < 0 && m_errFd < 0)
            usleep(5000);
        else
            drain(static_cast<int>(std::min<long long>(left.count(), 20)));
    }
    // running() left the status uncollected, so it is still there to read; after a kill this
    // blocks until the child is dead.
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

// A program that cannot be started throws from the constructor; the result describes only programs
// that ran.
ProcessResult runProcess(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
    const std::vector<std::string>& environment)
{
    ChildProcess child(argv, environment);
    return child.wait(timeout);
}

// As root, puts setpriv in front to switch to uid and gid 65534; any other user gets argv back
// unchanged. The "--" ends setpriv's own options. setpriv then execs the program, so the process
// id, and signals sent to it, are the program's.
std::vector<std::string> asNobody(std::vector<std::string> argv)
{
    if (::geteuid() != 0)
        return argv;
    std::vector<std::string> wrapped { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--" };
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
}

// Returns true once some thread of the process is blocked in a read whose descriptor leads to a
// matching target. Threads are checked one by one, since each has its own syscall file. Only a
// read that waits long enough to be sampled is seen.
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
            // Both calls take the descriptor as their first argument, which is why one parse of
            // fdHex serves them.
            if (std::stol(number) != SYS_read && std::stol(number) != SYS_pread64)
                continue;
            char target[4096] = {};
            // The argument is printed in hexadecimal: "0x1f" becomes 31 and leads to the link
            // fd/31.
            const std::string fdLink = (proc / "fd" / std::to_string(std::stol(fdHex, nullptr, 16))).string();
            // readlink adds no terminator, so the returned length bounds the string.
            const ssize_t length = readlink(fdLink.c_str(), target, sizeof target - 1);
            if (length > 0 && isTarget(std::string(target, static_cast<std::size_t>(length))))
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Compares with the link's text as the kernel gives it, so path must be absolute and free of
// symbolic links.
bool waitUntilReading(pid_t pid, const std::string& path, std::chrono::milliseconds timeout)
{
    return waitUntilReading(
        pid, [&](const std::string& read) { return read == path; }, timeout);
}

// Unlike waitUntilReading, an open descriptor is enough, whatever the process is doing with it.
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
            const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
            // A descriptor may be closed between the listing and the lookup; the error then skips
            // that entry alone.
            if (!error && isTarget(target.string()))
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool waitUntilPolling(pid_t pid, std::chrono::milliseconds timeout)
{
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // "PID (name) STATE ...": Z once it has ended.
        std::ifstream stat(proc / "stat");
        std::string number;
        std::string name;
        std::string state;
        // An ended child keeps its /proc entry until it is reaped, so its state has to be checked,
        // or the loop would run to the timeout.
        if (!(stat >> number >> name >> state) || state == "Z")
            return false; // gone, or ended and not yet reaped
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator(proc / "task", error)) {
            std::ifstream syscallFile(task.path() / "syscall");
            std::string call;
            if (!(syscallFile >> call) || call == "running")
                continue;
            // Either call counts as polling, since some architectures have no poll system call and
            // the library uses ppoll there.
            const long callNumber = std::stol(call);
#ifdef SYS_poll
            if (callNumber == SYS_poll)
                return true;
#endif
            if (callNumber == SYS_ppoll)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Waits until the signal is pending neither for the process nor for its main thread. That means it
// was taken, not that a handler has finished. A signal the process blocks stays pending until the
// timeout. If the status file cannot be read, nothing counts as pending and the result is true.
bool waitUntilDelivered(pid_t pid, int signal, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        bool pending = false;
        while (std::getline(status, line)) {
            // Both labels are 7 characters long, and the hexadecimal mask follows. Signal n is bit
            // n - 1: for SIGTERM, 15, the mask 4000 shifted right by 14 leaves 1.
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
