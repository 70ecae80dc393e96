#pragma once

// Checks that depend on permission bits, run where the bits hold. Root passes every read and
// search check, so a test run as root does the calls under test in a forked child that has
// dropped to the unprivileged user nobody; the child sends its results back through a pipe and
// the parent asserts on them. Everything the test wants to observe must be done in the child:
// the platform layer remembers what it has seen (CaseFoldResolver), and a cache filled as root
// would hide what nobody sees.

#include <cerrno>
#include <cstring>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orbitest::test {

struct NobodyRun {
    std::string skipReason; // not empty: the child could not drop to nobody, nothing was checked
    std::string failure; // not empty: the child died or broke the protocol
    std::vector<long> results; // what work returned, in order
};

// Runs work in a forked child, as nobody (uid and gid 65534, no supplementary groups) when the
// test runs as root and as the test's own user otherwise. The tree work touches must be
// reachable by nobody (search permission on every directory on the way). A test skips with
// skipReason when it is set and fails with failure when that is; work itself must not use the
// test framework's assertions, which would report in the child only.
inline NobodyRun runAsNobody(const std::function<std::vector<long>()>& work)
{
    NobodyRun run;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        run.failure = "pipe: ";
        run.failure += std::strerror(errno);
        return run;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        run.failure = "fork: ";
        run.failure += std::strerror(errno);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return run;
    }
    if (pid == 0) {
        ::close(pipeFds[0]);
        // The first long tells the parent whether the drop worked: 0, or the errno of the step
        // that failed. Only async-signal-safe calls and work itself run here; _exit skips the
        // test framework's exit handlers, which belong to the parent.
        long dropError = 0;
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            dropError = errno != 0 ? errno : EPERM;
        std::vector<long> message { dropError };
        if (dropError == 0) {
            const std::vector<long> results = work();
            message.insert(message.end(), results.begin(), results.end());
        }
        const auto* bytes = reinterpret_cast<const char*>(message.data());
        std::size_t left = message.size() * sizeof(long);
        while (left > 0) {
            const ssize_t written = ::write(pipeFds[1], bytes, left);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                ::_exit(2);
            bytes += written;
            left -= static_cast<std::size_t>(written);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string received;
    char buffer[256];
    for (;;) {
        const ssize_t count = ::read(pipeFds[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || received.empty() || received.size() % sizeof(long) != 0) {
        run.failure = WIFSIGNALED(status) ? "the child was killed by signal " : "the child exited with status ";
        run.failure += std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
        run.failure += " after sending ";
        run.failure += std::to_string(received.size());
        run.failure += " bytes";
        return run;
    }
    std::vector<long> message(received.size() / sizeof(long));
    std::memcpy(message.data(), received.data(), received.size());
    if (message.front() != 0) {
        run.skipReason = "cannot drop to the user nobody (uid 65534): ";
        run.skipReason += std::strerror(static_cast<int>(message.front()));
        return run;
    }
    run.results.assign(message.begin() + 1, message.end());
    return run;
}

} // namespace orbitest::test
