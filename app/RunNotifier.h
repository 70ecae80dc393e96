#pragma once

#include <QString>

class QWidget;

namespace orbitest {

// Tells a user who has turned to another window that a run has ended: the window's urgency hint
// (the task bar flashes it), and a desktop notification with the summary's first line, through
// the freedesktop notification service on the session bus, or the system tray's message where no
// such service runs. Nothing blocks: the notification is sent without waiting for an answer.
void notifyRunEnded(QWidget* window, const QString& title, const QString& text);

} // namespace orbitest
