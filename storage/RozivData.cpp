/*
 * Owns the current account data and swaps it when the account switches. The commands copy the
 * current transaction's state, change the copy and commit it with a revision and account.
 * `isCurrent` compares those same values against the current transaction.
 */
#include "storage/RozivData.h"

#include <algorithm>

namespace DewlightStorage {

using namespace DewlightCore;

RozivData::RozivData(AccountDataServices services, AccountAuthority& authority,
                     RozivPreferences& preferences)
    : services_(services), authority_(authority), preferences_(preferences),
      current_(makeAccountData()) {
    forwardCurrentChanges();
}

RozivData::~RozivData() = default;

std::unique_ptr<RozivAccountData> RozivData::makeAccountData() const {
    return std::make_unique<RozivAccountData>(services_, authority_, preferences_);
}

// The new transaction continues the revision count from the old one before the assignment destroys
// the old data. The new data's `onChange` is not routed here; `forwardCurrentChanges` does that.
bool RozivData::setCurrent(std::unique_ptr<RozivAccountData> next) {
    if (!next || next.get() == current_.get())
        return false;
    next->transaction().continueAfter(current_->transaction().revision());
    current_ = std::move(next);
    return true;
}

// `onChange` is read on each call, so a handler installed later still receives it.
void RozivData::forwardCurrentChanges() {
    // The account data never outlives this façade, which owns it.
    current_->onChange = [this] {
        if (onChange)
            onChange();
    };
}

// Computed live from the session and fence, unlike `current().cloudBlocked()`, which is fixed when
// the data is built.
bool RozivData::cloudBlocked() const {
    return current_->session().cloudAvailable && !current_->fence().isOpen();
}

// All three checks must pass: the same revision, the same account, and the transaction still
// accepting that account.
bool RozivData::isCurrent(std::uint64_t revision, const Account& account) const {
    const auto& transaction = current_->transaction();
    return transaction.revision() == revision && transaction.account() == account &&
           transaction.acceptsAccount(account);
}

// The commit uses the transaction's own current revision and account, so no snapshot check
// applies.
bool RozivData::completeWelcome() {
    auto& transaction = current_->transaction();
    auto state = transaction.state();
    state.welcomeCompleted = true;
    return transaction.commit(std::move(state), transaction.revision(), transaction.account());
}

// Workdays are pruned first because `keepsReceipt` judges each receipt against the already pruned
// state. `insert_or_assign` replaces the day of a receipt that is already recorded.
bool RozivData::recordReceipt(const ActionReceipt& receipt, WorkdayID day, std::uint64_t revision,
                              const Account& account) {
    auto& transaction = current_->transaction();
    auto state = transaction.state();
    std::erase_if(state.receiptWorkdays, [&](const auto& entry) {
        return !LedgerTransaction::keepsReceiptWorkday(entry, day);
    });
    std::erase_if(state.receipts, [&](const ActionReceipt& kept) {
        return !LedgerTransaction::keepsReceipt(kept, state);
    });
    state.receipts.insert(receipt);
    state.receiptWorkdays.insert_or_assign(receipt, day);
    return transaction.commit(std::move(state), revision, account);
}

} // namespace DewlightStorage
