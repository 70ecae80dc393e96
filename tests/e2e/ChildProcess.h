#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orbitest::e2e {

// How a child process ended, with everything it wrote.
struct ProcessResult {
    int exitCode = -1; // the exit status, or -1 when it was ended by a signal
    int signal = 0; // the signal that ended it, or 0
    bool timedOut = false; // it outran its time and was killed
    std::string out;
    std::string err;
    // "exit 2", "signal 9", "timed out": for failure messages.
    [[nodiscard]] std::string describe() const;
};

// A child process whose standard output and error are collected through pipes. The
// destructor kills and reaps a child still running, so no test leaves one behind.
class ChildProcess {
public:
    // Starts argv[0] with the arguments argv[1...]; a program name without a slash is looked
    // up in PATH. stdin is /dev/null. environment holds "NAME=value" entries that replace or
    // join this process's environment. Throws std::runtime_error when it cannot be started.
    explicit ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});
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

} // namespace orbitest::e2e
