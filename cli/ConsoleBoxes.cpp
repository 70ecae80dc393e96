#include "ConsoleBoxes.h"

#include "commands/LossSummary.h"
#include "report/Printable.h"

#include <cstdio>

namespace orbitest::cli {

void ConsoleBoxes::plain(const std::string& text)
{
    message(text);
}

bool ConsoleBoxes::confirm(const std::string&)
{
    return false;
}

void ConsoleBoxes::errorReport(const std::string& text)
{
    message(text);
}

void ConsoleBoxes::message(const std::string& text)
{
    // What is lost comes with the summary, at the end of the report.
    if (text.starts_with(LossHeading))
        return;
    if (m_view)
        m_view->finish();
    std::fprintf(stderr, "orbitest-cli: %s\n", printableLines(text).c_str());
}

} // namespace orbitest::cli
