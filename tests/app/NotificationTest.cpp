// The notice of a run that ends while the user works in another window, through a real session
// bus (dbus-run-session starts one for this test) and a notification server of the test's own on
// it: the title names the command and the drive, the body gives the verdict, the urgency is
// critical when something failed, and the notification's default action brings the window back.
#include "support/AppTest.h"

#include "app/RunNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

namespace orbitest::test {

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

// The notification server: records every Notify and answers it with a fresh id.
class FakeNotificationServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Shown {
        QString title;
        QString body;
        QStringList actions;
        QVariantMap hints;
        uint id = 0;
    };
    std::vector<Shown> shown;

public slots:
    uint Notify(const QString& /*application*/, uint /*replaces*/, const QString& /*icon*/, const QString& title,
        const QString& body, const QStringList& actions, const QVariantMap& hints, int /*timeout*/)
    {
        shown.push_back({ title, body, actions, hints, static_cast<uint>(shown.size() + 100) });
        return shown.back().id;
    }
    QStringList GetCapabilities() { return { QStringLiteral("actions"), QStringLiteral("body") }; }
};

class NotificationTest : public AppTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void theNoticeGivesTheVerdict_data();
    void theNoticeGivesTheVerdict();
    void theDefaultActionBringsTheWindowBack();

private:
    // A window over the disc whose full scan ran while another window was the active one, once
    // the server has been sent its notice (the last of m_fake.shown).
    void scanInTheBackground(std::unique_ptr<MainWindow>& window);

    QDBusConnection m_server = QDBusConnection(QString());
    FakeNotificationServer m_fake;
    bool m_haveBus = false;
};

void NotificationTest::initTestCase()
{
    // A connection of its own, as a notification daemon is a program of its own.
    m_server = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fakeNotificationServer"));
    m_haveBus = m_server.isConnected();
    if (!m_haveBus)
        return;
    QVERIFY(m_server.registerObject(Path, &m_fake, QDBusConnection::ExportAllSlots));
    QVERIFY(m_server.registerService(Service));
}

void NotificationTest::cleanupTestCase()
{
    if (m_haveBus)
        m_server.unregisterService(Service);
    QDBusConnection::disconnectFromBus(QStringLiteral("fakeNotificationServer"));
}

void NotificationTest::scanInTheBackground(std::unique_ptr<MainWindow>& window)
{
    m_config->storeSettings(3, 2, "E", 0);
    window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    const std::size_t before = m_fake.shown.size();
    QVERIFY(runToEnd(*window, control<QAction>(window, "fullScanAction")));
    QTRY_VERIFY_WITH_TIMEOUT(m_fake.shown.size() > before, 5000);
}

void NotificationTest::theNoticeGivesTheVerdict_data()
{
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QString>("body");
    QTest::addColumn<uchar>("urgency");
    QTest::newRow("a clean disc")
        << false << "On drive E: scaned 3009 Bytes and it has no errors on directory or file structure." << uchar(1);
    QTest::newRow("a disc with a damaged file")
        << true << "On E: drive scaned 3009 Bytes.\nYou have 0. directory and 1. file(s) that are damaged !"
        << uchar(2);
}

void NotificationTest::theNoticeGivesTheVerdict()
{
    if (!m_haveBus)
        QSKIP("no session bus (run under dbus-run-session)");
    QFETCH(bool, damaged);
    QFETCH(QString, body);
    QFETCH(uchar, urgency);
    if (damaged)
        m_disc->link("Data/gone.txt", "nowhere.txt"); // a dangling link fails its open
    std::unique_ptr<MainWindow> window;
    scanInTheBackground(window);
    if (QTest::currentTestFailed())
        return;
    const FakeNotificationServer::Shown notice = m_fake.shown.back();

    QCOMPARE(notice.title, QStringLiteral("Orbitest: Full scan whole CD on E:"));
    QCOMPARE(notice.body, body);
    QCOMPARE(notice.hints.value(QStringLiteral("urgency")).value<uchar>(), urgency);
    QVERIFY(notice.actions.contains(QStringLiteral("default")));
}

void NotificationTest::theDefaultActionBringsTheWindowBack()
{
    if (!m_haveBus)
        QSKIP("no session bus (run under dbus-run-session)");
    std::unique_ptr<MainWindow> window;
    scanInTheBackground(window);
    if (QTest::currentTestFailed())
        return;
    const FakeNotificationServer::Shown notice = m_fake.shown.back();
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    QVERIFY(!window->isActiveWindow());

    // A click on another notice's action is not this window's.
    QDBusMessage other = QDBusMessage::createSignal(Path, Service, QStringLiteral("ActionInvoked"));
    other << notice.id + 1 << QStringLiteral("default");
    QVERIFY(m_server.send(other));
    QTest::qWait(200);
    QVERIFY(!window->isActiveWindow());

    QDBusMessage clicked = QDBusMessage::createSignal(Path, Service, QStringLiteral("ActionInvoked"));
    clicked << notice.id << QStringLiteral("default");
    QVERIFY(m_server.send(clicked));
    QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), 5000);
}

} // namespace orbitest::test

QTEST_MAIN(orbitest::test::NotificationTest)
#include "NotificationTest.moc"
