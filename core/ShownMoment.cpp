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

ShownMoment JsonCodec<ShownMoment>::decode(const JsonValue& json) {
    const auto workday = Json::field<WorkdayID>(json, "workday");
    const auto moment = Json::field<PanelMoment>(json, "moment");
    return ShownMoment{workday, moment};
}

} // namespace DewlightPlatform
