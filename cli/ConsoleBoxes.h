#pragma once

#include "TerminalView.h"

#include "engine/ScanView.h"

#include <string>

namespace orbitest::cli {

// The message boxes of a run without a window. The summary (the information box) is left to the
// report; every other box is written to standard error at once (the run's record keeps their texts for the
// report), so a long run shows its trouble when it happens, but for what is lost (lossSummary),
// which the report shows after the summary. Nobody answers a confirmation: the command
// line stops by signal, never by the stop question, so confirm() says No.
class ConsoleBoxes final : public MessageBoxes {
public:
    void plain(const std::string& text) override;
    [[nodiscard]] bool confirm(const std::string& text) override;
    void information(const std::string&) override { }
    void errorReport(const std::string& text) override;

    // The progress line is cleared before a message is written.
    void setView(TerminalView* view) { m_view = view; }

private:
    void message(const std::string& text);

    TerminalView* m_view = nullptr;
};

} // namespace orbitest::cli
