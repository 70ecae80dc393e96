#pragma once

#include <string>

namespace orbitest {

enum class GaugeColor { Yellow, Red, Green };

// Where the walks report: the progress gauge, the activity panel and their yield points.
// The window's worker publishes these to the window; the command line draws a progress line or
// nothing; tests record.
class ScanView {
public:
    virtual ~ScanView() = default;
    // The gauge's value after clamping to 0..100.
    virtual void progressChanged(int progress) = 0;
    virtual void colorChanged(GaugeColor color) = 0;
    virtual void activityChanged(const std::string& text) = 0;
    // A yield point, which the walks reach at fixed places on the thread that runs them: the
    // front end's requests are honoured here (the window's worker holds still while the stop
    // question is open, and a confirmed stop sets stopRequested before it returns). True when
    // it may have taken a while (it held the walk, or ran anything beyond a look at a flag): a
    // read timed across it times again.
    virtual bool yield() = 0;
};

// The message boxes the commands and the reference listing show. The window shows real boxes,
// tests answer them, the command line prints them.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // A plain box: no icon, one OK button, the application's title as caption.
    virtual void plain(const std::string& text) = 0;
    // A confirmation box (title "Confirm", Yes and No); true for Yes.
    [[nodiscard]] virtual bool confirm(const std::string& text) = 0;
    // An information box (title "Information", one OK button).
    virtual void information(const std::string& text) = 0;
    // The standard error report: title "Orbitest", error icon, OK.
    virtual void errorReport(const std::string& text) = 0;
};

// Message boxes that show nothing and answer No; for benchmarks and tests that need none.
class SilentMessageBoxes final : public MessageBoxes {
public:
    void plain(const std::string&) override { }
    bool confirm(const std::string&) override { return false; }
    void information(const std::string&) override { }
    void errorReport(const std::string&) override { }
};

// A view that shows nothing and never yields; for the command line and benchmarks.
class NullScanView final : public ScanView {
public:
    void progressChanged(int) override { }
    void colorChanged(GaugeColor) override { }
    void activityChanged(const std::string&) override { }
    bool yield() override { return false; }
};

} // namespace orbitest
