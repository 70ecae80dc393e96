#pragma once

namespace orbitest::disclayout {

struct SandboxLimits {
    long long cpuSeconds = 300; // processor time, then SIGXCPU (and SIGKILL a second later)
    long long addressSpaceBytes = 4LL * 1024 * 1024 * 1024; // RLIMIT_AS: memory the reading may map
};

// Closes the wall around this process: no new privileges, no core file, no file written, the
// limits set, and a seccomp filter that allows reading (descriptor 0 and the socket), writing the
// answer, managing memory, the clock and ending; opening or creating anything fails with EACCES,
// every other system call ends the process (SIGSYS). In a build with the address or thread
// sanitizer the limit on address space and the filter are left out: the sanitizers map terabytes
// of shadow memory, start threads and read files of their own when they report. False when the filter could not be
// loaded.
[[nodiscard]] bool enterSandbox(const SandboxLimits& limits);

} // namespace orbitest::disclayout
