#include "storage/CommittedState.h"

namespace DewlightStorage {

DewlightCore::ResetGeneration initialGeneration() {
    return DewlightCore::ResetGeneration(
        0, DewlightCore::Identity<DewlightCore::WriterTag>("initial"));
}

CommittedState CommittedState::fresh() {
    return {DewlightCore::HydrationLedger(initialGeneration()), {}, {}, false};
}

} // namespace DewlightStorage

namespace DewlightPlatform {

using namespace DewlightCore;

using DewlightStorage::ActionReceipt;
using DewlightStorage::CommittedState;

void JsonCodec<CommittedState>::encode(JsonWriter& out, const CommittedState& state) {
    out.beginObject();
    out.field("ledger", state.ledger);
    out.field("receipts", state.receipts);
    out.key("receiptWorkdays");
    out.beginArray();
    for (const auto& [receipt, workday] : state.receiptWorkdays) {
        Json::encode(out, receipt);
        Json::encode(out, workday);
    }
    out.endArray();
    out.field("welcomeCompleted", state.welcomeCompleted);
    out.endObject();
}

CommittedState JsonCodec<CommittedState>::decode(JsonReader& in) {
    Json::Field<HydrationLedger> ledgerField("ledger");
    Json::Field<std::set<ActionReceipt>> receiptsField("receipts");
    // A few pairs, checked whole before any is read.
    Json::Field<JsonValue> pairsField("receiptWorkdays");
    Json::Field<bool> welcomeField("welcomeCompleted");
    Json::readObject(in, ledgerField, receiptsField, pairsField, welcomeField);
    auto ledger = ledgerField.take();
    auto receipts = receiptsField.take();

    const JsonValue pairs = pairsField.take();
    if (!pairs.is_array())
        Json::throwTypeMismatch("an array", pairs.type_name());
    if (pairs.size() % 2 != 0)
        Json::throwDataCorrupted("receiptWorkdays holds a receipt without its working day");
    std::map<ActionReceipt, WorkdayID> receiptWorkdays;
    for (std::size_t i = 0; i < pairs.size(); i += 2) {
        // A receipt listed twice keeps its last working day.
        receiptWorkdays.insert_or_assign(Json::decode<ActionReceipt>(pairs[i]),
                                         Json::decode<WorkdayID>(pairs[i + 1]));
    }

    const bool welcomeCompleted = welcomeField.take();
    return {std::move(ledger), std::move(receipts), std::move(receiptWorkdays), welcomeCompleted};
}

} // namespace DewlightPlatform
