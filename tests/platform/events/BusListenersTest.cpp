// Runs under dbus-run-session: the session bus here is a private one; the real system bus is
// made unreachable before anything connects.
#include "platform/events/LiveSystemEvents.h"
#include "platform/events/SleepWatcher.h"
#include "platform/events/TimeZoneWatcher.h"
#include "platform/runtime/EventLoop.h"
#include "tests/support/ClockWait.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WarningLog.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

using namespace DewlightPlatform;

namespace {

[[maybe_unused]] const bool systemBusUnreachable =
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/dewlight-test-bus");

// Notes that a signal came through.
class Arrival final : public QObject {
    Q_OBJECT
public:
    bool arrived = false;
public slots:
    void note() { arrived = true; }
};

// Stands in for logind and timedated: a connection of its own that owns their names and sends
// their signals.
class FakeSystemServices {
public:
    FakeSystemServices()
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)) {
        EXPECT_TRUE(bus_.isConnected());
        EXPECT_TRUE(bus_.registerService(QStringLiteral("org.freedesktop.login1")));
        EXPECT_TRUE(bus_.registerService(QStringLiteral("org.freedesktop.timedate1")));
    }
    ~FakeSystemServices() { QDBusConnection::disconnectFromBus(connectionName); }

    // Call once the listeners are connected, before sending them anything. Qt's default session
    // connection holds back what it receives until the event loop first runs, and as it lets go,
    // a message arriving at that moment is delivered ahead of those held back: signals sent
    // earlier could reach the listeners out of order. A signal of our own that came through
    // shows that the connection now delivers as it receives.
    bool reach(QDBusConnection listeners) {
        const auto path = QStringLiteral("/org/dewlight/test");
        const auto interface = QStringLiteral("org.dewlight.Test");
        const auto member = QStringLiteral("Ping");
        Arrival arrival;
        if (!listeners.connect(bus_.baseService(), path, interface, member, &arrival,
                               SLOT(note()))) {
            return false;
        }
        // A round trip on the listeners' connection: the bus has their rule before the ping.
        listeners.interface()->isServiceRegistered(bus_.baseService());
        EXPECT_TRUE(bus_.send(QDBusMessage::createSignal(path, interface, member)));
        const bool reached = DewlightTest::runUntil([&] { return arrival.arrived; });
        listeners.disconnect(bus_.baseService(), path, interface, member, &arrival, SLOT(note()));
        return reached;
    }

    void prepareForSleep(bool goingToSleep) {
        auto message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                  QStringLiteral("org.freedesktop.login1.Manager"),
                                                  QStringLiteral("PrepareForSleep"));
        message << goingToSleep;
        EXPECT_TRUE(bus_.send(message));
    }

    void propertiesChanged(const QVariantMap& changed, const QStringList& invalidated = {},
                           const QString& interface = QStringLiteral("org.freedesktop.timedate1")) {
        auto message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/timedate1"),
                                                  QStringLiteral("org.freedesktop.DBus.Properties"),
                                                  QStringLiteral("PropertiesChanged"));
        message << interface << QVariant::fromValue(changed) << QVariant::fromValue(invalidated);
        EXPECT_TRUE(bus_.send(message));
    }

private:
    static constexpr const char* connectionName = "fake-system-services";
    QDBusConnection bus_;
};

void linkZone(const QTemporaryDir& folder, const QString& target) {
    const QString localtime = QDir(folder.path()).filePath(QStringLiteral("localtime"));
    const QString staged = localtime + QStringLiteral(".new");
    ASSERT_TRUE(QFile::link(target, staged));
    ASSERT_EQ(std::rename(QFile::encodeName(staged).constData(),
                          QFile::encodeName(localtime).constData()),
              0);
}

TEST(BusListeners, RunOnAPrivateBus) {
    EXPECT_NE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray("disabled:"));
    EXPECT_TRUE(QDBusConnection::sessionBus().isConnected());
    EXPECT_FALSE(QDBusConnection::systemBus().isConnected());
}

// The application says once that there is no system bus; its listeners add nothing to it. (A
// busy machine may add a line of its own, about the file watch it has no instance for.)
TEST(BusListeners, WithoutASystemBusListenToNothingAndSayNothing) {
    QTemporaryDir etc;
    linkZone(etc, QStringLiteral("/usr/share/zoneinfo/Etc/UTC"));
    DewlightTest::WarningLog log;
    FakeClock clock;
    SleepWatcher sleep(QDBusConnection::systemBus());
    TimeZoneWatcher zone(etc.path(), QDBusConnection::systemBus(), clock, [] {});
    EXPECT_FALSE(sleep.isListening());
    EXPECT_FALSE(zone.isListeningToTimedated());
    std::vector<std::string> aboutTheBus;
    std::copy_if(
        log.lines.begin(), log.lines.end(), std::back_inserter(aboutTheBus),
        [](const std::string& line) { return line.find("file watch") == std::string::npos; });
    EXPECT_EQ(aboutTheBus, std::vector<std::string>());
}

