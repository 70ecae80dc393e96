#pragma once

#include "TerminalView.h"

#include "engine/ScanView.h"

#include <string>
#include <vector>

namespace orbitest::cli {

// The message boxes of a run without a window. The summary (the information box) is kept for
// the report; every other box is kept in messages() and written to standard error at once, so
// a long run shows its trouble when it happens, but for what is lost (lossSummary), which the
// report shows after the summary. Nobody answers a confirmation: the command
// line stops by signal, never by the stop question, so confirm() says No.
class ConsoleBoxes final : public MessageBoxes {
public:
    void plain(const std::string& text) override;
    [[nodiscard]] bool confirm(const std::string& text) override;
    void information(const std::string& text) override { m_summary = text; }
    void errorReport(const std::string& text) override;

    // The progress line is cleared before a message is written.
    void setView(TerminalView* view) { m_view = view; }

    [[nodiscard]] const std::vector<std::string>& messages() const { return m_messages; }
    [[nodiscard]] const std::string& summary() const { return m_summary; }

private:
    void message(const std::string& text);

    TerminalView* m_view = nullptr;
    std::vector<std::string> m_messages;
    std::string m_summary;
};

} // namespace orbitest::cli
