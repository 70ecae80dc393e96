// faultfs: serves a directory read-only through FUSE and injects the faults of a plan, so
// that Orbitest can be run against real kernel errors: listings that fail, names that
// vanish, opens and reads that fail, slow reads, sizes that lie. See README.md.
//
// Exit status: 0 after a normal unmount (or SIGINT/SIGTERM/SIGHUP), 1 when serving failed,
// 2 for a usage error, a source that is not a directory or a bad plan (nothing mounted),
// 3 when the mount itself failed (no /dev/fuse, no permission).
#define FUSE_USE_VERSION 31
#include "FaultFs.h"

#include <fuse.h>
#include <fuse_lowlevel.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace {

constexpr int exitServeFailed = 1;
constexpr int exitUsage = 2;
constexpr int exitMountFailed = 3;

struct Options {
    char* source = nullptr;
    char* plan = nullptr;
};

#define FAULTFS_OPTION(templ, field)                                                                                   \
    fuse_opt                                                                                                           \
    {                                                                                                                  \
        templ, offsetof(Options, field), 0                                                                             \
    }
const fuse_opt optionTable[] = {
    FAULTFS_OPTION("--source=%s", source),
    FAULTFS_OPTION("--source %s", source),
    FAULTFS_OPTION("source=%s", source),
    FAULTFS_OPTION("--plan=%s", plan),
    FAULTFS_OPTION("--plan %s", plan),
    FAULTFS_OPTION("plan=%s", plan),
    FUSE_OPT_END,
};
#undef FAULTFS_OPTION

void printUsage(const char* program)
{
    std::printf("usage: %s [-f] [-s] [-d] --source DIR --plan PLAN MOUNTPOINT [-o OPTION,...]\n"
                "       (or -o source=DIR,plan=PLAN)\n"
                "\n"
                "Serves DIR read-only at MOUNTPOINT and applies the fault rules of PLAN, one a line\n"
                "(paths inside the mount, \"#\" starts a comment):\n"
                "  list-fail PATH [after=N]   opendir fails with EIO, or readdir after N entries\n"
                "  vanish    PATH             listed as a directory, every lookup fails with ENOENT\n"
                "  open-fail PATH errno=E     open fails with E (EIO, EACCES, EPERM, ENOENT, ENXIO, ENOMEDIUM)\n"
                "  read-fail PATH offset=N    reads at or after byte N fail with EIO (errno=E: with E)\n"
                "  delay     PATH ms=N        every read waits N milliseconds\n"
                "  size      PATH reported=N  stat reports N bytes; reads deliver the real bytes\n"
                "Unmount with: fusermount3 -u MOUNTPOINT\n"
                "\n",
        program);
}

// Owns what main acquires, so that every early return releases it.
struct Resources {
    fuse_args args = FUSE_ARGS_INIT(0, nullptr);
    fuse_cmdline_opts cmdline {};
    Options options;
    int sourceFd = -1;

    ~Resources()
    {
        if (sourceFd >= 0)
            close(sourceFd);
        std::free(cmdline.mountpoint);
        std::free(options.source);
        std::free(options.plan);
        fuse_opt_free_args(&args);
    }
};

int usageError(const std::string& message)
{
    std::cerr << "faultfs: " << message << "\n(faultfs --help shows the usage)\n";
    return exitUsage;
}

bool readFile(const char* path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return !in.bad();
}

} // namespace

int main(int argc, char* argv[])
{
    Resources r;
    r.args = FUSE_ARGS_INIT(argc, argv);
    if (fuse_opt_parse(&r.args, &r.options, optionTable, nullptr) != 0)
        return usageError("cannot read the options");
    if (fuse_parse_cmdline(&r.args, &r.cmdline) != 0)
        return exitUsage;
    if (r.cmdline.show_help) {
        printUsage(argv[0]);
        fuse_cmdline_help();
        fuse_lib_help(&r.args);
        return 0;
    }
    if (r.cmdline.show_version) {
        std::printf("faultfs, FUSE library %s\n", fuse_pkgversion());
        return 0;
    }
    if (!r.options.source)
        return usageError("no source directory given (--source DIR)");
    if (!r.options.plan)
        return usageError("no plan given (--plan PLAN)");
    if (!r.cmdline.mountpoint)
        return usageError("no mount point given");

    r.sourceFd = open(r.options.source, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (r.sourceFd < 0)
        return usageError(std::string("source ") + r.options.source + ": " + std::strerror(errno));

    std::string planText;
    if (!readFile(r.options.plan, planText))
        return usageError(std::string("cannot read the plan ") + r.options.plan + ": " + std::strerror(errno));
    std::optional<orbitest::FaultFs> fs;
    try {
        const int sourceFd = r.sourceFd;
        fs.emplace(sourceFd, orbitest::FaultPlan::parse(planText, r.options.plan, [sourceFd](const std::string& path) {
            return orbitest::FaultFs::kindOf(sourceFd, path);
        }));
    } catch (const orbitest::PlanError& error) {
        std::cerr << "faultfs: " << error.what() << "\n";
        return exitUsage;
    }

    // A disc is read-only; the kernel refuses every change before it reaches us.
    fuse_opt_add_arg(&r.args, "-oro");
    fuse_opt_add_arg(&r.args, "-osubtype=faultfs");
    fuse_opt_add_arg(&r.args, "-ofsname=faultfs");

    fuse* f = fuse_new(&r.args, &orbitest::FaultFs::operations(), sizeof(fuse_operations), &*fs);
    if (!f)
        return exitUsage;
    if (fuse_mount(f, r.cmdline.mountpoint) != 0) {
        std::cerr << "faultfs: cannot mount at " << r.cmdline.mountpoint << "\n";
        fuse_destroy(f);
        return exitMountFailed;
    }
    int status = 0;
    if (fuse_daemonize(r.cmdline.foreground) != 0 || fuse_set_signal_handlers(fuse_get_session(f)) != 0) {
        status = exitServeFailed;
    } else {
        // The loops return the number of the signal that ended them, or -errno on failure.
        const int result = r.cmdline.singlethread ? fuse_loop(f) : fuse_loop_mt(f, r.cmdline.clone_fd);
        status = result < 0 ? exitServeFailed : 0;
        fuse_remove_signal_handlers(fuse_get_session(f));
    }
    fuse_unmount(f);
    fuse_destroy(f);
    return status;
}
