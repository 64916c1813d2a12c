/*
 * Adapts a platform key-value store to preference storage: reads, removals and synchronize go
 * straight to the store, and writes pass the key and data to it in the store's own order. Each
 * external change the store reports becomes the set of changed keys and an optional cloud issue.
 * On a later event-loop turn the issue is recorded and the keys go to the callback that
 * onExternalChange returns. The connection uses observer_ as its context, so destroying the
 * storage, and observer_ with it, disconnects the lambda that captures this.
 */
#include "storage/UbiquitousPreferenceStorage.h"

#include "platform/runtime/EventLoop.h"
#include "platform/storage/KeyValueStore.h"

namespace DewlightStorage::KestraPreferences {

using DewlightPlatform::KeyValueStoreChange;
using DewlightPlatform::KeyValueStoreChangeReason;

namespace {
// Only a quota violation and an account change map to an issue; every other reason gives none.
std::optional<PreferenceCloudIssue> issueOf(const KeyValueStoreChange& change) {
    const auto reason = change.integerReason();
    if (reason == static_cast<std::int64_t>(KeyValueStoreChangeReason::quotaViolation))
        return PreferenceCloudIssue::quotaExceeded;
    if (reason == static_cast<std::int64_t>(KeyValueStoreChangeReason::accountChange))
        return PreferenceCloudIssue::accountChanged;
    return std::nullopt;
}
} // namespace

UbiquitousPreferenceStorage::UbiquitousPreferenceStorage(DewlightPlatform::KeyValueStore& store)
    : store_(store), observer_(std::make_unique<QObject>()) {
    QObject::connect(&store_, &DewlightPlatform::KeyValueStore::externalChange, observer_.get(),
                     [this](const KeyValueStoreChange& change) {
                         // A change that carries no key list counts as one with no keys, and the
                         // set drops any key listed twice.
                         const auto list = change.keyList().value_or(std::vector<std::string>{});
                         std::set<std::string> keys(list.begin(), list.end());
                         const auto issue = issueOf(change);
                         DewlightPlatform::postToNextTurn(
                             observer_.get(), [this, keys = std::move(keys), issue] {
                                 // Overwritten on every change, so a later change that carries no
                                 // issue clears the issue an earlier one left.
                                 issue_ = issue;
                                 // A copy: the callback may end this storage, and
                                 // nothing here is touched after.
                                 if (auto callback = onExternalChange())
                                     callback(keys);
                             });
                     });
}

// Destroying observer_ here breaks the connection the constructor made, so no later change can
// reach the destroyed object.
UbiquitousPreferenceStorage::~UbiquitousPreferenceStorage() = default;

std::optional<QByteArray> UbiquitousPreferenceStorage::data(const std::string& key) const {
    return store_.data(key);
}

void UbiquitousPreferenceStorage::set(const QByteArray& data, const std::string& key) {
    store_.set(key, data);
}

void UbiquitousPreferenceStorage::remove(const std::string& key) {
    store_.remove(key);
}

void UbiquitousPreferenceStorage::synchronize() {
    store_.synchronize();
}

} // namespace DewlightStorage::KestraPreferences
