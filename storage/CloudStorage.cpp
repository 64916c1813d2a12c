/*
 * Connects one account's cloud key-value store to its ledger replica. `load` and `publishReset`
 * reach the replica only for a cloud account while the fence is open, and throw `accountChanged`
 * when the fence is closed. For cloud accounts, the constructor subscribes to external changes,
 * turns each one into a health state and an `onChange` call, and then asks the store to
 * synchronize.
 */
#include "storage/CloudStorage.h"

#include "platform/runtime/EventLoop.h"
#include "platform/storage/KeyValueStore.h"
#include "storage/AccountBoundary.h"
#include "storage/StorageError.h"

namespace DewlightStorage {

using DewlightPlatform::KeyValueStoreChange;
using DewlightPlatform::KeyValueStoreChangeReason;

CloudStorage::CloudStorage(DewlightPlatform::KeyValueStore& store, AccountSession account,
                           const AccountCloudFence& fence)
    : store_(store), account_(std::move(account)), fence_(fence), storage_(store, fence),
      replica_(storage_, fence, DewlightCore::Identity<DewlightCore::AccountTag>(replicaAccount)) {
    // Without a cloud account there is no observer and no synchronization, so `onChange` never
    // fires.
    if (!account_.cloudAvailable)
        return;
    observer_ = std::make_unique<QObject>();
    QObject::connect(&store_, &DewlightPlatform::KeyValueStore::externalChange, observer_.get(),
                     [this](const KeyValueStoreChange& change) {
                         // The raw reason is compared with the quota reason's numeric value.
                         const bool quota =
                             change.integerReason() ==
                             static_cast<std::int64_t>(KeyValueStoreChangeReason::quotaViolation);
                         // The work runs on the next event-loop turn in the observer's context.
                         // Any change other than a quota violation resets the state to healthy,
                         // including from failed.
                         DewlightPlatform::postToNextTurn(observer_.get(), [this, quota] {
                             state_ = quota ? State::quotaExceeded : State::healthy;
                             if (onChange)
                                 onChange();
                         });
                     });
    store_.synchronize();
}

CloudStorage::~CloudStorage() = default;

bool CloudStorage::reachable() const {
    return store_.reachable();
}

bool CloudStorage::refusesWrites() const {
    return store_.refusesWrites();
}

DewlightCore::HydrationLedger CloudStorage::load(const DewlightCore::ResetGeneration& generation) {
    // A session without cloud gets an empty ledger of the given generation and never touches the
    // store.
    if (!account_.cloudAvailable)
        return DewlightCore::HydrationLedger(generation);
    if (!fence_.isOpen())
        throw StorageError(ApplicationIssue::accountChanged);
    return replica_.load(generation);
}

void CloudStorage::publishReset(const DewlightCore::ResetGeneration& generation) {
    if (!account_.cloudAvailable)
        return;
    if (!fence_.isOpen())
        throw StorageError(ApplicationIssue::accountChanged);
    replica_.publishReset(generation);
    // The store is asked to synchronize right after the marker is written and the prune has run.
    store_.synchronize();
}

} // namespace DewlightStorage
