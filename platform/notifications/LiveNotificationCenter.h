#pragma once

#include "platform/notifications/NotificationCenter.h"
#include "platform/notifications/NotificationScheduler.h"
#include "platform/notifications/NotificationSettingsLauncher.h"
#include "platform/notifications/WallAlarm.h"
#include "platform/runtime/CancelToken.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/WeakOwner.h"
#include "platform/storage/UserDefaults.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDBusServiceWatcher;

namespace DewlightPlatform {

// The notification centre of the Linux desktop. Pending requests are ours: the scheduler fires
// them on the wall clock. A fired request is shown through org.freedesktop.Notifications on the
// session bus and joins our delivered list until the service reports it closed, the user answers
// it (we close it then) or we remove it.
//
// Authorization has no desktop equivalent: it is "not determined" until the user asks; asking
// probes the service and records the answer in the defaults (outside any account), "authorized"
// when it answered, "denied" when no service is there; a service that does not answer in time
// changes nothing, but leaves the request open: the next service that takes the name is asked. A
// denial turns into an authorization as soon as a service answers again, since the user never
// refused anything; an authorization turns into a denial when no service owns the name any more and
// none can be started. The service handler hears each coming and going of the service, so that the
// application can read the authorization again.
//
// A request that falls due while no service is on the bus is held, not lost: it is shown as soon
// as a service owns the name again, unless its day (in its trigger's time zone) is over by then.
// So is one that the service owning the name did not answer (a frozen daemon): it is sent again
// when a service answers again, to another that takes the name or to this one when the user
// asks for notifications again. The delivery failure handler hears while any is held, and why.
//
// Nothing of ours may offer a button that no longer counts: the notifications on screen are
// withdrawn when the centre goes (the application quits), and the ones a run that ended without
// that (a crash) left on screen are withdrawn when the next centre starts. Which they are is
// kept in the defaults, with the bus and the server that showed them, since a server numbers
// its notifications anew when it starts again.
class LiveNotificationCenter final : public QObject, public NotificationCenter {
    Q_OBJECT
public:
    // The defaults key of the authorization record: "authorized" or "denied".
    static constexpr const char* authorizationKey = "notifications.authorization";
    // The defaults key of the notifications on screen: the bus's id, the server's unique name and
    // its ids of them, separated by spaces.
    static constexpr const char* shownKey = "notifications.shown";
    // How long a service that has just taken the name is given to start serving it.
    static constexpr double settleTime = 10.0;

    // `defaults` and `clock` outlive the centre. The live application passes the session bus,
    // the run's clock and a ClockWallAlarm over it.
    LiveNotificationCenter(QDBusConnection bus, UserDefaults& defaults, Clock& clock,
                           std::unique_ptr<WallAlarm> alarm, NotificationSettingsLauncher settings,
                           std::chrono::milliseconds probeTimeout = std::chrono::seconds(3),
                           std::chrono::milliseconds notifyTimeout = std::chrono::seconds(25));
    ~LiveNotificationCenter() override;

    void setCategories(std::vector<NotificationCategory> categories) override;
    void setResponseHandler(ResponseHandler handler) override;
    void setDeliveryFailureHandler(DeliveryFailureHandler handler) override;
    void setServiceHandler(ServiceHandler handler) override;
    QCoro::Task<NotificationAuthorizationStatus> authorizationStatus() override;
    QCoro::Task<bool> requestAlertAuthorization() override;
    QCoro::Task<std::vector<NotificationRequest>> pendingRequests() override;
    void removePending(const std::vector<std::string>& identifiers) override;
    void removeAllPending() override;
    void removeAllDelivered() override;
    QCoro::Task<void> add(NotificationRequest request) override;
    bool openNotificationSettings() override;
    bool hasNotificationSettings() const override;

    // The delivered notifications, oldest first, including those whose Notify is on its way and
    // those held until a service is back.
    std::vector<std::string> deliveredIdentifiers() const;

private slots:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    struct Delivered {
        std::uint64_t serial = 0;
        NotificationRequest request;
        std::optional<uint> serverId;           // absent until the service has shown it
        bool sending = true;                    // a Notify is on its way
        DeliveryHold held = DeliveryHold::none; // why it waits to be shown again
    };
    struct Capabilities {
        bool actions = true;
        bool bodyMarkup = false;
    };

    void deliver(NotificationRequest request);
    QCoro::Task<void> show(std::uint64_t serial, uint replacesId);
    QCoro::Task<Capabilities> capabilities();
    QCoro::Task<bool> serviceAvailable();
    // The server's answer to who it is, or the bus's error; may start an activatable server. A
    // service that took the name a moment ago may not serve it yet (a desktop shell starting
    // again): its errors are met by asking again after a pause, until it has had settleTime.
    QCoro::Task<QDBusMessage> askServer();
    bool mayStillBeSettling(const QDBusMessage& reply) const;
    Delivered* findDelivered(std::uint64_t serial);
    void close(uint serverId);
    // Keeps in the defaults which of ours are on screen, and where.
    void rememberShown();
    // Withdraws what the record of an earlier run names, if the same server still shows it.
    QCoro::Task<void> withdrawLeftOver(QString record);
    void onServiceOwnerChanged(const QString& name, const QString& oldOwner,
                               const QString& newOwner);
    // Shows the held notifications again, dropping those whose day is over.
    void showHeld();
    // Whether the wall clock still reads the request's day, in its trigger's time zone.
    bool isOnItsDay(const NotificationRequest& request) const;
    // Tells the delivery failure handler, on a later turn, when being held or why changed.
    void reportDelivery();

    QDBusConnection bus_;
    UserDefaults& defaults_;
    Clock& clock_;
    std::unique_ptr<WallAlarm> alarm_;
    NotificationScheduler scheduler_;
    NotificationSettingsLauncher settings_;
    std::chrono::milliseconds probeTimeout_;
    std::chrono::milliseconds notifyTimeout_;
    QDBusServiceWatcher* watcher_ = nullptr;
    std::vector<NotificationCategory> categories_;
    ResponseHandler handler_;
    DeliveryFailureHandler deliveryFailureHandler_;
    ServiceHandler serviceHandler_;
    DeliveryHold reportedHold_ = DeliveryHold::none;
    bool reportPosted_ = false;
    std::vector<Delivered> delivered_;
    std::uint64_t nextSerial_ = 1;
    // Counts the services that took the name, so a show can tell that one came meanwhile.
    std::uint64_t ownerGeneration_ = 0;
    // The service (by ownerGeneration_) that left the user's request unanswered; none when no
    // request is open.
    std::optional<std::uint64_t> unansweredOwner_;
    // When the present owner took the name, on the continuous clock.
    std::optional<double> ownerArrived_;
    // Ends the pauses between questions when the centre goes.
    CancelToken stopping_;
    // Whether the name has an owner, as the watcher last reported or, before it reported
    // anything, as the bus last answered: each reconcile adds every planned reminder, and asking
    // the bus for each would cost a round trip per reminder on every drink.
    std::optional<bool> serviceOwned_;
    std::uint64_t ownerChanges_ = 0; // every change the watcher reported, a loss included
    std::optional<Capabilities> capabilities_;
    QString busId_;       // the bus's own id, once it answered
    QString serverOwner_; // the unique name of the server that showed ours
    bool reportedNoActions_ = false;
    // Coroutines that find it gone after a wait stop: the centre went away under them.
    WeakOwner<LiveNotificationCenter> self_{this};
};

} // namespace DewlightPlatform
