#include "A11yEventLog.h"

namespace DewlightE2e {

namespace {

const QString objectEvents = QStringLiteral("org.a11y.atspi.Event.Object");

} // namespace

A11yEventLog::A11yEventLog(QDBusConnection bus) : bus_(std::move(bus)) {
    // Every member of the interface, whatever the types of its arguments: an empty name and
    // signature match them all.
    bus_.connect(QString(), QString(), objectEvents, QString(), this, SLOT(received(QDBusMessage)));
    QDBusMessage request = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
    request.setArguments({QStringLiteral("object:")});
    listening_ = bus_.call(request, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

void A11yEventLog::received(const QDBusMessage& message) {
    events_.push_back({message.service(), message.member(), message.arguments().value(0).toString(),
                       message.signature()});
}

} // namespace DewlightE2e
