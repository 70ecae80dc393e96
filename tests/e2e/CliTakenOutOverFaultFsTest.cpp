// A disc taken out during a run, through every command that reads: faultfs fails an open or a
// read of X:\b\b1.bin with ENOMEDIUM, as a drive does once its disc is gone. The run ends there:
// what was checked before stays in the lists, the file in hand and what was not reached are
// named as not checked, nothing is called damaged, the summary says the disc was taken out of
// drive X: and orbitest-cli exits 2 (a drive not ready), not 1 (damage).
//
// The disc, in the order the file pass reads it: SHA256SUMS, root.txt, a\z.txt, b\b1.bin,
// b\b2.bin.
#include "FaultFsMount.h"
#include "ReportJson.h"
#include "support/ChildProcess.h"
#include "support/Cli.h"
#include "support/TempConfig.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace orbitest::test {
namespace {

using Entries = std::vector<std::string>;

const std::string B1 = R"(X:\b\b1.bin)";

void buildDisc(TempTree& t)
{
    t.file("a/z.txt", 3000, 2).file("b/b1.bin", 5000, 3).file("b/b2.bin", 2048, 4).file("root.txt", 10, 5);
    const ProcessResult sums = runProcess(
        { "sh", "-c", "cd '" + t.root().string() + "' && sha256sum root.txt a/z.txt b/b1.bin b/b2.bin > SHA256SUMS" });
    ASSERT_EQ(sums.exitCode, 0) << sums.err;
}

struct TakenOutCase {
    const char* label;
    const char* plan;
    std::vector<std::string> args; // {out}: a fresh folder for what the command writes
};

void PrintTo(const TakenOutCase& c, std::ostream* os)
{
    *os << c.label;
}

// orbitest-cli run with args: the JSON report of a run that ended as its disc was taken out (exit
// 2, takenOut, not stopped), or a failure of the test.
QJsonObject takenOutReport(const std::vector<std::string>& args, const TempConfig& config)
{
    const ProcessResult result = runProcess(cliCommand(args), std::chrono::seconds(60),
        { "XDG_CONFIG_HOME=" + config.root().string(), "HOME=" + config.root().string() });
    QJsonObject report;
    [&] {
        ASSERT_FALSE(result.timedOut) << result.err;
        EXPECT_EQ(result.exitCode, 2) << result.describe() << "\n" << result.err << result.out;
        ASSERT_NO_THROW(report = parseReport(result.out)) << result.out;
        EXPECT_TRUE(boolean(report["takenOut"])) << result.out;
        EXPECT_FALSE(boolean(report["stopped"]));
    }();
    return report;
}

class CliTakenOut : public ::testing::TestWithParam<TakenOutCase> { };

TEST_P(CliTakenOut, EndsTheRunWithoutCallingAnythingDamaged)
{
    const TakenOutCase& c = GetParam();
    TempTree source;
    buildDisc(source);
    FaultFsMount disc(source.root().string(), c.plan);
    FAULTFS_REQUIRE_LIVE(disc);
    FaultFsMount reference(source.root().string(), "");
    FAULTFS_REQUIRE_LIVE(reference);
    TempTree out;
    TempConfig config;
    std::vector<std::string> args
        = { "--map", "X=" + disc.path(), "--map", "Y=" + reference.path(), "--drive", "X", "--json" };
    for (std::string arg : c.args) {
        if (const auto at = arg.find("{out}"); at != std::string::npos)
            arg.replace(at, 5, out.root().string());
        args.push_back(arg);
    }

    QJsonObject report;
    ASSERT_NO_FATAL_FAILURE(report = takenOutReport(args, config));
    const std::string json = QJsonDocument(report).toJson().toStdString();
    Entries failed = strings(report["failed"]);
    std::erase(failed, ".-=== No matching directory or files ===-."); // a compare's marker line
    EXPECT_EQ(failed, Entries {}) << json;
    EXPECT_TRUE(report["failures"].toArray().isEmpty()) << json;
    const Entries notChecked = strings(report["notChecked"]);
    ASSERT_FALSE(notChecked.empty()) << json;
    EXPECT_EQ(notChecked.front(), B1) << json;
    const Entries passed = strings(report["passed"]);
    EXPECT_NE(std::find(passed.begin(), passed.end(), R"(X:\a\z.txt)"), passed.end()) << json;
    EXPECT_EQ(std::find(passed.begin(), passed.end(), B1), passed.end()) << json;
    EXPECT_EQ(std::find(passed.begin(), passed.end(), R"(X:\b\b2.bin)"), passed.end()) << json;
    const std::string summary = text(report["summary"]);
    EXPECT_NE(summary.find("The disc was taken out of drive X:"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("damaged !"), std::string::npos)
        << summary; // A checksum list of the files read before would pass for a list of the disc: none is written.
    EXPECT_FALSE(std::filesystem::exists(out.root() / "list.sha256"));
}

// The surface scan of an image whose reads find no medium half way: the sectors read stay read,
// the rest is not scanned, nothing is bad, exit 2.
TEST(CliTakenOutSurface, EndsTheScanWithoutBadSectors)
{
    TempTree source;
    source.file("disc.img", 1 << 20, 7);
    FaultFsMount disc(source.root().string(), "read-fail /disc.img offset=524288 errno=ENOMEDIUM\n");
    FAULTFS_REQUIRE_LIVE(disc);
    TempConfig config;
    QJsonObject report;
    ASSERT_NO_FATAL_FAILURE(report = takenOutReport({ "--map", "X=" + source.root().string(), "--drive", "X", "--json",
                                                        "surface", "--image", disc.path("/disc.img") },
                                config));
    const std::string json = QJsonDocument(report).toJson().toStdString();
    const QJsonObject surface = report["surface"].toObject();
    EXPECT_EQ(integer(surface["badSectors"]), 0) << json;
    EXPECT_GE(integer(surface["bytesRead"]), 0);
    EXPECT_LE(integer(surface["bytesRead"]), 524288) << json;
    EXPECT_FALSE(surface["notScanned"].toArray().isEmpty()) << json;
    EXPECT_NE(text(report["summary"]).find("taken out"), std::string::npos) << json;
}

const char* const ReadGone = "read-fail /b/b1.bin offset=2048 errno=ENOMEDIUM";
const char* const OpenGone = "open-fail /b/b1.bin errno=ENOMEDIUM";

INSTANTIATE_TEST_SUITE_P(FaultfsCli, CliTakenOut,
    ::testing::Values(TakenOutCase { "FullAtARead", ReadGone, { "full" } },
        TakenOutCase { "FullAtAnOpen", OpenGone, { "full" } },
        TakenOutCase { "CompareAtARead", ReadGone, { "--reference", R"(Y:\)", "compare" } },
        TakenOutCase { "VerifyAtARead", ReadGone, { "verify" } },
        TakenOutCase { "VerifyAtAnOpen", OpenGone, { "verify" } },
        TakenOutCase { "HashAtARead", ReadGone, { "hash", "--output", "{out}/list.sha256" } }, // no list written
        TakenOutCase { "CompareContentAtARead", ReadGone, { "--reference", R"(Y:\)", "compare-content" } },
        TakenOutCase { "RescueAtARead", ReadGone, { "rescue", "--to", "{out}" } },
        TakenOutCase { "RescueAtAnOpen", OpenGone, { "rescue", "--to", "{out}" } }),
    [](const ::testing::TestParamInfo<TakenOutCase>& item) { return std::string(item.param.label); });

} // namespace
} // namespace orbitest::test
