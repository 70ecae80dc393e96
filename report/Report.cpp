#include "Report.h"

#include "Json.h"
#include "Printable.h"

namespace orbitest {

void writeText(std::ostream& out, const Report& report)
{
    if (!report.error.empty()) {
        out << "ERROR " << printable(report.error) << '\n';
        return;
    }
    for (const auto& entry : report.passed)
        out << "PASS " << printable(entry) << '\n';
    for (const auto& entry : report.failed)
        out << "FAIL " << printable(entry) << '\n';
    out << "Passed: " << report.counters.passedDirectories << '\n'
        << "Passed: " << report.counters.passedFiles << '\n'
        << "Failed: " << report.counters.failedDirectories << '\n'
        << "Failed: " << report.counters.failedFiles << '\n'
        << printableLines(report.summary) << '\n';
}

void writeSavedText(std::ostream& out, const Report& report)
{
    out << "Orbitest report\n"
        << "Command: " << report.command << '\n'
        << "Drive: " << printable(report.drive) << ": (" << printable(report.scanRoot) << ")\n";
    if (!report.date.empty())
        out << "Date: " << report.date << '\n';
    if (report.stopped)
        out << "Stopped before the end\n";
    for (const auto& message : report.messages)
        out << "Message: " << printableLines(message) << '\n';
    out << '\n';
    writeText(out, report);
}

namespace {

void writeArray(std::ostream& out, const std::vector<std::string>& items)
{
    out << '[';
    for (std::size_t i = 0; i < items.size(); ++i)
        out << (i ? "," : "") << jsonString(items[i]);
    out << ']';
}

void writeContent(std::ostream& out, const ContentReport& content)
{
    out << ",\"content\":{\"ok\":" << content.ok << ",\"mismatched\":";
    writeArray(out, content.mismatched);
    out << ",\"unreadable\":";
    writeArray(out, content.unreadable);
    out << ",\"missing\":";
    writeArray(out, content.missing);
    out << ",\"notCovered\":";
    writeArray(out, content.notCovered);
    out << ",\"badLines\":[";
    for (std::size_t i = 0; i < content.badLines.size(); ++i)
        out << (i ? "," : "") << content.badLines[i];
    out << "],\"checksumList\":" << jsonString(content.checksumList) << '}';
}

} // namespace

void writeJson(std::ostream& out, const Report& report)
{
    const CounterCaptions& c = report.counters;
    out << "{\"command\":" << jsonString(report.command) << ",\"drive\":" << jsonString(report.drive)
        << ",\"scanRoot\":" << jsonString(report.scanRoot);
    if (!report.error.empty()) {
        out << ",\"error\":" << jsonString(report.error) << ",\"messages\":";
        writeArray(out, report.messages);
        out << ",\"stopped\":" << (report.stopped ? "true" : "false");
        if (!report.date.empty())
            out << ",\"date\":" << jsonString(report.date);
        out << "}\n";
        return;
    }
    out << ",\"passed\":";
    writeArray(out, report.passed);
    out << ",\"failed\":";
    writeArray(out, report.failed);
    out << ",\"counters\":{\"passedDirectories\":" << jsonString(c.passedDirectories)
        << ",\"passedFiles\":" << jsonString(c.passedFiles)
        << ",\"failedDirectories\":" << jsonString(c.failedDirectories)
        << ",\"failedFiles\":" << jsonString(c.failedFiles) << '}' << ",\"totalBytes\":" << report.totalBytes
        << ",\"summary\":" << jsonString(report.summary) << ",\"messages\":";
    writeArray(out, report.messages);
    out << ",\"stopped\":" << (report.stopped ? "true" : "false");
    if (!report.date.empty())
        out << ",\"date\":" << jsonString(report.date);
    if (report.content)
        writeContent(out, *report.content);
    out << "}\n";
}

} // namespace orbitest
