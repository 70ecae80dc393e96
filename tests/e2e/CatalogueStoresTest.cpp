// The disc catalogue's stores with real programs: two orbitest-cli processes recording into one
// catalogue at once lose no run, in SQLite (the default file) and in a PostgreSQL server of the
// test's own (initdb and pg_ctl as the user nobody, in a temporary folder, on a Unix socket, no
// TCP port); and a disc's identity: two builds of one tree with SOURCE_DATE_EPOCH are one
// edition, a rebuilt tree another, two labelled copies of one edition keep separate histories.
#include "ReportJson.h"
#include "support/ChildProcess.h"
#include "support/Cli.h"
#include "support/TempConfig.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace orbitest::test {
namespace {

constexpr std::size_t RunsEach = 6;

// A PostgreSQL server of the test's own, ended with it.
class PostgresServer {
public:
    PostgresServer()
    {
        const std::string bin = serverFolder();
        if (bin.empty()) {
            m_why = "PostgreSQL's server programs are not installed (Debian: postgresql)";
            return;
        }
        if (::geteuid() != 0) {
            m_why = "the server runs as nobody, which only root can start";
            return;
        }
        m_folder.dir("data");
        ::chown(m_folder.path("data").c_str(), 65534, 65534);
        ::chown(m_folder.root().c_str(), 65534, 65534);
        const ProcessResult init = runProcess(asNobody({ bin + "/initdb", "-D", m_folder.path("data"), "-A", "trust",
                                                  "-U", "orbitest", "-E", "UTF8", "--no-sync" }),
            std::chrono::seconds(120));
        if (init.exitCode != 0) {
            m_why = "initdb failed: " + init.err;
            return;
        }
        m_pgCtl = bin + "/pg_ctl";
        const ProcessResult start
            = runProcess(asNobody({ m_pgCtl, "-D", m_folder.path("data"), "-w", "-l", m_folder.path("server.log"), "-o",
                             "-k " + m_folder.root().string() + " -c listen_addresses= -c fsync=off", "start" }),
                std::chrono::seconds(120));
        if (start.exitCode != 0) {
            m_why = "pg_ctl start failed: " + start.err + start.out;
            return;
        }
        m_running = true;
    }
    ~PostgresServer()
    {
        if (m_running)
            (void)runProcess(asNobody({ m_pgCtl, "-D", m_folder.path("data"), "-m", "immediate", "stop" }));
    }
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    [[nodiscard]] const std::string& why() const { return m_why; }
    [[nodiscard]] bool running() const { return m_running; }
    // The catalogue's address: no password (the server trusts its socket), the socket's folder.
    [[nodiscard]] std::string address() const
    {
        return "postgresql://orbitest@/postgres?host=" + m_folder.root().string() + "&application_name=orbitest-test";
    }

private:
    static std::string serverFolder()
    {
        std::error_code error;
        for (const auto& version : std::filesystem::directory_iterator("/usr/lib/postgresql", error))
            if (std::filesystem::exists(version.path() / "bin/initdb")
                && std::filesystem::exists(version.path() / "bin/pg_ctl"))
                return (version.path() / "bin").string();
        return {};
    }

