/*
 * Writes a finished report to a stream, either as lines for a reader or as one JSON object. The
 * text form leaves out the command, drive, scan root, byte total, messages and stopped flag, which
 * only the JSON form carries.
 */
#include "Report.h"

#include "Json.h"
#include "Printable.h"

namespace orbitest::cli {

void writeText(std::ostream& out, const Report& report)
{
    // Passed entries come first, then failed ones, each group in the order the report holds it.
    for (const auto& entry : report.tested)
        out << "PASS " << printable(entry) << '\n';
    for (const auto& entry : report.netested)
        out << "FAIL " << printable(entry) << '\n';
    out << "Directory1: " << report.counters.Directory1 << '\n'
        << "Files1: " << report.counters.Files1 << '\n'
        << "Directory2: " << report.counters.Directory2 << '\n'
        << "Files2: " << report.counters.Files2 << '\n'
        << printableLines(report.summary) << '\n';
}

namespace {

// A comma precedes each item but the first, so an empty list gives [].
void writeArray(std::ostream& out, const std::vector<std::string>& items)
{
    out << '[';
    for (std::size_t i = 0; i < items.size(); ++i)
        out << (i ? "," : "") << jsonString(items[i]);
    out << ']';
}

} // namespace

// The object is put together by hand on one line, so strings must go through jsonString to stay
// valid JSON. The counters are written as strings too; totalBytes is a bare number.
void writeJson(std::ostream& out, const Report& report)
{
    const CounterCaptions& c = report.counters;
    out << "{\"command\":" << jsonString(report.command) << ",\"drive\":" << jsonString(report.drive)
        << ",\"scanRoot\":" << jsonString(report.scanRoot) << ",\"tested\":";
    writeArray(out, report.tested);
    out << ",\"netested\":";
    writeArray(out, report.netested);
    out << ",\"counters\":{\"Directory1\":" << jsonString(c.Directory1) << ",\"Files1\":" << jsonString(c.Files1)
        << ",\"Directory2\":" << jsonString(c.Directory2) << ",\"Files2\":" << jsonString(c.Files2) << '}'
        << ",\"totalBytes\":" << report.totalBytes << ",\"summary\":" << jsonString(report.summary) << ",\"messages\":";
    writeArray(out, report.messages);
    out << ",\"stopped\":" << (report.stopped ? "true" : "false") << "}\n";
}

} // namespace orbitest::cli
