/*
 * Raises the window's alert, then offers one message to two channels in turn: a false result from
 * the session bus attempt sends the same title and text to a tray icon.
 */
#include "RunNotifier.h"

#include "AppLook.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace orbitest {

namespace {

const QString NotificationService = QStringLiteral("org.freedesktop.Notifications");

bool sendNotification(const QString& title, const QString& text)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(NotificationService))
        return false;
    QDBusMessage notify = QDBusMessage::createMethodCall(NotificationService,
        QStringLiteral("/org/freedesktop/Notifications"), NotificationService, QStringLiteral("Notify"));
    // The argument types form the call's D-Bus signature, so 0u must stay unsigned and -1 signed;
    // 0 replaces no earlier notification and -1 leaves the timeout to the server.
    notify << QStringLiteral("Orbitest") << 0u << QStringLiteral("io.github.orbitest.Orbitest") << title << text
           << QStringList() << QVariantMap() << -1;
    // True means queued, not shown, so a later error from the service brings no tray message.
    return bus.send(notify);
}

void showTrayMessage(QWidget* window, const QString& title, const QString& text)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // An icon of its own for the message, gone a while after it.
    auto* tray = new QSystemTrayIcon(programIcon(), window);
    tray->show();
    tray->showMessage(title, text, QSystemTrayIcon::Information);
    // With tray as the timer's context, a window destroyed earlier takes the icon along and the
    // call is dropped.
    QTimer::singleShot(15000, tray, &QObject::deleteLater);
}

} // namespace

void notifyRunEnded(QWidget* window, const QString& title, const QString& text)
{
    QApplication::alert(window);
    if (!sendNotification(title, text))
        showTrayMessage(window, title, text);
}

} // namespace orbitest
