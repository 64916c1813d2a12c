/*
 * Provides two D-Bus notification servers for the tests, each on a session-bus connection of its
 * own and each claiming org.freedesktop.Notifications. FakeNotificationServer exports itself at
 * /org/freedesktop/Notifications and records every Notify and CloseNotification. While holding, it
 * keeps each Notify call so that releaseReplies() answers them later. Its flags turn Notify or
 * GetServerInformation into delayed replies that are never sent. HungNotificationServer exports an
 * object whose thread never starts, so no call to it is answered.
 */
#include "FakeNotificationServer.h"

#include <QDBusConnectionInterface>
#include <gtest/gtest.h>

namespace {
// Never reset, so every server made in one test process gets a distinct connection name.
int servers = 0;
}

// The connection name carries the incremented counter, so the third server connects as
// fake-notification-server-3. connection_ keeps that name for the destructor's disconnect.
FakeNotificationServer::FakeNotificationServer(QStringList capabilities, Taking taking)
    : bus_(QDBusConnection::connectToBus(
          QDBusConnection::SessionBus,
          QStringLiteral("fake-notification-server-%1").arg(++servers))),
      capabilities_(std::move(capabilities)), connection_(bus_.name()) {
    EXPECT_TRUE(bus_.isConnected());
    // With beforeServing the name is owned but nothing is exported, so calls fail with an error
    // until serve() is called.
    if (taking != Taking::beforeServing) {
        serve();
    }
    // ReplaceExistingService takes the name from its current owner. DontQueueService fails rather
    // than waiting in line. AllowReplacement lets a later server take the name from this one.
    EXPECT_EQ(bus_.interface()
                  ->registerService(QStringLiteral("org.freedesktop.Notifications"),
                                    taking == Taking::over
                                        ? QDBusConnectionInterface::ReplaceExistingService
                                        : QDBusConnectionInterface::DontQueueService,
                                    QDBusConnectionInterface::AllowReplacement)
                  .value(),
              QDBusConnectionInterface::ServiceRegistered);
}

FakeNotificationServer::~FakeNotificationServer() {
    bus_.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    bus_.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(connection_);
}

void FakeNotificationServer::serve() {
    EXPECT_TRUE(
        bus_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
}

void FakeNotificationServer::releaseReplies() {
    holding_ = false;
    for (const auto& held : held_) {
        // Replies go out in the order the calls were held, each carrying the id Notify assigned.
        bus_.send(held.call.createReply(QVariant::fromValue(held.id)));
    }
    held_.clear();
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                    const QString& summary, const QString& body,
                                    const QStringList& actions, const QVariantMap& hints,
                                    int expireTimeout) {
    // The call is not recorded, so the caller waits until its own time-out and nothing counts as
    // shown.
    if (!answersNotify_) {
        setDelayedReply(true); // and never sent
        return 0;
    }
    // A nonzero replacesId such as 4 is reused as the id without advancing nextId_. Otherwise ids
    // run 1, 2, 3 and so on.
    const uint id = replacesId != 0 ? replacesId : nextId_++;
    notified_.push_back(
        {appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout, id});
    // The call is recorded before it is held, so notified() shows it while its reply is still
    // outstanding.
    if (holding_) {
        setDelayedReply(true);
        held_.push_back({message(), id});
        return 0;
    }
    return id;
}

void FakeNotificationServer::CloseNotification(uint id) {
    closed_.push_back(id);
    // In the notification protocol, reason 3 means closed by a CloseNotification call.
    emit NotificationClosed(id, 3);
}

QStringList FakeNotificationServer::GetCapabilities() {
    return capabilities_;
}

QString FakeNotificationServer::GetServerInformation(QString& vendor, QString& version,
                                                     QString& protocolVersion) {
    if (!answersInformation_) {
        setDelayedReply(true); // and never sent
        return {};
    }
    vendor = QStringLiteral("Dewlight tests");
    version = QStringLiteral("1");
    protocolVersion = QStringLiteral("1.2");
    return QStringLiteral("fake-notifications");
}

HungNotificationServer::HungNotificationServer()
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                         QStringLiteral("hung-notification-server"))) {
    EXPECT_TRUE(bus_.isConnected());
    // Never started: the calls Qt hands to the object's thread wait there for good.
    object_ = new FrozenNotifications();
    object_->moveToThread(&frozen_);
    EXPECT_TRUE(bus_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), object_,
                                    QDBusConnection::ExportAllSlots));
    // A FakeNotificationServer created with Taking::over can take the name from this one.
    EXPECT_EQ(bus_.interface()
                  ->registerService(QStringLiteral("org.freedesktop.Notifications"),
                                    QDBusConnectionInterface::DontQueueService,
                                    QDBusConnectionInterface::AllowReplacement)
                  .value(),
              QDBusConnectionInterface::ServiceRegistered);
}

HungNotificationServer::~HungNotificationServer() {
    bus_.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(QStringLiteral("hung-notification-server"));
    delete object_; // its thread never ran: nothing of it is in use
}
