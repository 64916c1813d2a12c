/*
 * Builds the user's reminder settings and converts them to and from a JSON object. The constructor
 * is the single gate: defaults() and the JSON decoder both end in it, so a decoded document that
 * breaks a bound throws invalidSettings just as a hand-built value would. Encoding writes the
 * seven fields through the getters in a fixed order, and decoding reads the same seven keys before
 * handing them to the constructor.
 */
#include "core/RozivSettings.h"

#include "core/DomainError.h"

namespace DewlightCore {

RozivSettings::RozivSettings(bool remindersEnabled, std::set<Weekday> weekdays,
                             std::int64_t startMinute, std::int64_t endMinute, CupVolume cupVolume,
                             ReminderInterval interval, bool openAtLogin)
    : remindersEnabled_(remindersEnabled), weekdays_(std::move(weekdays)),
      startMinute_(startMinute), endMinute_(endMinute), cupVolume_(cupVolume), interval_(interval),
      openAtLogin_(openAtLogin) {
    // All bounds are checked together after the members are set, so one error covers every rule.
    // Example: start 540 and end 570 are both on the half hour and inside their ranges, but 570 -
    // 540 = 30 is below shortestWindowMinutes (60), so the value is refused. An end before the
    // start gives a negative difference and fails the same test.
    const bool valid = !weekdays_.empty() && startMinute_ >= earliestStartMinute &&
                       startMinute_ <= latestStartMinute && endMinute_ >= earliestEndMinute &&
                       endMinute_ <= latestEndMinute && startMinute_ % minuteStep == 0 &&
                       endMinute_ % minuteStep == 0 &&
                       endMinute_ - startMinute_ >= shortestWindowMinutes;
    if (!valid)
        throw DomainError::invalidSettings();
}

RozivSettings RozivSettings::defaults() {
    // 540 and 1080 minutes are 09:00 and 18:00. Both are on the half hour and inside their ranges,
    // and they are 540 minutes apart with five weekdays, so this call passes every bound and never
    // throws.
    return RozivSettings(
        true,
        {Weekday::monday, Weekday::tuesday, Weekday::wednesday, Weekday::thursday, Weekday::friday},
        540, 1080, CupVolume::ml250, ReminderInterval::minutes60, false);
}

} // namespace DewlightCore

namespace DewlightPlatform {

// Written with the core's names.
using namespace DewlightCore;

void JsonCodec<RozivSettings>::encode(JsonWriter& out, const RozivSettings& settings) {
    out.beginObject();
    out.field("remindersEnabled", settings.remindersEnabled());
    out.field("weekdays", settings.weekdays());
    out.field("startMinute", settings.startMinute());
    out.field("endMinute", settings.endMinute());
    out.field("cupVolume", settings.cupVolume());
    out.field("interval", settings.interval());
    out.field("openAtLogin", settings.openAtLogin());
    out.endObject();
}

RozivSettings JsonCodec<RozivSettings>::decode(JsonReader& in) {
    Json::Field<bool> remindersEnabledField("remindersEnabled");
    Json::Field<std::set<Weekday>> weekdaysField("weekdays");
    Json::Field<std::int64_t> startMinuteField("startMinute");
    Json::Field<std::int64_t> endMinuteField("endMinute");
    Json::Field<CupVolume> cupVolumeField("cupVolume");
    Json::Field<ReminderInterval> intervalField("interval");
    Json::Field<bool> openAtLoginField("openAtLogin");
    Json::readObject(in, remindersEnabledField, weekdaysField, startMinuteField, endMinuteField,
                     cupVolumeField, intervalField, openAtLoginField);
    // Every key is taken, in this order, before the bounds are checked.
    const auto remindersEnabled = remindersEnabledField.take();
    auto weekdays = weekdaysField.take();
    const auto startMinute = startMinuteField.take();
    const auto endMinute = endMinuteField.take();
    const auto cupVolume = cupVolumeField.take();
    const auto interval = intervalField.take();
    const auto openAtLogin = openAtLoginField.take();
    return RozivSettings(remindersEnabled, std::move(weekdays), startMinute, endMinute, cupVolume,
                         interval, openAtLogin);
}

} // namespace DewlightPlatform
