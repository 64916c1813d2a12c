#pragma once

#include "core/Date.h"
#include "core/LocalPostponement.h"
#include "core/NotificationPermission.h"
#include "platform/runtime/WeakOwner.h"
#include "reminders/ReminderReconciler.h"
#include "reminders/ReminderService.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

namespace DewlightReminders {

// The reminder side of the application's state: the permission, the postponement in force, the
// next confirmed reminder and whether scheduling failed. It owns the notification service and
// the reconciler. Nothing here is persisted: after a restart the permission is read again and
// the rest starts empty.
//
// Each setter announces a change through its signal only when the value really changes.
//
// While the centre holds a due reminder back, the permission reads as denied, whatever was last
// read: for want of a notification service it is the denial the panel explains, and when the
// service that owns the name does not answer, the request reads as unanswered too. Planning then
// stops until the reminder is shown; a failed plan is kept apart and shows once it is.
class RozivReminders final : public QObject {
    Q_OBJECT
public:
    // Where the last request for notifications stands: none out, one awaiting the service's
    // answer, or one the service (which owns its name) let time out.
    enum class Question { idle, asking, unanswered };

    RozivReminders(std::shared_ptr<DewlightPlatform::NotificationCenter> center,
                   std::shared_ptr<const DewlightPlatform::Localizer> localizer,
                   ReminderService::CalendarSource calendar, QObject* parent = nullptr);
    ~RozivReminders() override;

    DewlightCore::NotificationPermission permission() const {
        return deliveryHold_ == DewlightPlatform::DeliveryHold::none
                   ? permission_
                   : DewlightCore::NotificationPermission::denied;
    }
    const std::optional<DewlightCore::LocalPostponement>& postponement() const {
        return postponement_;
    }
    std::optional<DewlightCore::Date> confirmedNext() const { return confirmedNext_; }
    bool schedulingFailed() const { return planningFailed_; }
    Question question() const {
        return deliveryHold_ == DewlightPlatform::DeliveryHold::notAnswering ? Question::unanswered
                                                                             : question_;
    }
    // Whether the desktop has notification settings to open, as found when the permission was
    // last read.
    bool canOpenSettings() const { return canOpenSettings_; }

    void setPermission(DewlightCore::NotificationPermission permission);
    void setPostponement(std::optional<DewlightCore::LocalPostponement> postponement);
    void setConfirmedNext(std::optional<DewlightCore::Date> next);
    // Whether the last planning failed.
    void setSchedulingFailed(bool failed);
    void setQuestion(Question question);

    ReminderService& service() const { return *service_; }
    ReminderReconciler& reconciler() { return reconciler_; }

    // Reads the authorization again and stores it by the permission rule; an answer that allows
    // ends a request left unanswered. Looks again for the desktop's notification settings.
    QCoro::Task<void> refreshPermission();
    // Asks for notifications, with the question asking until the centre answers, and unanswered
    // afterwards when the service let it time out. The permission is not read again here.
    QCoro::Task<void> requestPermission();
    // Opens the desktop's notification settings where it has any; does nothing otherwise.
    void openNotificationSettings();

signals:
    void permissionChanged();
    void postponementChanged();
    void confirmedNextChanged();
    void schedulingFailedChanged();
    // The question or the settings on offer changed.
    void helpChanged();
    // A notification service came onto the bus or left it, or a due reminder is held back or
    // shown at last: the permission may have changed, and the plan with it.
    void serviceChanged();

private:
    void setDeliveryHold(DewlightPlatform::DeliveryHold hold);

    DewlightCore::NotificationPermission permission_ =
        DewlightCore::NotificationPermission::notDetermined;
    std::optional<DewlightCore::LocalPostponement> postponement_;
    std::optional<DewlightCore::Date> confirmedNext_;
    bool planningFailed_ = false;
    DewlightPlatform::DeliveryHold deliveryHold_ = DewlightPlatform::DeliveryHold::none;
    Question question_ = Question::idle;
    bool canOpenSettings_ = false;
    std::shared_ptr<ReminderService> service_;
    ReminderReconciler reconciler_;
    DewlightPlatform::WeakOwner<RozivReminders> self_{this};
};

} // namespace DewlightReminders
