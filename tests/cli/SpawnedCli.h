#pragma once

// orbitest-cli started with descriptors the test sets up (a log opened for appending as standard
// output, a pipe as standard input, a terminal, a descriptor 3), for the tests of what the program
// does with the files and descriptors it is given.

#include "CliTestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace orbitest::test {

// A started orbitest-cli, killed and reaped by the destructor when the test did not wait for it.
class SpawnedCli {
public:
    // Starts ORBITEST_CLI_PATH with args and config as its XDG_CONFIG_HOME; descriptors maps each
    // of the child's descriptors to one of this process's, which the child gets a copy of. Every
    // other descriptor of this process is closed in the child (so a pipe's end kept here never
    // holds the pipe open there); a standard descriptor not mapped is /dev/null.
    SpawnedCli(const Args& args, const fs::path& config, const std::map<int, int>& descriptors)
    {
        std::vector<std::string> argv { ORBITEST_CLI_PATH };
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> environment { "XDG_CONFIG_HOME=" + config.string() };
        for (char** entry = environ; *entry != nullptr; ++entry)
            if (!std::string_view(*entry).starts_with("XDG_CONFIG_HOME="))
                environment.emplace_back(*entry);
        std::vector<char*> argp;
        for (std::string& a : argv)
            argp.push_back(a.data());
        argp.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::map<int, int> all = descriptors;
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        for (int fd = 0; fd <= 2; ++fd)
            all.emplace(fd, null);
        std::vector<std::pair<int, int>> wanted(all.begin(), all.end());
        m_pid = ::fork();
        if (m_pid == 0) {
            // Out of the way first, so that no target number overwrites a source still needed.
            int high = 500;
            for (auto& [target, source] : wanted)
                source = ::fcntl(source, F_DUPFD, high++);
            for (const auto& [target, source] : wanted)
                ::dup2(source, target);
            for (int fd = 3; fd < 1024; ++fd)
                if (all.count(fd) == 0)
                    ::close(fd);
            ::execve(argp[0], argp.data(), envp.data());
            ::_exit(127);
        }
        ::close(null);
    }
    ~SpawnedCli()
    {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    SpawnedCli(const SpawnedCli&) = delete;
    SpawnedCli& operator=(const SpawnedCli&) = delete;

    [[nodiscard]] pid_t pid() const { return m_pid; }

    // The exit status, or 128 + the signal that ended it; -1 when it ran for two minutes (it is
    // killed then).
    int wait()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!m_reaped) {
            int raw = 0;
            const pid_t done = ::waitpid(m_pid, &raw, WNOHANG);
            if (done == m_pid) {
                m_reaped = true;
                m_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
                m_reaped = true;
                m_status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return m_status;
    }

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_status = -1;
};

// Waits until a thread of process pid waits in poll(2) (or ppoll), as /proc shows it: orbitest-cli
// waits that way, and only that way, for a FIFO's reader or writer and for a pipe's bytes. False
// when that does not happen within a minute or the process ends.
inline bool waitUntilPolling(pid_t pid)
{
    const fs::path proc = "/proc/" + std::to_string(pid);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        // "PID (orbitest-cli) STATE ...": Z once it has ended.
        std::ifstream stat(proc / "stat");
        std::string number;
        std::string name;
        std::string state;
        if (!(stat >> number >> name >> state) || state == "Z")
            return false; // gone, or ended and not yet reaped
        std::error_code error;
        for (const auto& task : fs::directory_iterator(proc / "task", error)) {
            std::ifstream syscallFile(task.path() / "syscall");
            std::string call;
            if (!(syscallFile >> call) || call == "running")
                continue;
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

// A file's content, empty when it cannot be read.
inline std::string contentOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

} // namespace orbitest::test
