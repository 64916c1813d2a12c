/*
 * Tracks whether the bus's StatusNotifierWatcher reports a registered host, emitting
 * availabilityChanged only when that answer flips. Each query reads the watcher's
 * IsStatusNotifierHostRegistered property asynchronously and tags it with a number taken from
 * question_. A reply counts only if no later query or loss of owner has moved that number on.
 * Queries run at construction, when the watcher service gains an owner, and when a host registers
 * or leaves.
 */
#include "platform/tray/StatusNotifierHost.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace DewlightPlatform {

namespace {
const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
} // namespace

StatusNotifierHost::StatusNotifierHost(QDBusConnection bus) : bus_(std::move(bus)) {
    // Without a connection nothing is watched or asked, so availability never changes.
    if (!bus_.isConnected())
        return;
    const QString service = QString::fromLatin1(watcherService);
    serviceWatcher_ =
        new QDBusServiceWatcher(service, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    // A new owner is a new watcher (a restart): it knows nothing of hosts until asked.
    connect(serviceWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                if (newOwner.isEmpty()) {
                    // Moving the number on discards a reply still pending from the vanished owner,
                    // so it cannot turn availability back on.
                    ++question_;
                    setAvailable(false);
                } else {
                    query();
                }
            });
    // A host registering or leaving: ask again, since other hosts may still be there.
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus_.connect(service, QString::fromLatin1(watcherPath), watcherInterface,
                     QString::fromLatin1(signal), this, SLOT(onHostsChanged()));
    query();
}

StatusNotifierHost::~StatusNotifierHost() = default;

void StatusNotifierHost::onHostsChanged() {
    query();
}

void StatusNotifierHost::query() {
    const std::uint64_t question = ++question_;
    QDBusMessage get = QDBusMessage::createMethodCall(
        QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << watcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(get, 3000), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, question](QDBusPendingCallWatcher* call) {
                // Freed even when the reply is stale, so no watcher is left behind.
                call->deleteLater();
                if (question != question_)
                    return;
                const QDBusPendingReply<QDBusVariant> reply = *call;
                // An error reply, including the three-second timeout, counts as no host.
                setAvailable(!reply.isError() && reply.value().variant().toBool());
            });
}

void StatusNotifierHost::setAvailable(bool available) {
    if (available_ == available)
        return;
    available_ = available;
    emit availabilityChanged(available);
}

} // namespace DewlightPlatform
