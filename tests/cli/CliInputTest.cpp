// What orbitest-cli reads besides the disc: verify's list from a pipe, a FIFO or a descriptor,
// and the paths of the command line, which may not lead off their drive.
#include "CliTestSupport.h"

#include <csignal>

namespace orbitest::test {
namespace {

class CliInputTest : public CliTest {
protected:
    CliInputTest()
    {
        sameTrees();
        std::signal(SIGPIPE, SIG_IGN); // a child that has gone must not end the test with it
    }

    // The disc's list, as hash makes it.
    std::string list()
    {
        const fs::path made = m_base / "made.sha256";
        const CliRun run = cli(mapped({ "--drive", "X", "hash", "--output", made.string() }));
        EXPECT_EQ(run.status, 0) << run.err;
        return m_tree.read(made.string());
    }
};

// ---- Lists from pipes and FIFOs ----

enum class Feed { StandardInput, DescriptorThree, Fifo };

struct PipeCase {
    std::string name;
    Feed feed;
    std::string manifest; // "@fifo" is the FIFO
    friend void PrintTo(const PipeCase& c, std::ostream* out) { *out << c.name; }
};

class CliListFromAPipe : public CliInputTest, public ::testing::WithParamInterface<PipeCase> {
protected:
    // Starts verify with the list named as the case says; writer is the end the test writes to.
    std::unique_ptr<ChildProcess> startVerify(int& writer, Args extra = {})
    {
        const PipeCase& c = GetParam();
        std::map<int, int> descriptors;
        std::string manifest = c.manifest;
        int ends[2] = { -1, -1 };
        if (c.feed == Feed::Fifo) {
            manifest = (m_base / "list.fifo").string();
            EXPECT_EQ(::mkfifo(manifest.c_str(), 0600), 0);
        } else {
            EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
            descriptors.emplace(c.feed == Feed::StandardInput ? 0 : 3, ends[0]);
        }
        m_out = ::open((m_base / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        m_err = ::open((m_base / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        descriptors.emplace(1, m_out);
        descriptors.emplace(2, m_err);
        Args args { "--drive", "X", "verify", "--manifest", manifest };
        args.insert(args.end(), extra.begin(), extra.end());
        auto child = startWith(mapped(args), descriptors);
        ::close(m_out);
        ::close(m_err);
        if (c.feed == Feed::Fifo) {
            writer = -1;
            m_fifo = manifest;
        } else {
            ::close(ends[0]);
            writer = ends[1];
        }
        return child;
    }

    // For a FIFO, the writing end is opened once the program waits on it (it holds the FIFO open
    // for reading by then, so this does not block).
    int writerFor(int writer) const { return writer >= 0 ? writer : ::open(m_fifo.c_str(), O_WRONLY | O_CLOEXEC); }

    std::string out() const { return contentOf(m_base / "out"); }
    std::string err() const { return contentOf(m_base / "err"); }

private:
    int m_out = -1;
    int m_err = -1;
    std::string m_fifo;
};

// The list arrives only after the program has started waiting for it (`(sleep 1; cat list) |`):
// it is read to its end, not taken for an unreadable list.
TEST_P(CliListFromAPipe, IsReadToItsEnd)
{
    const std::string text = list();
    int writer = -1;
    auto child = startVerify(writer);
    ASSERT_TRUE(waitUntilPolling(child->pid())) << "orbitest-cli never waited for the list\n" << err();
    writer = writerFor(writer);
    ASSERT_GE(writer, 0);
    // In two writes: the program reads on until the end of the pipe, not just what has come.
    const std::size_t half = text.size() / 2;
    ASSERT_EQ(::write(writer, text.data(), half), static_cast<ssize_t>(half));
    ASSERT_EQ(::write(writer, text.data() + half, text.size() - half), static_cast<ssize_t>(text.size() - half));
    ::close(writer);
    EXPECT_EQ(finish(*child).status, 0) << out() << err();
    EXPECT_TRUE(contains(out(), ": all 2 listed files match!\n")) << out();
}

// Nothing ever comes: the first stop signal ends the wait, with a report that says so.
TEST_P(CliListFromAPipe, AStopSignalEndsTheWait)
{
    int writer = -1;
    auto child = startVerify(writer, { "--json" });
    ASSERT_TRUE(waitUntilPolling(child->pid())) << "orbitest-cli never waited for the list\n" << err();
    ::kill(child->pid(), SIGINT);
    EXPECT_EQ(finish(*child).status, 3) << err();
    if (writer >= 0)
        ::close(writer);
    const JsonValue report = parseJson(out());
    EXPECT_TRUE(report["error"].text().starts_with("Stopped while waiting for the checksum list ")) << out();
    EXPECT_TRUE(report["stopped"].boolean()) << out();
}

INSTANTIATE_TEST_SUITE_P(Feeds, CliListFromAPipe,
    ::testing::Values(PipeCase { "DevStdin", Feed::StandardInput, "/dev/stdin" },
        PipeCase { "ProcSelfFdZero", Feed::StandardInput, "/proc/self/fd/0" },
        PipeCase { "DevFdThree", Feed::DescriptorThree, "/dev/fd/3" }, PipeCase { "Fifo", Feed::Fifo, "@fifo" }),
    [](const auto& item) { return item.param.name; });

// ---- Paths that would leave their drive ----

struct LeavingCase {
    std::string name;
    Args args; // after --drive X; "@base" at the start of one is the test's folder
    std::function<void(const fs::path& base)> setUp = {};
    std::string message;
    friend void PrintTo(const LeavingCase& c, std::ostream* out) { *out << c.name; }
};

class CliPathLeavingItsDrive : public CliInputTest, public ::testing::WithParamInterface<LeavingCase> { };

// A path given in Windows form names something on its drive: a ".." above the drive's root or a
// link that leads off the drive is refused before anything is read or written.
TEST_P(CliPathLeavingItsDrive, IsRefused)
{
    const LeavingCase& c = GetParam();
    file(m_base / "outside.sha256", "precious\n");
    if (c.setUp)
        c.setUp(m_base);
    Args args { "--drive", "X" };
    for (const std::string& a : c.args)
        args.push_back(a.starts_with("@base") ? m_base.string() + a.substr(5) : a);
    const CliRun run = cli(mapped(args));
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(contains(run.err, c.message)) << run.err;
    EXPECT_EQ(m_tree.read((m_base / "outside.sha256").string()), "precious\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, CliPathLeavingItsDrive,
    ::testing::Values(LeavingCase { "ReferenceThroughALink", { "--reference", "X:\\docs", "compare" },
                          [](const fs::path& base) {
                              fs::create_directory_symlink(base / "reference" / "Data", base / "disc" / "docs");
                          },
                          "reference 'X:\\docs' leaves drive X: through a symbolic link" },
        LeavingCase { "ReferenceBelowALink", { "--reference", "X:\\docs\\Sub", "compare" },
            [](const fs::path& base) {
                fs::create_directory_symlink(base / "reference" / "Data", base / "disc" / "docs");
            },
            "reference 'X:\\docs\\Sub' leaves drive X: through a symbolic link" },
        LeavingCase { "ManifestClimbsOut", { "verify", "--manifest", "X:\\..\\outside.sha256" }, {},
            "--manifest 'X:\\..\\outside.sha256' leaves drive X:" },
        LeavingCase { "ManifestThroughALink", { "verify", "--manifest", "X:\\SHA256SUMS" },
            [](const fs::path& base) { fs::create_symlink(base / "outside.sha256", base / "disc" / "SHA256SUMS"); },
            "--manifest 'X:\\SHA256SUMS' leaves drive X: through a symbolic link" },
        // A native path on the disc names the disc's own file: the same rule.
        LeavingCase { "NativeManifestOnTheDiscThroughALink", { "verify", "--manifest", "@base/disc/SHA256SUMS" },
            [](const fs::path& base) { fs::create_symlink(base / "outside.sha256", base / "disc" / "SHA256SUMS"); },
            "leaves drive X: through a symbolic link" },
        LeavingCase { "OutputClimbsOutFromBelow", { "hash", "--output", "x:\\Data\\..\\..\\outside.sha256" }, {},
            "--output 'x:\\Data\\..\\..\\outside.sha256' leaves drive X:" },
        LeavingCase { "OutputInAFolderLinkedOff", { "hash", "--output", "X:\\out\\outside.sha256" },
            [](const fs::path& base) { fs::create_directory_symlink(base, base / "disc" / "out"); },
            "--output 'X:\\out\\outside.sha256' leaves drive X: through a symbolic link" }),
    [](const auto& item) { return item.param.name; });

// A link that stays on its drive is a path like any other.
TEST_F(CliInputTest, AWindowsFormPathThroughALinkOnItsDriveIsUsed)
{
    const std::string text = list();
    file(disc / "Lists" / "disc.sha256", text);
    fs::create_directory_symlink("Lists", disc / "Current");
    fs::create_directory_symlink("Data", disc / "Docs");
    CliRun run = cli(mapped({ "--drive", "X", "verify", "--manifest", "X:\\Current\\disc.sha256" }));
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    run = cli(mapped({ "--drive", "Y", "--reference", "X:\\Docs", "compare" }));
    EXPECT_NE(run.status, 2) << run.err;
}

} // namespace
} // namespace orbitest::test
