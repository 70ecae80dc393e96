/*
 * Confines the calling process before it handles the medium's data. enterSandbox gives up gaining
 * privileges, then sets resource limits, and loads the system call filter last, since the calls
 * that set limits are not on the filter's list. Limits set before a failing step stay in force, so
 * false does not mean that nothing changed.
 */
#include "HelperSandbox.h"

#include <cerrno>
#include <initializer_list>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORBITEST_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORBITEST_SANITIZER 1
#endif
#endif

namespace orbitest::disclayout {

namespace {

bool limit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit value { soft, hard };
    return ::setrlimit(resource, &value) == 0;
}

#ifndef ORBITEST_SANITIZER
bool loadFilter()
{
    // A system call without a rule below ends the whole process.
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (filter == nullptr)
        return false;
    const int allowed[] = {
        SCMP_SYS(read),
        SCMP_SYS(pread64),
        SCMP_SYS(readv),
        SCMP_SYS(write),
        SCMP_SYS(writev),
        SCMP_SYS(lseek),
        SCMP_SYS(fstat),
        SCMP_SYS(newfstatat),
        SCMP_SYS(fcntl),
        SCMP_SYS(close),
        SCMP_SYS(mmap),
        SCMP_SYS(munmap),
        SCMP_SYS(mremap),
        SCMP_SYS(mprotect),
        SCMP_SYS(madvise),
        SCMP_SYS(brk),
        SCMP_SYS(futex),
        SCMP_SYS(clock_gettime),
        SCMP_SYS(gettimeofday),
        SCMP_SYS(getrandom),
        SCMP_SYS(getpid),
        SCMP_SYS(gettid),
        SCMP_SYS(rt_sigprocmask),
        SCMP_SYS(rt_sigaction),
        SCMP_SYS(rt_sigreturn),
        SCMP_SYS(tgkill),
        SCMP_SYS(exit),
        SCMP_SYS(exit_group),
    };
    bool ok = true;
    for (const int call : allowed)
        ok = ok && seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0) == 0;
    // Opening by name fails with EACCES instead of killing, so a library that tries it gets an
    // ordinary error and can go on.
    for (const int call : { SCMP_SYS(open), SCMP_SYS(openat), SCMP_SYS(openat2), SCMP_SYS(creat) })
        ok = ok && seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), call, 0) == 0;
    ok = ok && seccomp_load(filter) == 0;
    // Reached on failure as well; it frees only the library's context, and a loaded filter stays
    // in force in the kernel.
    seccomp_release(filter);
    return ok;
}
#endif

} // namespace

bool enterSandbox(const SandboxLimits& limits)
{
    // Without this the kernel takes a filter only from a privileged process.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    const auto cpu = static_cast<rlim_t>(limits.cpuSeconds);
    // At the soft limit the kernel sends SIGXCPU, and one second later, at the hard limit,
    // SIGKILL.
    bool ok = limit(RLIMIT_CORE, 0, 0) && limit(RLIMIT_FSIZE, 0, 0) && limit(RLIMIT_CPU, cpu, cpu + 1);
#ifdef ORBITEST_SANITIZER
    // Sanitizer builds stop here, without the address space limit and the filter.
    return ok;
#else
    const auto space = static_cast<rlim_t>(limits.addressSpaceBytes);
    ok = ok && limit(RLIMIT_AS, space, space);
    return ok && loadFilter();
#endif
}

} // namespace orbitest::disclayout
