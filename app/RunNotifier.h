#pragma once

#include <QObject>
#include <QString>

#include <string>

class QWidget;

namespace orbitest {

// What the notice of a run's end says.
struct RunNotice {
    QString title; // the command and the drive: "Orbitest: Full scan whole CD on E:"
    QString body; // the verdict: the summary's lines, then "Stopped before the end." after a stop it does not name
    bool failed = false; // something failed or the run was stopped: the notice is urgent
};

// The notice of a run of the command captioned caption (its menu caption, "&" and a trailing
// " ..." left out) on drive, whose summary box said summary (lines separated by CR LF).
[[nodiscard]] RunNotice runNotice(
    const QString& caption, const std::string& drive, const std::string& summary, bool failed, bool stopped);

// Tells a user who has turned to another window that a run has ended: the window's urgency hint
// (the task bar flashes it), and a desktop notification through the freedesktop notification
// service on the session bus (urgency critical when something failed, normal otherwise; its
// default action brings the window back), or the system tray's message where no such service
// runs. Nothing blocks: the notification is sent without waiting for an answer.
class RunNotifier final : public QObject {
    Q_OBJECT

public:
    // window: what the urgency hint marks and the default action brings back; outlives the notifier.
    explicit RunNotifier(QWidget* window);

    void notify(const RunNotice& notice);

private slots:
    // The notification service's ActionInvoked signal.
    void actionInvoked(uint id, const QString& action);

private:
    bool sendNotification(const RunNotice& notice);
    void showTrayMessage(const RunNotice& notice);
    void bringWindowBack();

    QWidget* m_window;
    uint m_shownId = 0; // the id the service gave the last notification; 0 before it answered
    bool m_listening = false;
};

} // namespace orbitest
