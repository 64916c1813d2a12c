/*
 * Turns planned reminders into calendar-triggered notification requests that carry the reminder's
 * payload as versioned JSON under payloadKey, and turns the centre's button answers back into a
 * payload and an action for the inbox. The constructor registers the single category and installs
 * a response handler that holds the inbox only weakly; the destructor removes that handler again.
 * Each coroutine copies center_ before its first suspension, so the centre it awaits stays alive
 * for the whole call. pendingPayloads keeps decoded payloads in the shared decoded_ map, keyed by
 * their raw bytes, so the same request is decoded only once across passes.
 */
#include "reminders/ReminderService.h"

#include "core/Json.h"
#include "core/ReminderAction.h"
#include "core/Versioned.h"
#include "platform/notifications/NotificationError.h"
#include "platform/runtime/Log.h"

#include <exception>
#include <map>
#include <utility>

namespace DewlightReminders {

using DewlightCore::NotificationPermission;
using DewlightCore::ReminderAction;
using DewlightCore::ReminderPayload;
using DewlightCore::ReminderPhrase;
using DewlightCore::Versioned;
using DewlightPlatform::NotificationAuthorizationStatus;
using DewlightPlatform::NotificationError;
using DewlightPlatform::NotificationFailure;
using DewlightPlatform::NotificationRequest;
using DewlightPlatform::NotificationResponse;

// The result is handed to the localizer as a key. The last return covers a value that matches none
// of the listed phrases, such as one cast from a raw number.
const char* phraseText(ReminderPhrase phrase) {
    switch (phrase) {
    case ReminderPhrase::timeForRoziv:
        return "Time for some water.";
    case ReminderPhrase::smallPause:
        return "A short pause for water.";
    case ReminderPhrase::aSipCounts:
        return "Even a sip counts.";
    case ReminderPhrase::rozivMoment:
        return "Take a moment for water.";
    case ReminderPhrase::weekComplete:
        return "A little water before the weekend.";
    }
    return "Time for some water.";
}

ReminderService::ReminderService(std::shared_ptr<DewlightPlatform::NotificationCenter> center,
                                 std::shared_ptr<const DewlightPlatform::Localizer> localizer,
                                 CalendarSource calendar)
    : center_(std::move(center)), localizer_(std::move(localizer)), calendar_(std::move(calendar)),
      inbox_(std::make_shared<NotificationInbox>()) {
    // The handler holds the inbox through a weak pointer, so it does not keep the inbox alive
    // after the service has let go of it. In that case an answer ends at once without reaching any
    // handler.
    center_->setResponseHandler([inbox = std::weak_ptr<NotificationInbox>(inbox_)](
                                    NotificationResponse response) -> QCoro::Task<void> {
        // Held for the answer's whole wait: a parked answer keeps its inbox.
        const auto strong = inbox.lock();
        if (!strong)
            co_return;
        QCoro::Task<void> handling = handleResponse(strong, std::move(response));
        co_await handling;
    });
    std::vector<DewlightPlatform::NotificationAction> actions;
    // Each button's identifier is the action's raw value, which handleResponse turns back into the
    // action with fromRawValue. The label is the localised text of the key. The buttons come in
    // this order: cup, sip, postpone.
    for (const auto& [action, key] :
         {std::pair{ReminderAction::cup, "A glass"}, std::pair{ReminderAction::sip, "A sip"},
          std::pair{ReminderAction::postpone, "In 15 minutes"}})
        actions.push_back({std::string(rawValue(action)), localizer_->text(key)});
    center_->setCategories({{categoryID, std::move(actions)}});
}

ReminderService::~ReminderService() {
    // From here on the centre has no handler to call. An answer that is already parked keeps its
    // inbox through the lock taken in the handler.
    center_->setResponseHandler(nullptr);
}

NotificationPermission ReminderService::permissionFor(NotificationAuthorizationStatus status) {
    // Compared by raw value: a centre may answer a status this build does not know.
    switch (static_cast<int>(status)) {
    // The switch reads the raw value, so any status other than the four listed here, known to this
    // build or not, reports denied.
    case static_cast<int>(NotificationAuthorizationStatus::notDetermined):
        return NotificationPermission::notDetermined;
    case static_cast<int>(NotificationAuthorizationStatus::authorized):
    case static_cast<int>(NotificationAuthorizationStatus::provisional):
    case static_cast<int>(NotificationAuthorizationStatus::ephemeral):
        return NotificationPermission::authorized;
    default:
        return NotificationPermission::denied;
    }
}

QCoro::Task<NotificationPermission> ReminderService::permission() {
    const auto center = center_;
    QCoro::Task<NotificationAuthorizationStatus> reading = center->authorizationStatus();
    const NotificationAuthorizationStatus status = co_await reading;
    co_return permissionFor(status);
}

// Gives true when the request finishes, whatever the user chose, and also after any
// non-notification exception. A NotificationError gives false only when its failure is
// serviceNotResponding; any other failure, for example invalidRequest, gives true.
QCoro::Task<bool> ReminderService::requestAuthorization() {
    const auto center = center_;
    try {
        QCoro::Task<bool> asking = center->requestAlertAuthorization();
        co_await asking;
    } catch (const DewlightPlatform::NotificationError& error) {
        qCCritical(DewlightPlatform::systemLog(), "notification authorization failed");
        co_return error.failure() != DewlightPlatform::NotificationFailure::serviceNotResponding;
    } catch (const std::exception&) {
        qCCritical(DewlightPlatform::systemLog(), "notification authorization failed");
    }
    co_return true;
}

namespace {

// Gives null both when the key is missing and when its value holds some type other than
// QByteArray.
const QByteArray* payloadBytes(const DewlightPlatform::NotificationUserInfo& userInfo) {
    const auto found = userInfo.find(ReminderService::payloadKey);
    return found == userInfo.end() ? nullptr : std::get_if<QByteArray>(&found->second);
}

std::optional<ReminderPayload> decodePayload(const QByteArray& bytes) {
    try {
        // The JSON is read as a Versioned wrapper and then unwrapped. Any std::exception from the
        // read or from value() counts as no payload.
        return DewlightCore::Json::read<Versioned<ReminderPayload>>(
                   std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))
            .value();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<ReminderPayload>
ReminderService::payloadIn(const DewlightPlatform::NotificationUserInfo& userInfo) {
    const QByteArray* bytes = payloadBytes(userInfo);
    return bytes ? decodePayload(*bytes) : std::nullopt;
}

QCoro::Task<std::vector<ReminderPayload>> ReminderService::pendingPayloads() {
    const auto center = center_;
    // This copies the shared pointer, not the map, so the writes after the await still reach the
    // service's cache.
    const auto known = decoded_;
    QCoro::Task<std::vector<NotificationRequest>> listing = center->pendingRequests();
    const std::vector<NotificationRequest> requests = co_await listing;
    std::map<QByteArray, ReminderPayload> decoded;
    std::vector<ReminderPayload> payloads;
    for (const auto& request : requests) {
        const QByteArray* bytes = payloadBytes(request.userInfo);
        // A request without a payload, or with one that does not decode, is skipped and is not
        // cached. Bytes that fail to decode are therefore decoded again on every pass.
        if (!bytes)
            continue;
        const auto seen = known->find(*bytes);
        std::optional<ReminderPayload> payload =
            seen != known->end() ? std::optional(seen->second) : decodePayload(*bytes);
        if (!payload)
            continue;
        // When two requests carry the same bytes, emplace keeps the first entry, but both payloads
        // are still returned.
        decoded.emplace(*bytes, *payload);
        payloads.push_back(std::move(*payload));
    }
    *known = std::move(decoded);
    co_return payloads;
}

void ReminderService::removePending(
    const std::vector<DewlightCore::Identity<DewlightCore::ReminderTag>>& reminders) {
    std::vector<std::string> identifiers;
    identifiers.reserve(reminders.size());
    // These identifiers match the ones request() assigns, which are the payload's reminder raw
    // value.
    for (const auto& reminder : reminders)
        identifiers.push_back(reminder.rawValue());
    center_->removePending(identifiers);
}

NotificationRequest ReminderService::request(const DewlightCore::PlannedReminder& reminder) const {
    const auto& payload = reminder.payload;
    NotificationRequest request;
    request.identifier = payload.reminder().rawValue();
    request.title = title;
    request.body = localizer_->text(phraseText(reminder.phrase));
    // The extra line is added after a newline, below the phrase, only for a reminder that comes
    // exactly one hour after the last drink.
    if (reminder.exactlyOneHourSinceDrink)
        request.body += "\n" + localizer_->text(oneHourLine);
    request.categoryIdentifier = categoryID;
    const auto json = DewlightCore::Json::write(Versioned(payload));
    request.userInfo.emplace(payloadKey, QByteArray(json.data(), qsizetype(json.size())));

    // The calendar is read again for each request, so a change of zone shows up in the next
    // request built.
    const auto calendar = calendar_();
    const auto wall = calendar.components(payload.scheduledAt());
    // A scheduled time the calendar cannot split into wall-clock components ends the build with
    // invalidRequest, before anything reaches the centre.
    if (!wall)
        throw NotificationError(NotificationFailure::invalidRequest);
    // The trigger carries the wall-clock fields, the zone's identifier and the absolute scheduled
    // time together.
    request.trigger = {wall->year,
                       wall->month,
                       wall->day,
                       wall->hour,
                       wall->minute,
                       wall->second,
                       calendar.timeZoneId(),
                       payload.scheduledAt()};
    return request;
}

QCoro::Task<void> ReminderService::post(const DewlightCore::PlannedReminder& reminder) {
    // Built before the first suspension: the caller's reminder need not outlive this call's start.
    NotificationRequest built = request(reminder);
    const auto center = center_;
    QCoro::Task<void> adding = center->add(std::move(built));
    co_await adding;
}

QCoro::Task<void> ReminderService::handleResponse(std::shared_ptr<NotificationInbox> inbox,
                                                  NotificationResponse response) {
    const auto action = DewlightCore::fromRawValue<ReminderAction>(response.actionIdentifier);
    // An identifier that is not one of the raw values registered in the constructor ends here
    // without reaching the inbox.
    if (!action)
        co_return;
    auto payload = payloadIn(response.userInfo);
    if (!payload)
        co_return;
    QCoro::Task<void> receiving = inbox->receive(std::move(*payload), *action);
    co_await receiving;
}

} // namespace DewlightReminders
