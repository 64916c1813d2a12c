/*
 * Keeps a fixed set of preference keys in step between a local store and a shared cloud store,
 * both holding JSON-encoded `PreferenceRecord`s under `prefix` plus the key. `pull` resolves each
 * key's two copies and writes the winner to whichever side differs, notifying that key's observers
 * when the local copy changes. `write` builds a record one revision above the current winner and
 * stores it locally, and in the cloud when no issue blocks it. Both first check the account: a
 * marker kept in local storage ties local values to one account, and a different account clears
 * them. Construction reconciles the account, subscribes to cloud changes and pulls every key.
 */
#include "storage/PreferenceSync.h"

#include "platform/runtime/EventLoop.h"
#include "platform/storage/IdentityTokenSource.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/UserDefaults.h"
#include "storage/DefaultsPreferenceStorage.h"
#include "storage/UbiquitousPreferenceStorage.h"

#include <limits>
#include <vector>

namespace DewlightStorage::KestraPreferences {

using KestraPreferencesCore::PreferenceRecord;

namespace {

// Upper-case UUID text without braces, used both as a writer id and as an account marker.
std::string newUuidText() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

std::string writerFrom(DewlightPlatform::UserDefaults& defaults) {
    // The writer id is made once per defaults store and stored back, so later runs keep writing
    // under the same id.
    auto writer = defaults.text(PreferenceSync::writerKey).value_or(newUuidText());
    defaults.setText(PreferenceSync::writerKey, writer);
    return writer;
}

std::optional<QByteArray> encoded(const PreferenceRecord& record) {
    try {
        return QByteArray::fromStdString(DewlightCore::Json::write(record));
    } catch (const std::exception&) {
        // A writer text that is not UTF-8 cannot be written as JSON.
        return std::nullopt;
    }
}

} // namespace

PreferenceSync::PreferenceSync(std::shared_ptr<PreferenceStorage> local,
                               std::shared_ptr<PreferenceCloudStorage> cloud,
                               std::set<std::string> keys, std::string writerID,
                               PreferenceAccountIdentity account, AccountProvider accountProvider)
    : local_(std::move(local)), cloud_(std::move(cloud)), keys_(std::move(keys)),
      writerID_(std::move(writerID)), account_(std::move(account)),
      accountProvider_(std::move(accountProvider)) {
    // Runs in the constructor, so the cloud callback is installed and every key has been pulled
    // before the object is handed out.
    start();
}

PreferenceSync::PreferenceSync(DewlightPlatform::UserDefaults& defaults,
                               DewlightPlatform::KeyValueStore& store,
                               const DewlightPlatform::IdentityTokenSource& tokens,
                               std::set<std::string> keys)
    : PreferenceSync(std::make_shared<DefaultsPreferenceStorage>(defaults),
                     std::make_shared<UbiquitousPreferenceStorage>(store), std::move(keys),
                     writerFrom(defaults), accountIdentity(tokens.currentToken(), tokens, defaults),
                     [&tokens, &defaults] {
                         return accountIdentity(tokens.currentToken(), tokens, defaults);
                     }) {
    // The observer object is the context of both the connection and the posted call, so neither
    // reaches this sync after the object is destroyed.
    identityObserver_ = std::make_unique<QObject>();
    QObject::connect(&tokens, &DewlightPlatform::IdentityTokenSource::identityChanged,
                     identityObserver_.get(), [this] {
                         // The pull is deferred with `postToNextTurn`. Its empty set means every
                         // key is checked.
                         DewlightPlatform::postToNextTurn(identityObserver_.get(),
                                                          [this] { pull({}); });
                     });
}

PreferenceSync::~PreferenceSync() = default;

void PreferenceSync::start() {
    reconcileAccount();
    // The callback reaches the sync only through a weak handle, so a change reported after the
    // sync is gone does nothing.
    cloud_->setOnExternalChange(DewlightPlatform::weakly(
        self_.weak(),
        [](PreferenceSync& sync, const std::set<std::string>& changed) { sync.pull(changed); }));
    // `pull` filters on prefixed names, so the full set is built with `prefix` on each key.
    std::set<std::string> all;
    for (const auto& key : keys_)
        all.insert(prefix + key);
    pull(all);
    cloud_->synchronize();
}

// A missing key gives an empty result. Oversized text (checked before parsing), unparsable text
// and records failing `isValid` are all flagged invalid with no record, and callers leave such
// keys untouched instead of overwriting them.
PreferenceSync::StoredRecord PreferenceSync::read(const PreferenceStorage& storage,
                                                  const std::string& key) const {
    const auto bytes = storage.data(prefix + key);
    if (!bytes)
        return {};
    if (static_cast<std::size_t>(bytes->size()) > PreferenceRecord::maximumStoredBytes)
        return {true, std::nullopt};
    try {
        auto record = DewlightCore::Json::read<PreferenceRecord>(bytes->toStdString());
        if (!record.isValid())
            return {true, std::nullopt};
        return {false, std::move(record)};
    } catch (const std::exception&) {
        return {true, std::nullopt};
    }
}

// Unmanaged, missing, invalid and removed keys all give nullopt; `isRemoved` tells a removal
// apart.
std::optional<QByteArray> PreferenceSync::localPayload(const std::string& key) const {
    if (!keys_.contains(key))
        return std::nullopt;
    auto stored = read(*local_, key);
    if (!stored.record)
        return std::nullopt;
    return stored.record->payload;
}

bool PreferenceSync::isRemoved(const std::string& key) const {
    if (!keys_.contains(key))
        return false;
    const auto stored = read(*local_, key);
    return stored.record && !stored.record->payload;
}

QUuid PreferenceSync::observe(const std::string& key, Observer handler) {
    const auto id = QUuid::createUuid();
    observers_.emplace(id, std::pair(key, std::move(handler)));
    return id;
}

void PreferenceSync::removeObserver(const QUuid& id) {
    observers_.erase(id);
}

// Only the managed keys are cleared; the account marker under `accountKey` stays.
void PreferenceSync::removeManagedLocalKeys() {
    for (const auto& key : keys_)
        local_->remove(prefix + key);
}

void PreferenceSync::reconcileAccount() {
    switch (account_.kind()) {
    case PreferenceAccountIdentity::Kind::isolated:
        return;
    case PreferenceAccountIdentity::Kind::unavailable:
        // With no marker stored, the local values cannot be tied to any account, so they are
        // cleared; once a marker exists, an unavailable account leaves them alone.
        if (!local_->data(accountKey))
            removeManagedLocalKeys();
        return;
    case PreferenceAccountIdentity::Kind::account:
        // A matching marker means the values came from this account. Any other marker, or none,
        // clears them before the new marker is recorded.
        if (local_->data(accountKey) == account_.marker())
            return;
        removeManagedLocalKeys();
        local_->set(account_.marker(), accountKey);
        return;
    }
}

bool PreferenceSync::refreshAccount() {
    // A sync whose account changed under it stays stopped; its owner builds a new one.
    if (issue_ == PreferenceCloudIssue::accountChanged)
        return false;
    auto current = accountProvider_ ? accountProvider_() : account_;
    // Only a real account that differs from the last one known is checked against the stored
    // marker.
    if (current.isAccount() && current != account_) {
        const auto stored = local_->data(accountKey);
        // The stored marker matches, so this is the same account seen again and the local values
        // stay.
        if (stored == current.marker()) {
            local_->set(current.marker(), accountKey);
        } else {
            removeManagedLocalKeys();
            // Values stored under another account's marker end this sync for good. With no marker
            // at all, the new account simply adopts the cleared keys.
            if (stored) {
                issue_ = PreferenceCloudIssue::accountChanged;
                return false;
            }
            local_->set(current.marker(), accountKey);
        }
    }
    account_ = std::move(current);
    if (account_.kind() == PreferenceAccountIdentity::Kind::unavailable) {
        issue_ = PreferenceCloudIssue::accountUnavailable;
        return false;
    }
    // Only the unavailable issue clears here; quota and account-change issues are left for `pull`
    // and the checks above.
    if (issue_ == PreferenceCloudIssue::accountUnavailable)
        issue_.reset();
    return true;
}

void PreferenceSync::pull(const std::set<std::string>& changed) {
    // Taken before `refreshAccount` replaces `account_`. A pull that follows unavailability then
    // checks every key, not just the changed ones.
    const bool wasUnavailable = account_.kind() == PreferenceAccountIdentity::Kind::unavailable;
    if (!refreshAccount())
        return;
    const auto cloudIssue = cloud_->issue();
    // The sync is paused and local values stay as they are until the cloud reports no such issue.
    if (cloudIssue == PreferenceCloudIssue::quotaExceeded ||
        cloudIssue == PreferenceCloudIssue::accountUnavailable) {
        issue_ = cloudIssue;
        return;
    }
    // With a provider the account was judged above; without one the cloud's word is the only one.
    if (cloudIssue == PreferenceCloudIssue::accountChanged &&
        (!accountProvider_ || account_.kind() == PreferenceAccountIdentity::Kind::isolated)) {
        issue_ = PreferenceCloudIssue::accountChanged;
        removeManagedLocalKeys();
        return;
    }
    // A sync stopped earlier by an account change stays stopped.
    if (issue_ == PreferenceCloudIssue::accountChanged)
        return;
    issue_.reset();

    const auto alive = self_.weak();
    for (const auto& key : keys_) {
        if (!changed.empty() && !wasUnavailable && !changed.contains(prefix + key))
            continue;
        const auto local = read(*local_, key);
        const auto cloud = read(*cloud_, key);
        // If either side is unreadable the key is skipped, so neither copy is overwritten.
        if (local.invalid || cloud.invalid)
            continue;
        if (!local.record && !cloud.record)
            continue;
        // When only one side holds a record, that record wins and is copied to the other side.
        const PreferenceRecord& winner =
            local.record && cloud.record ? PreferenceRecord::resolve(*local.record, *cloud.record)
                                         : (local.record ? *local.record : *cloud.record);
        const auto bytes = encoded(winner);
        // Without encoded bytes the key is skipped on both sides.
        if (!bytes)
            continue;
        if (!cloud.record || *cloud.record != winner)
            cloud_->set(*bytes, prefix + key);
        if (!local.record || *local.record != winner) {
            local_->set(*bytes, prefix + key);
            // Handlers are copied before any of them runs, so the loop never walks `observers_`
            // while a handler changes it.
            std::vector<Observer> interested;
            for (const auto& [id, observer] : observers_)
                if (observer.first == key)
                    interested.push_back(observer.second);
            for (const auto& observer : interested) {
                observer();
                // An observer may rebuild the stack that owns this sync.
                if (alive.expired())
                    return;
            }
        }
    }
}

void PreferenceSync::write(const std::optional<QByteArray>& payload, const std::string& key) {
    if (!keys_.contains(key) || writerID_.empty())
        return;
    const auto alive = self_.weak();
    // While the account is unavailable, a full pull runs first; it can bring the account back and
    // bring both stores up to date.
    if (account_.kind() == PreferenceAccountIdentity::Kind::unavailable) {
        pull({});
        if (alive.expired())
            return;
    }
    // Goes on when the refresh succeeds, or when only the account is unavailable; in that case the
    // record is stored locally only.
    if (!refreshAccount() && issue_ != PreferenceCloudIssue::accountUnavailable)
        return;
    const bool cloudInUse = issue_ != PreferenceCloudIssue::accountUnavailable;
    StoredRecord cloud;
    if (cloudInUse) {
        cloud = read(*cloud_, key);
        if (cloud.invalid)
            return;
    }
    const auto local = read(*local_, key);
    if (local.invalid)
        return;
    // The base is the current winner of both copies, so the new record outranks each. For example,
    // local revision 4 and cloud revision 6 give revision 7 under this writer.
    std::optional<PreferenceRecord> base;
    if (local.record && cloud.record)
        base = PreferenceRecord::resolve(*local.record, *cloud.record);
    else if (local.record)
        base = local.record;
    else
        base = cloud.record;
    // No revision lies above the maximum, so the write is dropped rather than wrapped to 0.
    if (base && base->revision == std::numeric_limits<std::uint64_t>::max())
        return;
    const PreferenceRecord record(base ? base->revision + 1 : 1, writerID_, payload);
    if (!record.isValid())
        return;
    const auto bytes = encoded(record);
    if (!bytes)
        return;
    local_->set(*bytes, prefix + key);
    // With any issue recorded, only the local copy is written. A later pull that resolves it as
    // the winner copies it to the cloud.
    if (!issue_)
        cloud_->set(*bytes, prefix + key);
}

PreferenceAccountIdentity
PreferenceSync::accountIdentity(const std::optional<DewlightPlatform::IdentityToken>& token,
                                const DewlightPlatform::IdentityTokenSource& archiver,
                                DewlightPlatform::UserDefaults& defaults) {
    // A missing token, or one that cannot be archived, means there is no account to tie values to.
    if (!token)
        return PreferenceAccountIdentity::unavailable();
    const auto archive = archiver.archive(*token);
    if (!archive)
        return PreferenceAccountIdentity::unavailable();
    const auto storedArchive = defaults.bytes(archivedAccountTokenKey);
    const auto storedMarker = defaults.bytes(accountMarkerKey);
    // If the remembered archive unarchives to this same token, its stored marker is reused, so one
    // account keeps its marker across runs.
    if (storedArchive && storedMarker) {
        const auto remembered = archiver.unarchive(*storedArchive);
        const auto* known = std::get_if<DewlightPlatform::IdentityToken>(&remembered);
        if (known && *known == *token)
            return PreferenceAccountIdentity::account(*storedMarker);
    }
    // Any other token gets a fresh marker, stored together with its archive, so a different
    // account never matches the old marker.
    const auto marker = QByteArray::fromStdString(newUuidText());
    defaults.setBytes(archivedAccountTokenKey, *archive);
    defaults.setBytes(accountMarkerKey, marker);
    return PreferenceAccountIdentity::account(marker);
}

} // namespace DewlightStorage::KestraPreferences
