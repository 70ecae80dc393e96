#pragma once

#include "engine/ScanView.h"

class QWidget;

namespace orbitest {

// The message boxes as real modal boxes over the main window: the plain box and the standard
// error report titled with the application title ("Orbitest"), the stop question titled
// "Confirm" (Yes default, Escape answers No), the summaries titled "Information".
class WidgetMessageBoxes final : public MessageBoxes {
public:
    explicit WidgetMessageBoxes(QWidget* parent)
        : m_parent(parent)
    {
    }

    void plain(const std::string& text) override;
    [[nodiscard]] bool confirm(const std::string& text) override;
    void information(const std::string& text) override;
    void errorReport(const std::string& text) override;

private:
    QWidget* m_parent;
};

// Where the window sends its message boxes: the real boxes, or whatever a test put in their
// place. Once the window has been asked to close while a command runs, every box closes at once
// as if cancelled: nothing is shown, the stop question answers No.
class MessageBoxRelay final : public MessageBoxes {
public:
    explicit MessageBoxRelay(MessageBoxes* target)
        : m_target(target)
    {
    }

    void setTarget(MessageBoxes* target) { m_target = target; }
    [[nodiscard]] MessageBoxes* target() const { return m_target; }
    void setCancelAll(bool cancel) { m_cancelAll = cancel; }

    void plain(const std::string& text) override;
    [[nodiscard]] bool confirm(const std::string& text) override;
    void information(const std::string& text) override;
    void errorReport(const std::string& text) override;

private:
    MessageBoxes* m_target;
    bool m_cancelAll = false;
};

} // namespace orbitest