    TempTree m_folder;
    std::string m_pgCtl;
    std::string m_why;
    bool m_running = false;
};

class CatalogueStores : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_tree.file("first/a.txt", std::string(100'000, 'a'));
        m_tree.file("second/b.txt", std::string(100'000, 'b'));
    }

    // The shell loop that records RunsEach full scans of folder, mapped to drive letter, as the
    // copy labelled label (one run a drive at a time: each program has a drive of its own).
    std::string runs(const std::string& letter, const std::string& folder, const std::vector<std::string>& catalogue)
    {
        std::string loop = "for i in $(seq " + std::to_string(RunsEach) + "); do '" + std::string(ORBITEST_CLI_PATH)
            + "' --map " + letter + "='" + m_tree.path(folder) + "' --drive " + letter + " --label " + folder;
        for (const std::string& option : catalogue)
            loop += " '" + option + "'";
        return loop + " full > /dev/null || exit 1; done";
    }

    // Two programs at once, each recording RunsEach scans of a disc of its own.
    void recordAtOnce(const std::vector<std::string>& catalogue)
    {
        ChildProcess first({ "sh", "-c", runs("X", "first", catalogue) });
        ChildProcess second({ "sh", "-c", runs("Y", "second", catalogue) });
        const ProcessResult one = first.wait(std::chrono::seconds(120));
        const ProcessResult two = second.wait(std::chrono::seconds(120));
        EXPECT_EQ(one.exitCode, 0) << one.describe() << one.err;
        EXPECT_EQ(two.exitCode, 0) << two.describe() << two.err;
        // Every run said what changed since the last: none of them went unrecorded.
        for (const ProcessResult* result : { &one, &two })
            EXPECT_EQ(result->err.find("not recorded"), std::string::npos) << result->err;
    }

    // The scans recorded of the copy labelled label.
    std::size_t scansRecorded(const std::string& label, std::vector<std::string> catalogue)
    {
        catalogue.insert(catalogue.begin(), "history");
        catalogue.insert(catalogue.end(), { "--json", label });
        const ProcessResult history = runProcess(cliCommand(catalogue));
        // 1 would say the disc declines: read rates of a loaded machine may well fall by half.
        EXPECT_TRUE(history.exitCode == 0 || history.exitCode == 1) << history.err << history.out;
        return static_cast<std::size_t>(parseReport(history.out)["scans"].toArray().size());
    }

    TempConfig m_config;
    TempTree m_tree;
};

TEST_F(CatalogueStores, TwoProgramsRecordingAtOnceIntoSqliteLoseNoRun)
{
    recordAtOnce({});
    EXPECT_EQ(scansRecorded("first", {}), RunsEach);
    EXPECT_EQ(scansRecorded("second", {}), RunsEach);
}

TEST_F(CatalogueStores, TwoProgramsRecordingAtOnceIntoPostgresqlLoseNoRun)
{
    PostgresServer server;
    if (!server.running())
        GTEST_SKIP() << server.why();
    recordAtOnce({ "--catalogue", server.address() });
    EXPECT_EQ(scansRecorded("first", { "--catalogue", server.address() }), RunsEach);
    EXPECT_EQ(scansRecorded("second", { "--catalogue", server.address() }), RunsEach);
    // Nothing went to the default file meanwhile.
    EXPECT_FALSE(std::filesystem::exists(m_config.catalogueFile()));
}

TEST_F(CatalogueStores, APasswordInTheAddressIsRefusedBeforeAnythingIsRead)
{
    const ProcessResult run = runProcess(cliCommand({ "--map", "X=" + m_tree.path("first"), "--drive", "X",
        "--catalogue", "postgresql://archive:s3cret@localhost/discs", "full" }));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("~/.pgpass"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("s3cret"), std::string::npos) << run.err;
}

// A JSON report saved before the catalogue existed comes in as a scan of the disc in the drive.
TEST_F(CatalogueStores, ASavedReportIsImportedAsAScanOfTheDiscInTheDrive)
{
    const std::string report = m_tree.path("old.json");
    const ProcessResult saved = runProcess(cliCommand({ "--map", "X=" + m_tree.path("first"), "--drive", "X",
        "--no-catalogue", "--json", "--report", report, "full" }));
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_FALSE(std::filesystem::exists(m_config.catalogueFile()));
    const ProcessResult refused = runProcess(cliCommand({ "history", "--import", report }));
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("--drive L"), std::string::npos) << refused.err;
    const ProcessResult imported = runProcess(cliCommand(
        { "--map", "X=" + m_tree.path("first"), "--drive", "X", "--label", "first", "history", "--import", report }));
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_NE(imported.out.find("as scan 1 of disc 1"), std::string::npos) << imported.out;
    EXPECT_EQ(scansRecorded("first", {}), 1u);
    // A run of the disc now goes on from it.
    const ProcessResult next = runProcess(cliCommand({ "--map", "X=" + m_tree.path("first"), "--drive", "X", "full" }));
    EXPECT_NE(next.err.find("Since the last scan of this disc"), std::string::npos) << next.err;
    EXPECT_EQ(scansRecorded("first", {}), 2u);
}

class CatalogueIdentity : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (runProcess({ "sh", "-c", "command -v xorriso" }).exitCode != 0)
            GTEST_SKIP() << "xorriso is not installed";
        m_tree.file("content/photos/a.jpg", std::string(50'000, 'p'));
    }

    std::string build(const std::string& name, const std::string& epoch)
    {
        const std::string image = m_tree.path(name);
        const ProcessResult made = runProcess({ "env", "SOURCE_DATE_EPOCH=" + epoch, "xorriso", "-as", "mkisofs",
            "-quiet", "-R", "-J", "-V", "PHOTOS", "-o", image, m_tree.path("content") });
        EXPECT_EQ(made.exitCode, 0) << made.err;
        return image;
    }

    void scan(const std::string& image, const std::string& label = {})
    {
        std::vector<std::string> args { "--map", "X=" + m_tree.path("content"), "--drive", "X" };
        if (!label.empty())
            args.insert(args.end(), { "--label", label });
        args.insert(args.end(), { "surface", "--image", image });
        const ProcessResult run = runProcess(cliCommand(args));
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }

    QJsonArray discs()
    {
        const ProcessResult list = runProcess(cliCommand({ "history", "--json" }));
        return parseReport(list.out)["discs"].toArray();
    }

    TempConfig m_config;
    TempTree m_tree;
};

TEST_F(CatalogueIdentity, ReproducibleBuildsAreOneEditionARebuildAnotherAndLabelledCopiesApart)
{
    scan(build("first.iso", "1600000000"));
    scan(build("second.iso", "1600000000"));
    QJsonArray list = discs();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject()["scans"].toInt(), 2);
    EXPECT_EQ(text(list[0].toObject()["edition"].toObject()["kind"]), "iso9660");

    m_tree.file("content/photos/b.jpg", "later");
    scan(build("rebuilt.iso", "1700000000"));
    list = discs();
    ASSERT_EQ(list.size(), 2);
    EXPECT_NE(text(list[0].toObject()["edition"].toObject()["fingerprint"]),
        text(list[1].toObject()["edition"].toObject()["fingerprint"]));

    // Two burns of the first edition, labelled: each its own history.
    scan(m_tree.path("first.iso"), "Box 1");
    scan(m_tree.path("second.iso"), "Box 2");
    scan(m_tree.path("second.iso"), "Box 2");
    const ProcessResult box1 = runProcess(cliCommand({ "history", "--json", "Box 1" }));
    const ProcessResult box2 = runProcess(cliCommand({ "history", "--json", "Box 2" }));
    EXPECT_EQ(parseReport(box1.out)["scans"].toArray().size(), 1) << box1.out;
    EXPECT_EQ(parseReport(box2.out)["scans"].toArray().size(), 2) << box2.out;
}

} // namespace
} // namespace orbitest::test
