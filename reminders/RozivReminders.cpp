/*
 * Qt-facing state of the reminders. It owns a ReminderService, shared with reconciler_, and keeps
 * the permission, the progress of the permission question, the centre's delivery hold, the
 * postponement, the next confirmed date and whether scheduling failed. Each setter returns early
 * when the value is unchanged and otherwise emits its change signal. Callbacks from the centre are
 * wrapped with weakly over self_'s weak handle, and the coroutines check that same handle after
 * every suspension before they touch any state.
 */
#include "reminders/RozivReminders.h"

#include <utility>

namespace DewlightReminders {

RozivReminders::RozivReminders(std::shared_ptr<DewlightPlatform::NotificationCenter> center,
                               std::shared_ptr<const DewlightPlatform::Localizer> localizer,
                               ReminderService::CalendarSource calendar, QObject* parent)
    : QObject(parent), service_(std::make_shared<ReminderService>(
                           std::move(center), std::move(localizer), std::move(calendar))),
      reconciler_(service_) {
    // Read once here. refreshPermission reads it again and emits helpChanged when it differs.
    canOpenSettings_ = service_->center().hasNotificationSettings();
    service_->center().setDeliveryFailureHandler(
        DewlightPlatform::weakly(self_.weak(), &RozivReminders::setDeliveryHold));
    service_->center().setServiceHandler(DewlightPlatform::weakly(
        self_.weak(), [](RozivReminders& reminders, bool) { emit reminders.serviceChanged(); }));
}

RozivReminders::~RozivReminders() = default;

void RozivReminders::setPermission(DewlightCore::NotificationPermission permission) {
    if (permission_ == permission)
        return;
    // What permission() reports also depends on deliveryHold_, which setDeliveryHold compares in
    // the same way. So the signal is sent only when the reported value changes, not when only the
    // stored value does.
    const auto before = this->permission();
    permission_ = permission;
    if (this->permission() != before)
        emit permissionChanged();
}

void RozivReminders::setPostponement(std::optional<DewlightCore::LocalPostponement> postponement) {
    if (postponement_ == postponement)
        return;
    postponement_ = std::move(postponement);
    emit postponementChanged();
}

void RozivReminders::setConfirmedNext(std::optional<DewlightCore::Date> next) {
    if (confirmedNext_ == next)
        return;
    confirmedNext_ = next;
    emit confirmedNextChanged();
}

void RozivReminders::setSchedulingFailed(bool failed) {
    if (planningFailed_ == failed)
        return;
    planningFailed_ = failed;
    emit schedulingFailedChanged();
}

void RozivReminders::setQuestion(Question question) {
    if (question_ == question)
        return;
    question_ = question;
    emit helpChanged();
}

void RozivReminders::setDeliveryHold(DewlightPlatform::DeliveryHold hold) {
    if (deliveryHold_ == hold)
        return;
    // A change of hold can change both the reported permission and the question, so each is
    // compared before and after. serviceChanged is emitted for every change of hold.
    const auto permissionBefore = permission();
    const auto questionBefore = question();
    deliveryHold_ = hold;
    if (permission() != permissionBefore)
        emit permissionChanged();
    if (question() != questionBefore)
        emit helpChanged();
    emit serviceChanged();
}

QCoro::Task<void> RozivReminders::refreshPermission() {
    const auto alive = self_.weak();
    const auto service = service_;
    QCoro::Task<DewlightCore::NotificationPermission> reading = service->permission();
    const DewlightCore::NotificationPermission answer = co_await reading;
    if (alive.expired())
        co_return;
    setPermission(answer);
    // Once permission is granted, a question left unanswered (the service did not respond in time)
    // is cleared back to idle.
    if (answer == DewlightCore::NotificationPermission::authorized &&
        question_ == Question::unanswered)
        setQuestion(Question::idle);
    const bool settings = service->center().hasNotificationSettings();
    if (settings != canOpenSettings_) {
        canOpenSettings_ = settings;
        emit helpChanged();
    }
}

QCoro::Task<void> RozivReminders::requestPermission() {
    const auto alive = self_.weak();
    const auto service = service_;
    // The question stays at asking while the request runs. A false answer, which comes when the
    // service did not respond in time, leaves it at unanswered.
    setQuestion(Question::asking);
    QCoro::Task<bool> asking = service->requestAuthorization();
    const bool answered = co_await asking;
    if (alive.expired())
        co_return;
    setQuestion(answered ? Question::idle : Question::unanswered);
}

void RozivReminders::openNotificationSettings() {
    service_->center().openNotificationSettings();
}

} // namespace DewlightReminders
