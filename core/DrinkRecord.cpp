/*
 * Builds and checks one drink record, orders records for the ledger, and turns a record to and
 * from a JSON object. The constructor applies the date rule first and the lower bound against the
 * working day second. Decoding ends by calling that same constructor, so text read from a file
 * passes the same checks as a record made in memory.
 */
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
    // Example: for a working day whose civil date is 86400, the earliest timestamp accepted is
    // 86400 − 50400 = 36000; a timestamp of 35999 throws.
    if (timestamp_ < workday_.civilDate() - earliestBeforeMidnight)
        throw DomainError::invalidLedger();
}

// The sequence comes first, so a record with a higher writer sequence sorts later even when its
// timestamp is earlier; the writer and id break ties between equal sequences and timestamps.
bool DrinkRecord::ledgerOrder(const DrinkRecord& a, const DrinkRecord& b) {
    // Timestamps are finite (the date rule), so `<` is a strict order on them.
    return std::tie(a.writerSequence_, a.timestamp_, a.writer_, a.id_) <
           std::tie(b.writerSequence_, b.timestamp_, b.writer_, b.id_);
}

} // namespace DewlightCore

namespace DewlightPlatform {

// Written with the core's names.
using namespace DewlightCore;

// Writes the fields in the order that decode reads them.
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

DrinkRecord JsonCodec<DrinkRecord>::decode(JsonReader& in) {
    Json::Field<Identity<DrinkTag>> id("id");
    Json::Field<Identity<ClickGroupTag>> group("group");
    Json::Field<Identity<WriterTag>> writer("writer");
    Json::Field<WorkdayID> workday("workday");
    Json::Field<DrinkKind> kind("kind");
    Json::Field<Date> timestamp("timestamp");
    Json::Field<std::uint64_t> writerSequence("writerSequence");
    Json::readObject(in, id, group, writer, workday, kind, timestamp, writerSequence);
    // Each value is taken into a local in a fixed order, because the arguments of a single call
    // would be evaluated in an unspecified order.
    auto idValue = id.take();
    auto groupValue = group.take();
    auto writerValue = writer.take();
    const auto workdayValue = workday.take();
    const auto kindValue = kind.take();
    const auto timestampValue = timestamp.take();
    const auto sequenceValue = writerSequence.take();
    return DrinkRecord(std::move(idValue), std::move(groupValue), std::move(writerValue),
                       workdayValue, kindValue, timestampValue, sequenceValue);
}

} // namespace DewlightPlatform
