// The disc catalogue end to end: one disc image scanned three times over its life, served
// through faultfs on a loop device (healthy; then with a weak area; then the weak area grown with
// a bad sector inside), each run of orbitest-cli surface recorded in the test's own catalogue.
// The third run says the disc declines and where; history lists the three scans and exits 1.
#include "ReportJson.h"
#include "SurfaceImages.h"
#include "support/Cli.h"
#include "support/TempConfig.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace orbitest::test {
namespace {

class CatalogueOverFaultFs : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const auto why = whyImagesUnavailable({ "xorriso", "isoinfo" }))
            GTEST_SKIP() << *why;
        m_tree.file("content/video.bin", std::string(3'000'000, 'v'));
        m_tree.file("content/notes.txt", "notes");
        m_tree.dir("disc");
        const ProcessResult made = runProcess({ "xorriso", "-as", "mkisofs", "-quiet", "-R", "-J", "-V", "HOLIDAY",
            "-o", m_tree.path("disc/disc.iso"), m_tree.path("content") });
        ASSERT_EQ(made.exitCode, 0) << made.describe() << made.err;
        m_video = isoExtents(m_tree.path("disc/disc.iso")).at("/video.bin");
    }

    // One surface scan of the image through faultfs with rules, as a station's run would be.
    ProcessResult scan(const std::string& rules, const std::vector<std::string>& extra = {})
    {
        FaultFsMount disc(m_tree.path("disc"), rules);
        if (!disc.live())
            return { .exitCode = -1, .signal = 0, .timedOut = false, .out = {}, .err = disc.message() };
        LoopDevice loop(disc.path("/disc.iso"));
        if (!loop.live())
            return { .exitCode = -1, .signal = 0, .timedOut = false, .out = {}, .err = loop.message() };
        std::vector<std::string> args { "--map", "X=" + m_tree.path("content"), "--drive", "X", "--wait", "1",
            "--label", "Holiday 2019", "--json", "surface", "--image", loop.device() };
        args.insert(args.end(), extra.begin(), extra.end());
        return runProcess(cliCommand(args), std::chrono::seconds(120));
    }

    ProcessResult history(std::vector<std::string> args)
    {
        args.insert(args.begin(), "history");
        return runProcess(cliCommand(args));
    }

    TempConfig m_config; // the catalogue lies in it
    TempTree m_tree;
    std::int64_t m_video = 0;
};

TEST_F(CatalogueOverFaultFs, ThreeScansOverTimeShowTheDeclineAndWhere)
{
    const std::int64_t weak = m_video + 200;
    const ProcessResult healthy = scan("");
    ASSERT_EQ(healthy.exitCode, 0) << healthy.describe() << healthy.err;
    EXPECT_NE(healthy.err.find("First scan of this disc in the catalogue (disc 1)."), std::string::npos) << healthy.err;

    // Slow sectors pass (a warning), but the disc declines: --fail-on-decline makes that status 1.
    const ProcessResult weakArea = scan(slowRule(weak, 1500), { "--fail-on-decline" });
    ASSERT_EQ(weakArea.exitCode, 1) << weakArea.describe() << weakArea.err;
    EXPECT_NE(weakArea.err.find("weak areas 0 -> 1"), std::string::npos) << weakArea.err;
    EXPECT_NE(weakArea.err.find("declining: a weak area"), std::string::npos) << weakArea.err;

    const ProcessResult grown
        = scan(slowRule(weak, 1500) + slowRule(weak + 1, 1500) + slowRule(weak + 3, 1500) + failRule(weak + 2, 1));
    EXPECT_EQ(grown.exitCode, 1) << grown.describe() << grown.err;
    EXPECT_NE(grown.err.find("bad sectors 0 -> 1"), std::string::npos) << grown.err;

    const ProcessResult list = history({ "--json" });
    EXPECT_EQ(list.exitCode, 1) << list.err; // a disc of the list declines
    const QJsonArray discs = parseReport(list.out)["discs"].toArray();
    ASSERT_EQ(discs.size(), 1) << list.out;
    EXPECT_EQ(text(discs[0].toObject()["label"]), "Holiday 2019");
    EXPECT_EQ(text(discs[0].toObject()["trend"]), "declining");
    EXPECT_EQ(text(discs[0].toObject()["edition"].toObject()["volumeLabel"]), "HOLIDAY");

    const ProcessResult one = history({ "--json", "Holiday 2019" });
    EXPECT_EQ(one.exitCode, 1) << one.err;
    const QJsonObject disc = parseReport(one.out);
    const QJsonArray scans = disc["scans"].toArray();
    ASSERT_EQ(scans.size(), 3) << one.out;
    EXPECT_EQ(scans[0].toObject()["badSectors"].toInt(), 0);
    EXPECT_EQ(scans[1].toObject()["weakAreas"].toInt(), 1);
    EXPECT_EQ(scans[2].toObject()["badSectors"].toInt(), 1);
    // The bad sector is named where it lies, in sectors of the medium.
    bool badNamed = false;
    for (const auto& finding : disc["disc"].toObject()["decline"].toArray()) {
        const QJsonObject f = finding.toObject();
        if (text(f["rule"]) == "bad-sectors-grown") {
            badNamed = true;
            EXPECT_EQ(text(f["where"]).rfind("sector " + std::to_string(weak + 2) + " ", 0), 0u) << text(f["where"]);
        }
    }
    EXPECT_TRUE(badNamed) << one.out;

    const ProcessResult textList = history({ "Holiday 2019" });
    EXPECT_NE(textList.out.find("Declining:"), std::string::npos) << textList.out;
    EXPECT_NE(textList.out.find("sector " + std::to_string(weak + 2)), std::string::npos) << textList.out;
}

} // namespace
} // namespace orbitest::test
