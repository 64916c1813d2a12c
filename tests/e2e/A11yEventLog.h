#pragma once

// What a screen reader hears from the apps on the accessibility bus: once it asks the registry
// for object events (apps send none while no one listens), every such signal with the exact
// types of its arguments, as a reader's library checks them.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <vector>

namespace DewlightE2e {

struct A11yEvent {
    QString sender; // the app's name on the accessibility bus
    QString member; // "ChildrenChanged", "PropertyChange", "StateChanged"…
    QString detail; // "add", "accessible-name"…
    QString signature;
};

class A11yEventLog final : public QObject {
    Q_OBJECT

public:
    explicit A11yEventLog(QDBusConnection bus);
    // Whether the registry took the request.
    bool listening() const { return listening_; }
    const std::vector<A11yEvent>& events() const { return events_; }
    void clear() { events_.clear(); }

private slots:
    void received(const QDBusMessage& message);

private:
    QDBusConnection bus_;
    bool listening_ = false;
    std::vector<A11yEvent> events_;
};

} // namespace DewlightE2e
