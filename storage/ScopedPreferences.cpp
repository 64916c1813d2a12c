/*
 * Exposes one key prefix of the shared key-value store as a cloud preference storage, with every
 * read and write passing through the account fence. When the storage is disabled or fenced off,
 * reads return nothing and writes are dropped. External changes are stripped of the prefix and
 * delivered on a later event-loop turn, and a quota violation is remembered for `issue()`.
 */
#include "storage/ScopedPreferences.h"

#include "platform/runtime/EventLoop.h"
#include "platform/storage/KeyValueStore.h"
#include "storage/AccountBoundary.h"

namespace DewlightStorage {

using DewlightPlatform::KeyValueStoreChange;
using DewlightPlatform::KeyValueStoreChangeReason;
using KestraPreferences::PreferenceCloudIssue;

ScopedPreferenceCloud::ScopedPreferenceCloud(DewlightPlatform::KeyValueStore& store,
                                             std::string prefix, bool enabled,
                                             const AccountCloudFence& fence)
    : store_(store), prefix_(std::move(prefix)), enabled_(enabled), fence_(fence) {
    // A disabled storage never connects and so never receives external changes.
    if (!enabled_)
        return;
    // The signal is connected with `observer_` as its context, so the connection ends when this
    // storage and its observer are destroyed.
    observer_ = std::make_unique<QObject>();
    QObject::connect(
        &store_, &DewlightPlatform::KeyValueStore::externalChange, observer_.get(),
        [this](const KeyValueStoreChange& change) {
            // A change with no key list is treated as an empty list. Keys outside the prefix are
            // dropped, so the callback may receive an empty set. For example, with prefix `p.` the
            // key `p.theme` becomes `theme`.
            auto changed = change.keyList().value_or(std::vector<std::string>{});
            // An account change is the fence's to answer, so only the quota is recorded here.
            const bool quota = change.integerReason() ==
                               static_cast<std::int64_t>(KeyValueStoreChangeReason::quotaViolation);
            DewlightPlatform::postToNextTurn(
                observer_.get(), [this, changed = std::move(changed), quota] {
                    // Every delivered change overwrites the issue, so a later change that is not a
                    // quota violation clears a recorded quota issue.
                    receivedIssue_ =
                        quota ? std::optional(PreferenceCloudIssue::quotaExceeded) : std::nullopt;
                    auto callback = onExternalChange();
                    if (!callback)
                        return;
                    std::set<std::string> keys;
                    for (const auto& key : changed)
                        if (key.starts_with(prefix_))
                            keys.insert(key.substr(prefix_.size()));
                    // Nothing is touched after: the callback may end this storage.
                    callback(keys);
                });
        });
}

ScopedPreferenceCloud::~ScopedPreferenceCloud() = default;

bool ScopedPreferenceCloud::gateOpen() const {
    return enabled_ && fence_.isOpen();
}

std::optional<QByteArray> ScopedPreferenceCloud::data(const std::string& key) const {
    if (!gateOpen())
        return std::nullopt;
    return store_.data(prefix_ + key);
}

void ScopedPreferenceCloud::set(const QByteArray& data, const std::string& key) {
    if (gateOpen())
        store_.set(prefix_ + key, data);
}

void ScopedPreferenceCloud::remove(const std::string& key) {
    if (gateOpen())
        store_.remove(prefix_ + key);
}

// A disabled storage reports `accountUnavailable` and a closed fence reports `accountChanged`;
// both take precedence over any recorded quota issue.
std::optional<PreferenceCloudIssue> ScopedPreferenceCloud::issue() const {
    if (!enabled_)
        return PreferenceCloudIssue::accountUnavailable;
    if (!fence_.isOpen())
        return PreferenceCloudIssue::accountChanged;
    return receivedIssue_;
}

void ScopedPreferenceCloud::synchronize() {
    if (gateOpen())
        store_.synchronize();
}

} // namespace DewlightStorage
