/*
 * Implements the instance channel on a D-Bus connection. claim() exports an object with a
 * ShowPanel slot and then takes a well-known name without queueing. handOver() calls ShowPanel on
 * whichever process owns that name, and holder() asks the bus daemon for that owner's pid.
 * exported_ owns the object while this process holds the name, and the destructor releases both.
 */
#include "platform/instance/DBusInstanceChannel.h"

#include "platform/runtime/EventLoop.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace DewlightPlatform {

namespace {

// What the first instance exports. The call returns at once; the panel shows on a later turn.
class InstanceObject final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.dewlight.Dewlight")
public:
    explicit InstanceObject(std::function<void()> show) : show_(std::move(show)) {}

public slots:
    // The D-Bus reply therefore confirms only that the request was queued, not that show_ has run.
    void ShowPanel() {
        DewlightPlatform::postToNextTurn(this, [this] {
            if (show_)
                show_();
        });
    }

private:
    std::function<void()> show_;
};

} // namespace

DBusInstanceChannel::DBusInstanceChannel(QDBusConnection bus) : bus_(std::move(bus)) {}

DBusInstanceChannel::~DBusInstanceChannel() {
    if (exported_) {
        bus_.unregisterObject(QString::fromLatin1(objectPath));
        bus_.unregisterService(QString::fromLatin1(serviceName));
    }
}

InstanceChannel::Claim DBusInstanceChannel::claim(std::function<void()> show) {
    if (!bus_.isConnected() || !bus_.interface())
        return Claim::none;
    // A second claim after a success is answered from the kept object without touching the bus.
    if (exported_)
        return Claim::first;
    // The object goes up before the name, so a launch that finds the name can always call.
    auto object = std::make_unique<InstanceObject>(std::move(show));
    const QString path = QString::fromLatin1(objectPath);
    // ExportAllSlots publishes ShowPanel under the class's D-Bus interface name.
    if (!bus_.registerObject(path, object.get(), QDBusConnection::ExportAllSlots))
        return Claim::none;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus_.interface()->registerService(QString::fromLatin1(serviceName),
                                          QDBusConnectionInterface::DontQueueService,
                                          QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        bus_.unregisterObject(path);
        // A valid reply other than ServiceRegistered means another owner has the name, since
        // DontQueueService gives no place in line. No valid reply means the bus could not be
        // asked.
        return reply.isValid() ? Claim::taken : Claim::none;
    }
    exported_ = std::move(object);
    return Claim::first;
}

InstanceChannel::Handover DBusInstanceChannel::handOver(std::chrono::milliseconds timeout) {
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
        QString::fromLatin1(interfaceName), QStringLiteral("ShowPanel"));
    // Blocks for up to timeout. A timeout, or any error other than the two name errors below,
    // becomes noAnswer.
    const QDBusMessage reply = bus_.call(call, QDBus::Block, static_cast<int>(timeout.count()));
    if (reply.type() == QDBusMessage::ReplyMessage)
        return Handover::shown;
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return Handover::gone;
    return Handover::noAnswer;
}

std::optional<qint64> DBusInstanceChannel::holder() const {
    if (!bus_.isConnected() || !bus_.interface())
        return std::nullopt;
    const QDBusReply<uint> pid = bus_.interface()->servicePid(QString::fromLatin1(serviceName));
    if (!pid.isValid())
        return std::nullopt;
    return static_cast<qint64>(pid.value());
}

} // namespace DewlightPlatform

#include "DBusInstanceChannel.moc"