TEST(SleepWatcher, OnlyTheEndOfASleepIsAWake) {
    FakeSystemServices services;
    SleepWatcher watcher(QDBusConnection::sessionBus());
    ASSERT_TRUE(watcher.isListening());
    int wakes = 0;
    QObject::connect(&watcher, &SleepWatcher::woke, [&] { ++wakes; });
    ASSERT_TRUE(services.reach(QDBusConnection::sessionBus()));
    services.prepareForSleep(true);
    services.prepareForSleep(false);
    ASSERT_TRUE(DewlightTest::runUntil([&] { return wakes > 0; }));
    services.prepareForSleep(true);
    // A ping sent after them came through, and the turns it brought ran: whatever they were to
    // bring has come.
    ASSERT_TRUE(services.reach(QDBusConnection::sessionBus()));
    runUntilIdle();
    EXPECT_EQ(wakes, 1);
}

TEST(TimeZoneWatcher, TimedatedZoneCountsOnlyWhenItDiffers) {
    FakeSystemServices services;
    QTemporaryDir etc;
    linkZone(etc, QStringLiteral("/usr/share/zoneinfo/Etc/UTC"));
    int refreshes = 0;
    std::vector<QString> seen;
    FakeClock clock;
    TimeZoneWatcher watcher(etc.path(), QDBusConnection::sessionBus(), clock, [&] { ++refreshes; });
    ASSERT_TRUE(watcher.isListeningToTimedated());
    QObject::connect(&watcher, &TimeZoneWatcher::timeZoneChanged,
                     [&] { seen.push_back(watcher.zone()); });
    ASSERT_TRUE(services.reach(QDBusConnection::sessionBus()));
    const QVariantMap paris{{QStringLiteral("Timezone"), QStringLiteral("Europe/Paris")}};
    services.propertiesChanged(paris, {}, QStringLiteral("org.freedesktop.timedate1.Other"));
    services.propertiesChanged({{QStringLiteral("Timezone"), QStringLiteral("Etc/UTC")}});
    services.propertiesChanged({{QStringLiteral("NTP"), true}});
    services.propertiesChanged(paris);
    ASSERT_TRUE(DewlightTest::runUntil([&] { return !seen.empty(); }));
    services.propertiesChanged(paris);
    // Only invalidated: the folder says what the zone is now.
    services.propertiesChanged({}, {QStringLiteral("Timezone")});
    ASSERT_TRUE(DewlightTest::runUntil([&] { return seen.size() >= 2; }));
    ASSERT_TRUE(services.reach(QDBusConnection::sessionBus()));
    runUntilIdle();
    EXPECT_EQ(seen, (std::vector<QString>{"Europe/Paris", "Etc/UTC"}));
    EXPECT_EQ(refreshes, 2);
}

TEST(LiveSystemEvents, GathersTheMachinesEvents) {
    FakeSystemServices services;
    QTemporaryDir etc;
    linkZone(etc, QStringLiteral("/usr/share/zoneinfo/Etc/UTC"));
    FakeClock clock;
    LiveSystemEvents events(*qGuiApp, clock, {QDBusConnection::sessionBus(), etc.path()});
    std::vector<SystemEvent> seen;
    QObject::connect(&events, &SystemEvents::occurred,
                     [&](SystemEvent event) { seen.push_back(event); });
    ASSERT_TRUE(services.reach(QDBusConnection::sessionBus()));

    services.prepareForSleep(false);
    ASSERT_TRUE(DewlightTest::runUntil([&] { return seen.size() == 1; }));
    linkZone(etc, QStringLiteral("/usr/share/zoneinfo/America/Lima"));
    ASSERT_TRUE(DewlightTest::waitUntil(clock, 0.5, [&] { return seen.size() == 2; }));
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    events.reportIdentityChanged();
    ASSERT_TRUE(services.reach(QDBusConnection::sessionBus()));
    runUntilIdle();
    EXPECT_EQ(seen,
              (std::vector<SystemEvent>{SystemEvent::wake, SystemEvent::timeZoneChanged,
                                        SystemEvent::becameActive, SystemEvent::identityChanged}));
}

} // namespace

#include "BusListenersTest.moc"
