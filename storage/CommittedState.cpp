/*
 * Builds an account's fresh state and encodes `CommittedState` as a JSON object with four named
 * fields. `receiptWorkdays` goes through the local `ReceiptWorkdays` wrapper, whose codec writes
 * the map as a flat array alternating receipt and working day and reads it back in pairs.
 */
#include "storage/CommittedState.h"

#include <map>
#include <utility>

namespace DewlightStorage {

DewlightCore::ResetGeneration initialGeneration() {
    // Counter 0 with the writer "initial". `LedgerReplica` writes no reset marker for counter 0
    // and adds this generation's marker key itself when pruning.
    return DewlightCore::ResetGeneration(
        0, DewlightCore::Identity<DewlightCore::WriterTag>("initial"));
}

CommittedState CommittedState::fresh() {
    // Empty receipts, no receipt working days, and the welcome not completed.
    return {DewlightCore::HydrationLedger(initialGeneration()), {}, {}, false};
}

namespace {

// The receipts' working days as their flat array: receipt, day, receipt, day…
struct ReceiptWorkdays {
    // A `std::map`, so iteration runs in receipt order and equal states encode to equal bytes.
    std::map<ActionReceipt, DewlightCore::WorkdayID> pairs;
};

} // namespace

} // namespace DewlightStorage

namespace DewlightPlatform {

using namespace DewlightCore;

using DewlightStorage::ActionReceipt;
using DewlightStorage::CommittedState;
using DewlightStorage::ReceiptWorkdays;

template <> struct JsonCodec<ReceiptWorkdays> {
    static void encode(JsonWriter& out, const ReceiptWorkdays& receipts);
    static ReceiptWorkdays decode(JsonReader& in);
};

void JsonCodec<CommittedState>::encode(JsonWriter& out, const CommittedState& state) {
    out.beginObject();
    out.field("ledger", state.ledger);
    out.field("receipts", state.receipts);
    out.key("receiptWorkdays");
    Json::encode(out, ReceiptWorkdays{state.receiptWorkdays});
    out.field("welcomeCompleted", state.welcomeCompleted);
    out.endObject();
}

CommittedState JsonCodec<CommittedState>::decode(JsonReader& in) {
    Json::Field<HydrationLedger> ledgerField("ledger");
    Json::Field<std::set<ActionReceipt>> receiptsField("receipts");
    Json::Field<ReceiptWorkdays> pairsField("receiptWorkdays");
    Json::Field<bool> welcomeField("welcomeCompleted");
    Json::readObject(in, ledgerField, receiptsField, pairsField, welcomeField);
    // Each field is taken after `readObject` has read the whole object, in the order of the
    // struct's members.
    auto ledger = ledgerField.take();
    auto receipts = receiptsField.take();
    auto receiptWorkdays = pairsField.take().pairs;
    const bool welcomeCompleted = welcomeField.take();
    return {std::move(ledger), std::move(receipts), std::move(receiptWorkdays), welcomeCompleted};
}

void JsonCodec<ReceiptWorkdays>::encode(JsonWriter& out, const ReceiptWorkdays& receipts) {
    out.beginArray();
    // Each pair becomes two consecutive array elements, receipt first.
    for (const auto& [receipt, workday] : receipts.pairs) {
        Json::encode(out, receipt);
        Json::encode(out, workday);
    }
    out.endArray();
}

ReceiptWorkdays JsonCodec<ReceiptWorkdays>::decode(JsonReader& in) {
    ReceiptWorkdays receipts;
    in.beginArray();
    while (in.nextElement()) {
        auto receipt = Json::decode<ActionReceipt>(in);
        // An odd element count is refused. For example, [r1, d1, r2] fails at r2, which has no
        // working day after it.
        if (!in.nextElement())
            Json::throwDataCorrupted("receiptWorkdays holds a receipt without its working day");
        // A receipt listed twice keeps its last working day.
        receipts.pairs.insert_or_assign(std::move(receipt), Json::decode<WorkdayID>(in));
    }
    return receipts;
}

} // namespace DewlightPlatform
