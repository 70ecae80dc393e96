// A report written as it is made (OutputFile's producer, as orbitest-cli writes it) holds the
// bytes of the report made whole in memory (as the window's Save report makes it); a failed
// write or a producer that throws leaves no half of a replaced file.
#include "report/Report.h"
#include "report/file/OutputFile.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace orbitest::test {
namespace {

// Enough entries for many pieces of 64 KiB, with bytes the JSON has to escape or replace.
Report largeReport()
{
    Report report;
    report.command = "full";
    report.drive = std::string(1, 'E');
    report.scanRoot = report.drive + ":\\";
    for (int i = 0; i < 20000; ++i) {
        std::string entry = "E:\\dir\\\"quoted\"\\file\x01\xff";
        entry += std::to_string(i);
        report.passed.append(entry);
    }
    report.failed = { "E:\\bad\\", "E:\\bad.bin" };
    report.summary = "Done.\r\nAll read.";
    report.messages = { "a box" };
    report.date = "2027-01-04T23:00:00Z";
    return report;
}

std::string whole(const Report& report, bool json)
{
    std::ostringstream out;
    if (json)
        writeJson(out, report);
    else
        writeText(out, report);
    return out.str();
}

OutputFile::Producer producerOf(const Report& report, bool json)
{
    return [&report, json](std::ostream& out) {
        if (json)
            writeJson(out, report);
        else
            writeText(out, report);
    };
}

TEST(StreamedReport, AFileAndAPipeGetTheBytesOfTheWholeReport)
{
    const Report report = largeReport();
    TempTree tree;
    for (const bool json : { true, false }) {
        const std::string expected = whole(report, json);
        ASSERT_GT(expected.size(), 4u * 64 * 1024);

        OutputFile file(tree.path("report.txt"));
        ASSERT_EQ(file.write(producerOf(report, json)), "");
        EXPECT_EQ(tree.read("report.txt"), expected);

        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        std::string read;
        std::thread reader([&] {
            char buffer[4096];
            for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
                read.append(buffer, static_cast<std::size_t>(n));
        });
        EXPECT_EQ(writeToDescriptor(pipe[1], producerOf(report, json), [] { return false; }), 0);
        ::close(pipe[1]);
        reader.join();
        ::close(pipe[0]);
        EXPECT_EQ(read, expected);
    }
}

TEST(StreamedReport, AProducerThatThrowsLeavesTheOldFileAndNoTemporaryOne)
{
    TempTree tree;
    tree.file("report.txt", "the old report\n");
    OutputFile file(tree.path("report.txt"));
    const auto failing = [](std::ostream& out) {
        out << std::string(200000, 'x');
        throw std::runtime_error("out of memory");
    };
    EXPECT_THROW((void)file.write(failing), std::runtime_error);
    EXPECT_EQ(tree.read("report.txt"), "the old report\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.root()), {}), 1);
}

TEST(StreamedReport, AFailedWriteIsReportedAndTheRestDropped)
{
    const Report report = largeReport();
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    OutputFile full("/dev/full");
    const std::string error = full.write(producerOf(report, true));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
}

} // namespace
} // namespace orbitest::test
