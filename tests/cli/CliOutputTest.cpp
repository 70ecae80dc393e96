// Where orbitest-cli writes its report and hash's list: descriptors named as files, links, the
// list itself, FIFOs, terminals and full file systems. Nothing that was there is ever lost, and
// no report is ever left that is not this run's.
#include "CliTestSupport.h"

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <pty.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace orbitest::test {
namespace {

const std::string Replacement = "\xEF\xBF\xBD";

class CliOutputTest : public CliTest {
protected:
    CliOutputTest() { sameTrees(); }

    int openFile(const fs::path& path, int flags) const
    {
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
        if (fd < 0)
            ADD_FAILURE() << "cannot open " << path;
        return fd;
    }

    // args with "@base" replaced by the test's folder, wherever it stands in an argument.
    Args withBase(Args args) const
    {
        for (std::string& a : args)
            for (auto at = a.find("@base"); at != std::string::npos; at = a.find("@base"))
                a.replace(at, 5, m_base.string());
        return args;
    }

    static ino_t inodeOf(const fs::path& path)
    {
        struct stat st { };
        return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }
};

// ---- Descriptors named as files ----

struct DescriptorCase {
    std::string name;
    std::string target; // the name given to --report
    int descriptor; // the child's descriptor that holds the log, opened for appending
    friend void PrintTo(const DescriptorCase& c, std::ostream* out) { *out << c.name; }
};

class CliReportToADescriptor : public CliOutputTest, public ::testing::WithParamInterface<DescriptorCase> { };

// `--report /dev/stdout >> log` adds the report to the log: the descriptor is written as it is,
// never replaced by a new file.
TEST_P(CliReportToADescriptor, AppendsToWhatItWasOpenedOn)
{
    const DescriptorCase& c = GetParam();
    const std::string printed = cli(mapped({ "--drive", "X", "full" })).out;
    ASSERT_TRUE(contains(printed, "PASS X:\\Data\\a.txt\n"));
    const fs::path log = m_base / "log";
    file(log, "old line\n");
    const ino_t inode = inodeOf(log);
    const int fd = openFile(log, O_WRONLY | O_APPEND);
    const int err = openFile(m_base / "err", O_WRONLY | O_CREAT | O_TRUNC);
    std::map<int, int> descriptors { { c.descriptor, fd } };
    if (c.descriptor != 2)
        descriptors.emplace(2, err);
    // Without the catalogue's line on standard error, which /dev/stderr would take in too.
    const auto child
        = startWith(mapped({ "--drive", "X", "--no-catalogue", "--report", c.target, "full" }), descriptors);
    ::close(fd);
    ::close(err);
    EXPECT_EQ(finish(*child).status, 0) << contentOf(m_base / "err");
    EXPECT_EQ(m_tree.read(log.string()), "old line\n" + printed);
    EXPECT_EQ(inodeOf(log), inode);
}

INSTANTIATE_TEST_SUITE_P(Names, CliReportToADescriptor,
    ::testing::Values(DescriptorCase { "DevStdout", "/dev/stdout", 1 },
        DescriptorCase { "DevStderr", "/dev/stderr", 2 }, DescriptorCase { "DevFdThree", "/dev/fd/3", 3 },
        DescriptorCase { "ProcSelfFdFour", "/proc/self/fd/4", 4 }),
    [](const auto& item) { return item.param.name; });

// `hash --output /dev/stdout > list`: the list goes to the descriptor, the report to standard
// error, as without --output; neither takes the other's place.
TEST_F(CliOutputTest, AListToStandardOutputKeepsTheReportOnStandardError)
{
    const fs::path expected = m_base / "expected.sha256";
    ASSERT_EQ(cli(mapped({ "--drive", "X", "hash", "--output", expected.string() })).status, 0);
    const fs::path list = m_base / "list";
    const int out = openFile(list, O_WRONLY | O_CREAT | O_TRUNC);
    const int err = openFile(m_base / "err", O_WRONLY | O_CREAT | O_TRUNC);
    const auto child
        = startWith(mapped({ "--drive", "X", "hash", "--output", "/dev/stdout" }), { { 1, out }, { 2, err } });
    ::close(out);
    ::close(err);
    EXPECT_EQ(finish(*child).status, 0);
    EXPECT_EQ(m_tree.read(list.string()), m_tree.read(expected.string()));
    EXPECT_TRUE(contains(contentOf(m_base / "err"), "Checksum list of 2 files (SHA256) written.\n"))
        << contentOf(m_base / "err");
}

// ---- The report never overwrites the list ----

struct OverwriteCase {
    std::string name;
    Args args; // "@base" is the test's folder
    std::function<void(CliOutputTest&, const fs::path& base)> setUp = {};
    friend void PrintTo(const OverwriteCase& c, std::ostream* out) { *out << c.name; }
};

class CliReportOntoTheList : public CliOutputTest, public ::testing::WithParamInterface<OverwriteCase> { };

void keepList(const fs::path& path)
{
    std::ofstream(path, std::ios::binary) << "the list\n";
}

TEST_P(CliReportOntoTheList, IsRefusedAndTheListKept)
{
    const OverwriteCase& c = GetParam();
    if (c.setUp)
        c.setUp(*this, m_base);
    const CliRun run = cli(mapped(withBase(c.args)));
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(contains(run.err, "is the checksum list of this run; the report would overwrite it")) << run.err;
    for (const fs::path& path : { m_base / "L", m_base / "disc" / "SHA256SUMS" })
        EXPECT_TRUE(!fs::exists(path) || m_tree.read(path.string()) == "the list\n") << path;
    EXPECT_FALSE(fs::exists(m_base / "new"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CliReportOntoTheList,
    ::testing::Values(OverwriteCase { "HashOutputAndReportOneNewFile",
                          { "--drive", "X", "hash", "--output", "@base/new", "--report", "@base/new" } },
        OverwriteCase { "HashOutputAndReportOneOldFile",
            { "--drive", "X", "hash", "--output", "@base/L", "--report", "@base/L" },
            [](CliOutputTest&, const fs::path& base) { keepList(base / "L"); } },
        OverwriteCase { "HashReportThroughALinkedFolder",
            { "--drive", "X", "hash", "--output", "@base/L", "--report", "@base/via/L" },
            [](CliOutputTest&, const fs::path& base) {
                keepList(base / "L");
                fs::create_directory_symlink(base, base / "via");
            } },
        OverwriteCase { "HashReportThroughASecondName",
            { "--drive", "X", "hash", "--output", "@base/L", "--report", "@base/hard" },
            [](CliOutputTest&, const fs::path& base) {
                keepList(base / "L");
                fs::create_hard_link(base / "L", base / "hard");
            } },
        OverwriteCase { "VerifyReportOnItsManifest",
            { "--drive", "X", "verify", "--manifest", "@base/L", "--report", "@base/L" },
            [](CliOutputTest&, const fs::path& base) { keepList(base / "L"); } },
        OverwriteCase { "VerifyReportOnTheListOfTheDisc",
            { "--drive", "X", "verify", "--report", "@base/disc/SHA256SUMS" },
            [](CliOutputTest&, const fs::path& base) { keepList(base / "disc" / "SHA256SUMS"); } },
        OverwriteCase { "VerifyReportOnAWindowsFormManifest",
            { "--drive", "X", "verify", "--manifest", "X:\\SHA256SUMS", "--report", "@base/disc/SHA256SUMS" },
            [](CliOutputTest&, const fs::path& base) { keepList(base / "disc" / "SHA256SUMS"); } }),
    [](const auto& item) { return item.param.name; });

struct SelfCase {
    std::string name;
    Args maps; // besides X=disc
    std::string output; // "@base" is the test's folder
    friend void PrintTo(const SelfCase& c, std::ostream* out) { *out << c.name; }
};

class CliListOnTheDisc : public CliOutputTest, public ::testing::WithParamInterface<SelfCase> { };

// The list written onto the disc being hashed is never in itself, however its path reached the
// disc: the old list of the last run would be listed, and fail the next check.
TEST_P(CliListOnTheDisc, NeverNamesItself)
{
    const SelfCase& c = GetParam();
    fs::create_directory_symlink(disc, m_base / "link-to-disc");
    Args args { "--map", "X=" + disc.string() };
    for (const std::string& map : c.maps)
        args.push_back(withBase({ map }).front());
    args.insert(args.end(), { "--drive", "X", "hash", "--output", withBase({ c.output }).front() });
    for (int run = 0; run < 2; ++run) {
        const CliRun result = cli(args);
        ASSERT_EQ(result.status, 0) << result.err;
    }
    EXPECT_FALSE(contains(m_tree.read((disc / "SHA256SUMS").string()), "SHA256SUMS"));
    const CliRun verify = cli({ "--map", "X=" + disc.string(), "--drive", "X", "verify", "--strict" });
    EXPECT_EQ(verify.status, 0) << verify.out;
}

INSTANTIATE_TEST_SUITE_P(Ways, CliListOnTheDisc,
    ::testing::Values(SelfCase { "ItsOwnLetter", {}, "X:\\SHA256SUMS" },
        SelfCase { "AnotherLetterOfTheSameFolder", { "--map", "Y=@base/disc" }, "Y:\\SHA256SUMS" },
        SelfCase { "ALetterMappedThroughALink", { "--map", "Y=@base/link-to-disc" }, "Y:\\SHA256SUMS" },
        SelfCase { "ANativePathThroughALink", {}, "@base/link-to-disc/SHA256SUMS" }),
    [](const auto& item) { return item.param.name; });

// ---- Never through a link ----

struct LinkCase {
    std::string name;
    Args args;
    friend void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }
};

class CliOutputLink : public CliOutputTest, public ::testing::WithParamInterface<LinkCase> { };

// A disc that holds `SHA256SUMS -> ~/.bashrc` never gets a list or a report written into the
// file the link leads to: the name is refused, the link and its target stay as they were.
TEST_P(CliOutputLink, IsRefusedAndItsTargetKept)
{
    file(m_base / "victim", "precious\n");
    fs::create_symlink(m_base / "victim", disc / "SHA256SUMS");
    const CliRun run = cli(mapped(withBase(GetParam().args)));
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_TRUE(contains(run.err, "symbolic link")) << run.err;
    EXPECT_EQ(m_tree.read((m_base / "victim").string()), "precious\n");
    EXPECT_TRUE(fs::is_symlink(disc / "SHA256SUMS"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CliOutputLink,
    ::testing::Values(LinkCase { "HashOutputNative", { "--drive", "X", "hash", "--output", "@base/disc/SHA256SUMS" } },
        LinkCase { "HashOutputWindowsForm", { "--drive", "X", "hash", "--output", "X:\\SHA256SUMS" } },
        LinkCase { "Report", { "--drive", "X", "--report", "@base/disc/SHA256SUMS", "full" } }),
    [](const auto& item) { return item.param.name; });

// ---- A list that cannot be read leaves a report of that ----

struct UnreadableListCase {
    std::string name;
    bool json;
    Args args; // after "--drive X"; "@base" is the test's folder
    std::function<void(CliOutputTest&, const fs::path& base)> setUp;
    bool unprivileged = false;
    friend void PrintTo(const UnreadableListCase& c, std::ostream* out) { *out << c.name; }
};

class CliUnreadableList : public CliOutputTest, public ::testing::WithParamInterface<UnreadableListCase> { };

// The report of the run is that the list could not be read: exit 1, and the report file a script
// reads says so. The passing report of an earlier run is replaced, never left to be read again.
TEST_P(CliUnreadableList, ReplacesTheOldReportWithAnError)
{
    const UnreadableListCase& c = GetParam();
    fs::create_directories(m_base / "open");
    ::chmod((m_base / "open").c_str(), 0777);
    const fs::path report = m_base / "open" / "report";
    Args first { "--drive", "X", "--report", report.string(), "full" };
    if (c.json)
        first.insert(first.begin(), "--json");
    ASSERT_EQ(cli(mapped(first)).status, 0);
    ::chmod(report.c_str(), 0666);
    c.setUp(*this, m_base);

    Args args { "--drive", "X", "--report", report.string() };
    if (c.json)
        args.push_back("--json");
    for (const std::string& a : withBase(c.args))
        args.push_back(a);
    const CliRun run = cli(mapped(args), c.unprivileged);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    const std::string written = m_tree.read(report.string());
    EXPECT_FALSE(contains(written, "PASS")) << written;
    EXPECT_FALSE(contains(written, "\"passed\"")) << written;
    if (c.json) {
        const JsonValue json = parseJson(written);
        EXPECT_EQ(json["command"].text(), "verify") << written;
        EXPECT_EQ(json["drive"].text(), "X") << written;
        EXPECT_EQ(json["scanRoot"].text(), "X:\\") << written;
        EXPECT_TRUE(json["error"].isString()) << written;
    } else {
        EXPECT_EQ(written.rfind("ERROR ", 0), 0u) << written;
    }
    EXPECT_TRUE(contains(written, "checksum list")) << written;
    EXPECT_TRUE(contains(run.err, "checksum list")) << run.err;
}

void bigList(const fs::path& path)
{
    std::ofstream(path, std::ios::binary).close();
    fs::resize_file(path, (std::uintmax_t { 64 } << 20) + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, CliUnreadableList,
    ::testing::Values(UnreadableListCase { "TooLargeOnTheDisc", true, { "verify" },
                          [](CliOutputTest&, const fs::path& base) { bigList(base / "disc" / "SHA256SUMS"); } },
        UnreadableListCase { "TooLargeOnTheDiscInText", false, { "verify" },
            [](CliOutputTest&, const fs::path& base) { bigList(base / "disc" / "SHA256SUMS"); } },
        UnreadableListCase { "TooLargeNative", true, { "verify", "--manifest", "@base/big.sha256" },
            [](CliOutputTest&, const fs::path& base) { bigList(base / "big.sha256"); } },
        UnreadableListCase { "TooLargeWindowsForm", true, { "verify", "--manifest", "X:\\big.sha256" },
            [](CliOutputTest&, const fs::path& base) { bigList(base / "disc" / "big.sha256"); } },
        UnreadableListCase { "UnreadableOnTheDisc", true, { "verify" },
            [](CliOutputTest&, const fs::path& base) {
                std::ofstream(base / "disc" / "SHA256SUMS") << "x\n";
                ::chmod((base / "disc" / "SHA256SUMS").c_str(), 0);
            },
            true },
        UnreadableListCase { "UnreadableNative", true, { "verify", "--manifest", "@base/open/list" },
            [](CliOutputTest&, const fs::path& base) {
                std::ofstream(base / "open" / "list") << "x\n";
                ::chmod((base / "open" / "list").c_str(), 0);
            },
            true }),
    [](const auto& item) { return item.param.name; });

// ---- FIFOs ----

struct FifoCase {
    std::string name;
    Args args; // "@fifo" is the FIFO
    friend void PrintTo(const FifoCase& c, std::ostream* out) { *out << c.name; }
};

class CliFifoOutput : public CliOutputTest, public ::testing::WithParamInterface<FifoCase> {
protected:
    Args argsWithFifo() const
    {
        Args args = GetParam().args;
        for (std::string& a : args)
            if (a == "@fifo")
                a = (m_base / "fifo").string();
        return mapped(args);
    }
};

// Nobody reads the FIFO: the first stop signal ends the wait, exit 3, with the reason.
TEST_P(CliFifoOutput, WithoutAReaderTheFirstStopSignalEndsTheWait)
{
    ASSERT_EQ(::mkfifo((m_base / "fifo").c_str(), 0600), 0);
    const auto child = start(argsWithFifo());
    ASSERT_TRUE(waitUntilPolling(child->pid())) << "orbitest-cli never waited";
    child->signal(SIGINT);
    const CliRun run = finish(*child);
    EXPECT_EQ(run.status, 3) << run.err;
    // The report's own complaint, or the summary's line on the list.
    EXPECT_TRUE(contains(run.out + run.err, "stopped while waiting for its reader")) << run.out << run.err;
}

// A reader that comes late gets all of it.
TEST_P(CliFifoOutput, AReaderThatComesLateGetsItAll)
{
    ASSERT_EQ(::mkfifo((m_base / "fifo").c_str(), 0600), 0);
    const auto child = start(argsWithFifo());
    ASSERT_TRUE(waitUntilPolling(child->pid())) << "orbitest-cli never waited";
    const int fd = openFile(m_base / "fifo", O_RDONLY | O_NONBLOCK);
    std::string got;
    pollfd watched { fd, POLLIN, 0 };
    while (::poll(&watched, 1, 60'000) > 0) {
        char block[4096];
        const ssize_t count = ::read(fd, block, sizeof block);
        if (count <= 0)
            break;
        got.append(block, static_cast<std::size_t>(count));
    }
    ::close(fd);
    const CliRun run = finish(*child);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(got, "a.txt")) << got;
}

INSTANTIATE_TEST_SUITE_P(Outputs, CliFifoOutput,
    ::testing::Values(FifoCase { "Report", { "--drive", "X", "--report", "@fifo", "full" } },
        FifoCase { "ChecksumList", { "--drive", "X", "hash", "--output", "@fifo" } }),
    [](const auto& item) { return item.param.name; });

// ---- Terminals ----

// hash's list on a terminal is shown like every text: a name's escape sequence is not sent to
// the terminal. In a file or a pipe it keeps the names' bytes, as sha256sum writes them, so that
// sha256sum -c still finds the files.
TEST_F(CliOutputTest, TheListOnATerminalIsPrintableAndElsewhereExact)
{
    const std::string name = "red\x1b[31mtext\x07";
    file(disc / name, "coloured");
    int master = -1;
    int terminal = -1;
    ASSERT_EQ(::openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    const int err = openFile(m_base / "err", O_WRONLY | O_CREAT | O_TRUNC);
    const auto child = startWith(mapped({ "--drive", "X", "hash" }), { { 1, terminal }, { 2, err } });
    ::close(terminal);
    ::close(err);
    std::string shown;
    pollfd watched { master, POLLIN, 0 };
    while (::poll(&watched, 1, 60'000) > 0) {
        char block[4096];
        const ssize_t count = ::read(master, block, sizeof block);
        if (count <= 0)
            break; // EIO once the child has closed the terminal
        shown.append(block, static_cast<std::size_t>(count));
    }
    ::close(master);
    EXPECT_EQ(finish(*child).status, 0) << contentOf(m_base / "err");
    EXPECT_TRUE(contains(shown, "  red" + Replacement + "[31mtext" + Replacement)) << shown;
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;

    const CliRun piped = cli(mapped({ "--drive", "X", "hash" }));
    EXPECT_TRUE(contains(piped.out, "  " + name + "\n")) << piped.out;
    file(m_base / "piped.sha256", piped.out);
    EXPECT_EQ(std::system(
                  ("cd '" + disc.string() + "' && sha256sum -c --strict --quiet '" + m_base.string() + "/piped.sha256'")
                      .c_str()),
        0);
}

// ---- Full file systems ----

struct FullCase {
    std::string name;
    Args args; // "@target" is the file on the full file system
    std::string message;
    friend void PrintTo(const FullCase& c, std::ostream* out) { *out << c.name; }
};

class CliFullFileSystem : public CliOutputTest, public ::testing::WithParamInterface<FullCase> {
protected:
    ~CliFullFileSystem() override
    {
        if (m_mounted)
            ::umount2(m_full.c_str(), MNT_DETACH);
    }
    // A small tmpfs below the test's folder, filled to its last byte. False where it cannot be
    // mounted (not root).
    bool mountFull()
    {
        fs::create_directories(m_full);
        if (::geteuid() != 0 || ::mount("tmpfs", m_full.c_str(), "tmpfs", 0, "size=256k") != 0)
            return false;
        m_mounted = true;
        std::ofstream filler(m_full / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
            filler.flush();
        return true;
    }
    const fs::path m_full = m_base / "full";
    bool m_mounted = false;
};

// The report and the list on a full file system: exit 4 with the system's own reason, and no Qt
// warning on the way.
TEST_P(CliFullFileSystem, SaysNoSpaceLeftOnDevice)
{
    if (!mountFull())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    Args args = GetParam().args;
    for (std::string& a : args)
        if (a == "@target")
            a = (m_full / "target").string();
    const CliRun run = cli(mapped(args));
    EXPECT_EQ(run.status, 4) << run.out << run.err;
    EXPECT_TRUE(
        contains(run.out + run.err, GetParam().message + (m_full / "target").string() + ": No space left on device"))
        << run.out << run.err;
    EXPECT_FALSE(contains(run.err, "QIODevice")) << run.err;
    EXPECT_FALSE(fs::exists(m_full / "target"));
}

INSTANTIATE_TEST_SUITE_P(Outputs, CliFullFileSystem,
    ::testing::Values(
        FullCase { "Report", { "--drive", "X", "--report", "@target", "full" }, "cannot write the report to " },
        FullCase {
            "ChecksumList", { "--drive", "X", "hash", "--output", "@target" }, "cannot write the checksum list to " }),
    [](const auto& item) { return item.param.name; });

} // namespace
} // namespace orbitest::test
