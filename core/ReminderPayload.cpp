/*
 * Builds reminder payloads that refuse a firing moment outside the reach of their civil day, and
 * decides whether a returned reminder still applies. It also maps payloads to and from JSON.
 * Decoding takes all five keys first and then runs the constructor, so a decoded payload passes
 * the same date and range checks as one built in code.
 */
#include "core/ReminderPayload.h"

#include "core/Workday.h"

#include <utility>

namespace DewlightCore {

ReminderPayload::ReminderPayload(Identity<AccountTag> account, ResetGeneration generation,
                                 WorkdayID workday, Identity<ReminderTag> reminder,
                                 Date scheduledAt)
    : account_(std::move(account)), generation_(std::move(generation)), workday_(workday),
      reminder_(std::move(reminder)), scheduledAt_(scheduledAt) {
    // The date rule is checked first, so a moment that fails both checks throws invalidDate.
    DateRule::check(scheduledAt);
    const Date midnight = workday.civilDate();
    // The range is half-open: a moment exactly earliestStartBeforeMidnight before midnight is
    // accepted, and one exactly endLimitAfterMidnight after it is rejected.
    if (scheduledAt < midnight - Workday::earliestStartBeforeMidnight ||
        scheduledAt >= midnight + Workday::endLimitAfterMidnight)
        throw DomainError::invalidPayload();
}

bool ReminderPayload::isActionable(const Identity<AccountTag>& account,
                                   const ResetGeneration& generation, WorkdayID countingDay,
                                   Date now) const {
    // Counter and writer are compared separately, so a payload from an older erase, or from
    // another machine's erase with the same counter, fails. A now equal to scheduledAt already
    // counts as due.
    return account_ == account && generation_.counter() == generation.counter() &&
           generation_.writer() == generation.writer() && workday_ == countingDay &&
           now >= scheduledAt_;
}

} // namespace DewlightCore

namespace DewlightPlatform {

// Written with the core's names.
using namespace DewlightCore;

void JsonCodec<ReminderPayload>::encode(JsonWriter& out, const ReminderPayload& payload) {
    out.beginObject();
    out.field("account", payload.account());
    out.field("generation", payload.generation());
    out.field("workday", payload.workday());
    out.field("reminder", payload.reminder());
    out.field("scheduledAt", payload.scheduledAt());
    out.endObject();
}

ReminderPayload JsonCodec<ReminderPayload>::decode(JsonReader& in) {
    Json::Field<Identity<AccountTag>> accountField("account");
    Json::Field<ResetGeneration> generationField("generation");
    Json::Field<WorkdayID> workdayField("workday");
    Json::Field<Identity<ReminderTag>> reminderField("reminder");
    // scheduledAt is read as a plain double and is checked only by the constructor below.
    Json::Field<double> scheduledAtField("scheduledAt");
    Json::readObject(in, accountField, generationField, workdayField, reminderField,
                     scheduledAtField);
    // One statement per key: the keys fail in their documented order.
    auto account = accountField.take();
    auto generation = generationField.take();
    auto workday = workdayField.take();
    auto reminder = reminderField.take();
    auto scheduledAt = scheduledAtField.take();
    // Construction can still throw invalidDate or invalidPayload after every key was read.
    return ReminderPayload(std::move(account), std::move(generation), workday, std::move(reminder),
                           scheduledAt);
}

} // namespace DewlightPlatform
