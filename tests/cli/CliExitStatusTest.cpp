// orbitest-cli's exit status, one row a way out of the program, through the built program: 0
// nothing failed, 1 something failed, is unmatched, lost or not looked at, or the run could not
// take place; 2 usage, settings or a drive that is not there, nothing read; 3 stopped (see
// SigtermStopsTheScanAndStillReports); 4 the report, the list, the mapfile or the target could not
// be written.
#include "CliTestSupport.h"

namespace orbitest::test {
namespace {

struct ExitCase {
    std::string name;
    // Written below the test's folder besides the disc and reference of sameTrees(); a content
    // starting with "->" makes a symbolic link to the rest.
    std::map<std::string, std::string> files;
    Args args; // after the --map options; "{}" stands for the test's folder
    int status;
    friend void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }
};

class CliExitStatus : public CliTest, public ::testing::WithParamInterface<ExitCase> { };

TEST_P(CliExitStatus, IsTheOneRule)
{
    const ExitCase& c = GetParam();
    sameTrees();
    for (const auto& [path, content] : c.files) {
        if (content.starts_with("->"))
            m_tree.link(path, content.substr(2));
        else
            file(path, content);
    }
    Args args;
    for (std::string arg : c.args) {
        if (const std::size_t at = arg.find("{}"); at != std::string::npos)
            arg.replace(at, 2, m_base.string());
        args.push_back(arg);
    }
    const CliRun run = cli(mapped(args));
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
}

const std::string Sha256OfAaa = "9834876dcfb05cb167a5c24953eba58c4ac89b1adf57f28f2f9d09af107ee8f0";

INSTANTIATE_TEST_SUITE_P(Runs, CliExitStatus,
    ::testing::Values(ExitCase { "AHealthyFullScan", {}, { "--drive", "X", "full" }, 0 },
        ExitCase { "ADanglingLink", { { "disc/Data/gone", "->nowhere" } }, { "--drive", "X", "full" }, 1 },
        ExitCase { "ACompareThatMatches", {}, { "--drive", "X", "compare", "--reference", "Y:\\" }, 0 },
        ExitCase { "ACompareWithAnUnmatchedEntry", { { "reference/Data/extra.txt", "x" } },
            { "--drive", "X", "compare-size", "--reference", "Y:\\" }, 1 },
        ExitCase { "TheInfoOfAFolder", {}, { "--drive", "X", "info" }, 0 },
        ExitCase { "AnUnknownOption", {}, { "--drive", "X", "--frobnicate", "full" }, 2 },
        ExitCase { "NoDriveToScan", {}, { "full" }, 2 },
        ExitCase { "AnUnknownDrive", {}, { "--drive", "Q", "full" }, 2 },
        ExitCase { "AnOptionOfAnotherCommand", {}, { "--drive", "X", "--reference", "Y:\\", "full" }, 2 },
        ExitCase { "AReportThatCannotBeWritten", {}, { "--drive", "X", "--report", "{}/no/report.txt", "full" }, 4 },
        ExitCase { "VerifyOfAFileThatMatches", { { "disc/SHA256SUMS", Sha256OfAaa + "  Data/a.txt\n" } },
            { "--drive", "X", "verify" }, 0 },
        ExitCase { "VerifyOfAFileThatDiffers", { { "disc/SHA256SUMS", std::string(64, '0') + "  Data/a.txt\n" } },
            { "--drive", "X", "verify" }, 1 },
        ExitCase { "VerifyWithoutAList", {}, { "--drive", "X", "verify" }, 2 },
        ExitCase { "AChecksumListThatCannotBeWritten", {}, { "--drive", "X", "hash", "--output", "{}/no/list" }, 4 },
        ExitCase { "ARescueOfAHealthyTree", {}, { "--drive", "X", "rescue", "--to", "{}/copy" }, 0 },
        ExitCase { "ARescueOntoTheDrive", {}, { "--drive", "X", "rescue", "--to", "{}/disc/copy" }, 2 },
        ExitCase { "ARescueIntoAFile", {}, { "--drive", "X", "rescue", "--to", "{}/reference/Data/a.txt" }, 4 },
        ExitCase { "ASurfaceScanOfAHealthyImage", { { "image.iso", std::string(16 * 2048, 'i') } },
            { "--drive", "X", "surface", "--image", "{}/image.iso" }, 0 },
        ExitCase { "ASurfaceScanOfAMissingImage", {}, { "--drive", "X", "surface", "--image", "{}/none.iso" }, 1 },
        ExitCase { "AMapFileThatCannotBeWritten", { { "image.iso", std::string(16 * 2048, 'i') } },
            { "--drive", "X", "surface", "--image", "{}/image.iso", "--map-file", "{}/no/map" }, 4 }),
    [](const ::testing::TestParamInfo<ExitCase>& param) { return param.param.name; });

} // namespace
} // namespace orbitest::test
