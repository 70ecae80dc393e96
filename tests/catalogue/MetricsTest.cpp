// The Prometheus text file: the run's figures labelled by drive and command only, the series of
// other drives and commands kept, label values escaped, the file replaced whole.
#include "catalogue/Metrics.h"

#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace orbitest {
namespace {

// Metrics text is built from the text before it and one run, then searched for whole sample lines.
// The runs differ only in drive letter and command, the two labels that tell one series from
// another. metricsText is tested by feeding its result back in as the earlier text, and
// writeMetrics by writing twice to the same path, where the second run must keep the series of the
// first.
ScanRecord runOn(const std::string& letter, const std::string& command)
{
    ScanRecord run;
    run.drive.letter = letter;
    run.command = command;
    run.seconds = 12.5;
    run.bytesRead = 700'000'000;
    run.counts.failedFiles = 2;
    run.counts.failedDirectories = 1;
    run.badSectors = 4;
    run.weakRanges = { { 0, 2048, 300'000'000 } };
    run.edition.volumeLabel = "NEVER_A_LABEL"; // a disc is never a label: its values are unbounded
    return run;
}

TEST(Metrics, TheRunsFiguresByDriveAndCommandAndTheOtherSeriesKept)
{
    // The empty text stands for a file that does not exist yet.
    const std::string first = metricsText("", runOn("E", "full"), 1700000000);
    EXPECT_NE(
        first.find("orbitest_last_run_timestamp_seconds{drive=\"E\",command=\"full\"} 1700000000\n"), std::string::npos)
        << first;
    EXPECT_NE(first.find("orbitest_last_run_duration_seconds{drive=\"E\",command=\"full\"} 12.5\n"), std::string::npos);
    // Written with all its digits, not in the form 7e+08.
    EXPECT_NE(first.find("orbitest_last_run_bytes_read{drive=\"E\",command=\"full\"} 700000000\n"), std::string::npos);
    // Files and directories are added: 2 + 1 = 3.
    EXPECT_NE(first.find("orbitest_last_run_entries_failed{drive=\"E\",command=\"full\"} 3\n"), std::string::npos);
    // Counts the ranges, not their bytes: runOn gives one.
    EXPECT_NE(first.find("orbitest_last_run_weak_areas{drive=\"E\",command=\"full\"} 1\n"), std::string::npos);
    EXPECT_NE(first.find("orbitest_last_run_bad_sectors{drive=\"E\",command=\"full\"} 4\n"), std::string::npos);
    EXPECT_NE(first.find("# TYPE orbitest_last_run_bad_sectors gauge\n"), std::string::npos);
    EXPECT_EQ(first.find("NEVER_A_LABEL"), std::string::npos);

    // Another drive's run keeps E's series; E's next run replaces its own.
    const std::string second = metricsText(first, runOn("F", "surface"), 1700000100);
    EXPECT_NE(second.find("{drive=\"E\",command=\"full\"} 1700000000\n"), std::string::npos) << second;
    EXPECT_NE(second.find("{drive=\"F\",command=\"surface\"} 1700000100\n"), std::string::npos);
    const std::string third = metricsText(second, runOn("E", "full"), 1700000200);
    // The old sample must be gone, not merely followed by the new one, or the same series would
    // stand twice in the file.
    EXPECT_EQ(third.find("{drive=\"E\",command=\"full\"} 1700000000\n"), std::string::npos) << third;
    EXPECT_NE(third.find("{drive=\"E\",command=\"full\"} 1700000200\n"), std::string::npos);
    // The first and the last place are the same, so the HELP line was not repeated while three
    // runs were merged.
    EXPECT_EQ(third.find("# HELP orbitest_last_run_bad_sectors"), third.rfind("# HELP orbitest_last_run_bad_sectors"));
}

TEST(Metrics, LabelValuesAreEscapedAndTheFileIsWrittenWhole)
{
    // The quote, the backslash and the line feed each become two characters. A raw line feed would
    // break the sample into two lines.
    EXPECT_NE(metricsText("", runOn("E", "a\"b\\c\nd"), 1).find("command=\"a\\\"b\\\\c\\nd\"}"), std::string::npos);
    test::TempTree tree;
    const std::string path = tree.path("orbitest.prom");
    // An empty string means success; otherwise the text says what failed.
    ASSERT_EQ(writeMetrics(path, runOn("E", "full"), 1700000000), "");
    ASSERT_EQ(writeMetrics(path, runOn("F", "full"), 1700000001), "");
    std::ifstream in(path);
    const std::string text { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    EXPECT_NE(text.find("{drive=\"E\",command=\"full\"} 1700000000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("{drive=\"F\",command=\"full\"} 1700000001\n"), std::string::npos);
    // The folder is not made on the way: the write fails and gives an error.
    EXPECT_NE(writeMetrics(tree.path("no/such/folder/x.prom"), runOn("E", "full"), 1), "");
}

} // namespace
} // namespace orbitest
