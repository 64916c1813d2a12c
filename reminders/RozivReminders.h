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
// Scheduling counts as failed while the last planning failed or while the centre holds a due
// reminder back for want of a notification service (unless the permission is denied for that
// very reason). The two are kept apart: a plan that succeeds
// while a reminder is still held must not hide it, and a held reminder shown at last must not
// hide a failed plan.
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

    DewlightCore::NotificationPermission permission() const { return permission_; }
    const std::optional<DewlightCore::LocalPostponement>& postponement() const {
        return postponement_;
    }
    std::optional<DewlightCore::Date> confirmedNext() const { return confirmedNext_; }
    // A reminder held while the permission is denied is no failure: the denial (no notification
    // service) already says why it waits.
    bool schedulingFailed() const {
        return planningFailed_ ||
               (deliveryHeld_ && permission_ != DewlightCore::NotificationPermission::denied);
    }
    Question question() const { return question_; }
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
    // A notification service came onto the bus or left it: the permission may have changed.
    void serviceChanged();

private:
    void setDeliveryHeld(bool held);
    // Announces schedulingFailedChanged when the combined answer differs from `before`.
    void announceSchedulingFailed(bool before);

    DewlightCore::NotificationPermission permission_ =
        DewlightCore::NotificationPermission::notDetermined;
    std::optional<DewlightCore::LocalPostponement> postponement_;
    std::optional<DewlightCore::Date> confirmedNext_;
    bool planningFailed_ = false;
    bool deliveryHeld_ = false;
    Question question_ = Question::idle;
    bool canOpenSettings_ = false;
    std::shared_ptr<ReminderService> service_;
    ReminderReconciler reconciler_;
    DewlightPlatform::WeakOwner<RozivReminders> self_{this};
};

} // namespace DewlightReminders
