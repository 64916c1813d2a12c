/*
 * Writes a group removal as a two-field JSON object and reads it back. Decoding adds no checks
 * beyond those of the identity and the day types.
 */
#include "core/GroupRemoval.h"

#include <utility>

namespace DewlightPlatform {

// Written with the core's names.
using namespace DewlightCore;

void JsonCodec<GroupRemoval>::encode(JsonWriter& out, const GroupRemoval& removal) {
    out.beginObject();
    out.field("group", removal.group);
    out.field("workday", removal.workday);
    out.endObject();
}

GroupRemoval JsonCodec<GroupRemoval>::decode(JsonReader& in) {
    Json::Field<Identity<ClickGroupTag>> group("group");
    Json::Field<WorkdayID> workday("workday");
    Json::readObject(in, group, workday);
    auto groupValue = group.take();
    return GroupRemoval{std::move(groupValue), workday.take()};
}

} // namespace DewlightPlatform
