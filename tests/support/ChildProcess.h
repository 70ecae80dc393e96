#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orbitest::test {

// How a child process ended, with everything it wrote.
struct ProcessResult {
    int exitCode = -1; // the exit status, or -1 when it was ended by a signal
    int signal = 0; // the signal that ended it, or 0
    bool timedOut = false; // it outran its time and was killed
    std::string out;
    std::string err;
    // "exit 2", "signal 9", "timed out": for failure messages.
    [[nodiscard]] std::string describe() const;
    // The exit status as a shell gives it: the exit code, or 128 + the signal; -1 when it timed out.
    [[nodiscard]] int status() const { return timedOut ? -1 : signal != 0 ? 128 + signal : exitCode; }
};

// What a child starts with besides its arguments.
struct ChildSetup {
    // "NAME=value" entries that replace or join this process's environment.
    std::vector<std::string> environment;
    // The child's descriptors the test gives it: each maps to one of this process's descriptors,
    // which the child gets a copy of. A standard output or error given here is not collected.
    std::map<int, int> descriptors;
    // The child's descriptors left closed (a standard output that is not there at all).
    std::vector<int> closed;
};

// A child process whose standard output and error are collected through pipes. The
// destructor kills and reaps a child still running, so no test leaves one behind. Every program
// a test runs, orbitest-cli included, runs through this.
class ChildProcess {
public:
    // Starts argv[0] with the arguments argv[1...]; a program name without a slash is looked
    // up in PATH. stdin is /dev/null unless setup gives it. Every descriptor of this process
    // that setup does not give is closed in the child (so a pipe's end kept here never holds the
    // pipe open there). Throws std::runtime_error when it cannot be started.
    ChildProcess(const std::vector<std::string>& argv, const ChildSetup& setup);
    explicit ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {})
        : ChildProcess(argv, ChildSetup { .environment = environment, .descriptors = {}, .closed = {} })
    {
    }
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    [[nodiscard]] pid_t pid() const { return m_pid; }
    // Sends a signal; harmless once the child has been reaped.
    void signal(int number);
    // Collects output until the child ends or timeout has passed; then kills it (SIGKILL) and
    // reports timedOut. Returns the result; later calls return the same.
    ProcessResult wait(std::chrono::milliseconds timeout);
    // True while the child has not ended (it is not reaped by this).
    [[nodiscard]] bool running();

private:
    bool drain(int timeoutMs);

    pid_t m_pid = -1;
    int m_outFd = -1;
    int m_errFd = -1;
    bool m_reaped = false;
    int m_status = 0;
    ProcessResult m_result;
};

// Runs a program to its end (see ChildProcess), killing it after timeout.
ProcessResult runProcess(const std::vector<std::string>& argv,
    std::chrono::milliseconds timeout = std::chrono::seconds(60), const std::vector<std::string>& environment = {});

// argv run as the user nobody (uid and gid 65534, no supplementary groups, through setpriv)
// when this process runs as root, so that permissions hold for the child; argv as it is
// otherwise.
std::vector<std::string> asNobody(std::vector<std::string> argv);

// Waits until a thread of process pid is blocked in a read of a file whose path isTarget
// accepts, as /proc shows it: the moment to send a signal that must arrive during a read.
// False when that does not happen within timeout or the process ends.
bool waitUntilReading(
    pid_t pid, const std::function<bool(const std::string&)>& isTarget, std::chrono::milliseconds timeout);
// The same for a read of the file path.
bool waitUntilReading(pid_t pid, const std::string& path, std::chrono::milliseconds timeout);

// Waits until process pid holds a file open whose path isTarget accepts, as /proc shows it:
// a marker that the process has got as far as that file, also where reading it never blocks.
// False when that does not happen within timeout or the process ends.
bool waitUntilOpen(
    pid_t pid, const std::function<bool(const std::string&)>& isTarget, std::chrono::milliseconds timeout);

// Waits until a thread of process pid waits in poll(2) (or ppoll), as /proc shows it: the way a
// program waits for a FIFO's reader or writer and for a pipe's bytes. False when that does not
// happen within timeout or the process ends.
bool waitUntilPolling(pid_t pid, std::chrono::milliseconds timeout = std::chrono::minutes(1));

// Waits until signal is no longer pending for process pid: it has been delivered. Two signals of
// one kind sent before the first is delivered arrive as one. False after timeout.
bool waitUntilDelivered(pid_t pid, int signal, std::chrono::milliseconds timeout);

} // namespace orbitest::test
