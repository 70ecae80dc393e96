#include "RunNotifier.h"

#include "AppLook.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace orbitest {

namespace {

const QString NotificationService = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationPath = QStringLiteral("/org/freedesktop/Notifications");
// The action a notification server invokes when the notification itself is clicked.
const QString DefaultAction = QStringLiteral("default");
// The freedesktop urgency levels (a byte in the hints).
constexpr uchar NormalUrgency = 1;
constexpr uchar CriticalUrgency = 2;

} // namespace

RunNotice runNotice(
    const QString& caption, const std::string& drive, const std::string& summary, bool failed, bool stopped)
{
    QString command = caption;
    command.remove(QLatin1Char('&'));
    if (command.endsWith(QStringLiteral(" ...")))
        command.chop(4);
    RunNotice notice;
    notice.title = QStringLiteral("Orbitest: ") + command;
    if (!drive.empty())
        notice.title += QStringLiteral(" on ") + QString::fromStdString(drive) + QLatin1Char(':');
    // Every line of the summary: the first often says only how much was read, the verdict
    // (damaged, lost, bad sectors, not completed) follows it.
    notice.body = QString::fromStdString(summary).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed();
    if (stopped && !notice.body.contains(QStringLiteral("not completed")))
        notice.body += QStringLiteral("\nStopped before the end.");
    notice.failed = failed || stopped;
    return notice;
}

RunNotifier::RunNotifier(QWidget* window)
    : QObject(window)
    , m_window(window)
{
}

void RunNotifier::notify(const RunNotice& notice)
{
    QApplication::alert(m_window);
    if (!sendNotification(notice))
        showTrayMessage(notice);
}

bool RunNotifier::sendNotification(const RunNotice& notice)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(NotificationService))
        return false;
    if (!m_listening) {
        // Qt D-Bus binds a bus signal to a slot only by its signature.
        m_listening = bus.connect(NotificationService, NotificationPath, NotificationService,
            QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
    }
    QDBusMessage notify = QDBusMessage::createMethodCall(
        NotificationService, NotificationPath, NotificationService, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(notice.failed ? CriticalUrgency : NormalUrgency));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("io.github.orbitest.Orbitest"));
    notify << QStringLiteral("Orbitest") << m_shownId << QStringLiteral("io.github.orbitest.Orbitest") << notice.title
           << notice.body << QStringList { DefaultAction, QStringLiteral("Show Orbitest") } << hints << -1;
    // The id comes back later; the window never waits for it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<uint> reply = *call;
        if (!reply.isError())
            m_shownId = reply.value();
        call->deleteLater();
    });
    return true;
}

void RunNotifier::actionInvoked(uint id, const QString& action)
{
    if (id == m_shownId && id != 0 && action == DefaultAction)
        bringWindowBack();
}

void RunNotifier::bringWindowBack()
{
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void RunNotifier::showTrayMessage(const RunNotice& notice)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // An icon of its own for the message, gone a while after it; a click on it brings the window back.
    auto* tray = new QSystemTrayIcon(programIcon(), m_window);
    connect(tray, &QSystemTrayIcon::messageClicked, this, &RunNotifier::bringWindowBack);
    tray->show();
    tray->showMessage(
        notice.title, notice.body, notice.failed ? QSystemTrayIcon::Critical : QSystemTrayIcon::Information);
    QTimer::singleShot(15000, tray, &QObject::deleteLater);
}

} // namespace orbitest
