/*
 * Converts a ShownMoment to and from a two-key JSON object, leaving the day and the moment to
 * their own codecs, which do any checking.
 */
#include "core/ShownMoment.h"

namespace DewlightPlatform {

// Written with the core's names.
using namespace DewlightCore;

void JsonCodec<ShownMoment>::encode(JsonWriter& out, const ShownMoment& shown) {
    out.beginObject();
    out.field("workday", shown.workday);
    out.field("moment", shown.moment);
    out.endObject();
}

ShownMoment JsonCodec<ShownMoment>::decode(JsonReader& in) {
    Json::Field<WorkdayID> workday("workday");
    Json::Field<PanelMoment> moment("moment");
    Json::readObject(in, workday, moment);
    const auto workdayValue = workday.take();
    return ShownMoment{workdayValue, moment.take()};
}

} // namespace DewlightPlatform
