/*
 * Builds a working window, refusing one that is empty, reversed, or outside what its civil day can
 * cover, and converts it to and from JSON.
 */
#include "core/Workday.h"

namespace DewlightCore {

Workday::Workday(WorkdayID id, Date start, Date end) : id_(id), start_(start), end_(end) {
    DateRule::check(start);
    DateRule::check(end);
    // Example: for a day whose UTC midnight is M, start must be at least M - 50400 (14 hours
    // earlier), and end must be strictly below M + 136800 (38 hours later). A start equal to the
    // end is refused.
    if (!(start < end) || start < id.civilDate() - earliestStartBeforeMidnight ||
        !(end < id.civilDate() + endLimitAfterMidnight))
        throw DomainError::invalidDate();
}

} // namespace DewlightCore

namespace DewlightPlatform {

// Written with the core's names.
using namespace DewlightCore;

void JsonCodec<Workday>::encode(JsonWriter& out, const Workday& workday) {
    out.beginObject();
    out.field("id", workday.id());
    out.field("start", workday.start());
    out.field("end", workday.end());
    out.endObject();
}

Workday JsonCodec<Workday>::decode(JsonReader& in) {
    Json::Field<WorkdayID> id("id");
    // Start and end are read as plain numbers and passed to the constructor, so decoded documents
    // meet the same date rule and bounds.
    Json::Field<double> start("start");
    Json::Field<double> end("end");
    Json::readObject(in, id, start, end);
    const auto startValue = start.take();
    const auto endValue = end.take();
    return Workday(id.take(), startValue, endValue);
}

} // namespace DewlightPlatform
