#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>
#include <vector>

// A notification server of the tests' own on the private session bus, on a connection of its
// own: it records every Notify and CloseNotification, can hold its Notify replies back, and
// invokes actions and closes notifications as a user would.
class FakeNotificationServer final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notification {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        uint id = 0;
    };

    // How the server comes by the name: only while nobody owns it, taking it from an owner that
    // allows it (as a desktop's shell started with --replace), or, while nobody owns it, a moment
    // before it serves it (as a shell starting again): until serve(), every call to it is met
    // with an error.
    enum class Taking { whenFree, over, beforeServing };

    explicit FakeNotificationServer(QStringList capabilities = {QStringLiteral("actions"),
                                                                QStringLiteral("body")},
                                    Taking taking = Taking::whenFree);
    ~FakeNotificationServer() override;

    // Exports the server's object, for one that took the name before serving it.
    void serve();

    const std::vector<Notification>& notified() const { return notified_; }
    const std::vector<uint>& closed() const { return closed_; }

    // While held, Notify calls get no reply until releaseReplies().
    void holdReplies() { holding_ = true; }
    void releaseReplies();
    std::size_t heldReplies() const { return held_.size(); }

    // As a server too busy to answer: GetServerInformation gets no reply at all.
    void stopAnsweringInformation() { answersInformation_ = false; }
    // As a frozen daemon that answers everything else: Notify gets no reply and shows nothing,
    // until answerNotifyAgain().
    void stopAnsweringNotify() { answersNotify_ = false; }
    void answerNotifyAgain() { answersNotify_ = true; }

    void invokeAction(uint id, const QString& actionKey) { emit ActionInvoked(id, actionKey); }
    // As if the user dismissed it (reason 2).
    void dismiss(uint id) { emit NotificationClosed(id, 2); }

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString& vendor, QString& version, QString& protocolVersion);

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    struct Held {
        QDBusMessage call;
        uint id;
    };
    QDBusConnection bus_;
    QStringList capabilities_;
    std::vector<Notification> notified_;
    std::vector<uint> closed_;
    bool holding_ = false;
    bool answersInformation_ = true;
    bool answersNotify_ = true;
    QString connection_; // one of its own, so that a second server can take the name over
    std::vector<Held> held_;
    uint nextId_ = 1;
};

// The notification interface of a service that never gets to answer (see HungNotificationServer).
class FrozenNotifications final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public slots:
    QStringList GetCapabilities() { return {}; }
    QString GetServerInformation(QString&, QString&, QString&) { return {}; }
};

// A notification service that hangs: it owns the name (and lets another take it over) but never
// answers a call, as a daemon stopped in a debugger or stuck in a loop. Its object lives on a
// thread that never runs, so every call to it waits until its caller's time-out.
class HungNotificationServer final {
public:
    HungNotificationServer();
    ~HungNotificationServer();
    HungNotificationServer(const HungNotificationServer&) = delete;
    HungNotificationServer& operator=(const HungNotificationServer&) = delete;

private:
    QDBusConnection bus_;
    QThread frozen_;
    FrozenNotifications* object_ = nullptr;
};
