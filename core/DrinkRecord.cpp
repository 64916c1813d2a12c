#include "core/DrinkRecord.h"

#include <tuple>
#include <utility>

namespace DewlightCore {

DrinkRecord::DrinkRecord(Identity<DrinkTag> id, Identity<ClickGroupTag> group,
                         Identity<WriterTag> writer, WorkdayID workday, DrinkKind kind,
                         Date timestamp, std::uint64_t writerSequence)
    : id_(std::move(id)), group_(std::move(group)), writer_(std::move(writer)), workday_(workday),
      kind_(kind), timestamp_(timestamp), writerSequence_(writerSequence) {
    DateRule::check(timestamp_);
    if (timestamp_ < workday_.civilDate() - earliestBeforeMidnight)
        throw DomainError::invalidLedger();
}

bool DrinkRecord::ledgerOrder(const DrinkRecord& a, const DrinkRecord& b) {
    // Timestamps are finite (the date rule), so `<` is a strict order on them.
    return std::tie(a.writerSequence_, a.timestamp_, a.writer_, a.id_) <
           std::tie(b.writerSequence_, b.timestamp_, b.writer_, b.id_);
}

} // namespace DewlightCore

namespace DewlightPlatform {

// Written with the core's names.
using namespace DewlightCore;

void JsonCodec<DrinkRecord>::encode(JsonWriter& out, const DrinkRecord& record) {
    out.beginObject();
    out.field("id", record.id());
    out.field("group", record.group());
    out.field("writer", record.writer());
    out.field("workday", record.workday());
    out.field("kind", record.kind());
    out.field("timestamp", record.timestamp());
    out.field("writerSequence", record.writerSequence());
    out.endObject();
}

DrinkRecord JsonCodec<DrinkRecord>::decode(const JsonValue& json) {
    auto id = Json::field<Identity<DrinkTag>>(json, "id");
    auto group = Json::field<Identity<ClickGroupTag>>(json, "group");
    auto writer = Json::field<Identity<WriterTag>>(json, "writer");
    const auto workday = Json::field<WorkdayID>(json, "workday");
    const auto kind = Json::field<DrinkKind>(json, "kind");
    const auto timestamp = Json::field<Date>(json, "timestamp");
    const auto writerSequence = Json::field<std::uint64_t>(json, "writerSequence");
    return DrinkRecord(std::move(id), std::move(group), std::move(writer), workday, kind, timestamp,
                       writerSequence);
}

} // namespace DewlightPlatform
