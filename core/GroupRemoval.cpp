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

GroupRemoval JsonCodec<GroupRemoval>::decode(const JsonValue& json) {
    auto group = Json::field<Identity<ClickGroupTag>>(json, "group");
    const auto workday = Json::field<WorkdayID>(json, "workday");
    return GroupRemoval{std::move(group), workday};
}

} // namespace DewlightPlatform
