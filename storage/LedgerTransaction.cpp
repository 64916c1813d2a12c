/*
 * Implements the guarded commit and the two edits built on it. Undo and merge each change a copy
 * of the committed state and hand it to `commit` with the current revision and account, so a
 * failure at any step leaves the visible state as it was.
 */
#include "storage/LedgerTransaction.h"

#include "platform/runtime/Log.h"

namespace DewlightStorage {

bool LedgerTransaction::commit(CommittedState state, std::uint64_t revision,
                               const Account& account) {
    // A snapshot taken at revision 3 fails here once any commit or `invalidate` has moved the
    // counter to 4; a switched or signed-out account fails the same way.
    if (revision != revision_ || account != account_ || !isCurrentAccount_(account)) {
        issue_ = ApplicationIssue::accountChanged;
        return false;
    }
    try {
        persist_(state, account_);
    } catch (const StorageError& error) {
        return failed(error);
    } catch (const std::exception& error) {
        return failed(StorageError(LocalStorageFailure::writeFailed, error.what()));
    }
    state_ = std::move(state);
    issue_.reset();
    failure_.reset();
    // Bumping after a successful write makes every snapshot taken before this commit stale.
    ++revision_;
    return true;
}

bool LedgerTransaction::failed(const StorageError& error) {
    // The model shows only that storage failed; the log and `failure` keep what and where.
    qCWarning(DewlightPlatform::systemLog(), "Could not save the account's data: %s",
              error.describe().c_str());
    issue_ = ApplicationIssue::storage;
    failure_ = error;
    return false;
}

bool LedgerTransaction::undoLatestGroup(DewlightCore::WorkdayID workday) {
    auto copy = state_;
    if (!copy.ledger.undoLatestGroup(workday))
        return false;
    return commit(std::move(copy), revision_, account_);
}

bool LedgerTransaction::merge(const DewlightCore::HydrationLedger& cloud) {
    auto copy = state_;
    try {
        // Any exception from merging is reported as invalid data, not as a storage failure, and
        // nothing is committed.
        copy.ledger = copy.ledger.merging(cloud);
    } catch (const std::exception&) {
        issue_ = ApplicationIssue::invalidData;
        return false;
    }
    if (copy.ledger.generation() != state_.ledger.generation()) {
        copy.receipts.clear();
        copy.receiptWorkdays.clear();
        copy.welcomeCompleted = false;
    }
    return commit(std::move(copy), revision_, account_);
}

} // namespace DewlightStorage
