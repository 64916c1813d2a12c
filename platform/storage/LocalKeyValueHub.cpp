/*
 * Simulates several computers sharing one key-value store: each store holds one in-memory replica
 * per account it has been signed in to, and the hub owns the stores. A write on a store changes
 * its current account's contents and, through markChanged, queues the key for every other machine.
 * Nothing reaches another machine until the hub's deliver copies the queued keys across, and it
 * does so only when both machines are signed in to the same account. deliver and switchAccount
 * report through externalChange notices that name the keys whose values differ.
 */
#include "platform/storage/LocalKeyValueHub.h"

#include <stdexcept>

namespace DewlightPlatform {

namespace {

// A null map counts as empty. Gathering the keys in a set lists each key once, in sorted order.
// For example, before {a:1, b:2} and after {b:3, c:4} give a, b, c.
std::vector<std::string> differingKeys(const std::map<std::string, QByteArray>* before,
                                       const std::map<std::string, QByteArray>* after) {
    static const std::map<std::string, QByteArray> none;
    const auto& a = before ? *before : none;
    const auto& b = after ? *after : none;
    std::set<std::string> keys;
    for (const auto& [key, value] : a) {
        auto other = b.find(key);
        if (other == b.end() || other->second != value)
            keys.insert(key);
    }
    for (const auto& [key, value] : b)
        if (!a.contains(key))
            keys.insert(key);
    return {keys.begin(), keys.end()};
}

} // namespace

LocalKeyValueStore::LocalKeyValueStore(LocalKeyValueHub& hub, std::string machine,
                                       std::optional<std::string> account)
    : hub_(hub), machine_(std::move(machine)), account_(std::move(account)) {}

// Unlike contents(), this never creates an entry in replicas_, so reading an account that has
// never been written leaves the store unchanged and yields null.
const LocalKeyValueStore::Contents* LocalKeyValueStore::currentContents() const {
    auto found = replicas_.find(account_);
    return found == replicas_.end() ? nullptr : &found->second;
}

void LocalKeyValueStore::setReachable(bool reachable) {
    if (reachable_ == reachable)
        return;
    reachable_ = reachable;
    emit reachableChanged();
    // Going away posts only reachableChanged; the initial-sync notice comes only on return.
    if (reachable)
        emit externalChange(
            KeyValueStoreChange::make(KeyValueStoreChangeReason::initialSync, std::nullopt));
}

void LocalKeyValueStore::setRefusingWrites(bool refusing) {
    if (refusing_ == refusing)
        return;
    refusing_ = refusing;
    emit refusesWritesChanged();
    if (!refusing)
        emit externalChange(
            KeyValueStoreChange::make(KeyValueStoreChangeReason::initialSync, std::nullopt));
}

std::vector<std::string> LocalKeyValueStore::keys() const {
    std::vector<std::string> result;
    if (!reachable_)
        return result;
    // While unreachable the contents are kept but hidden.
    if (const auto* contents = currentContents())
        for (const auto& [key, value] : *contents)
            result.push_back(key);
    return result;
}

std::optional<QByteArray> LocalKeyValueStore::data(const std::string& key) const {
    const auto* contents = currentContents();
    if (!contents || !reachable_)
        return std::nullopt;
    auto found = contents->find(key);
    if (found == contents->end())
        return std::nullopt;
    return found->second;
}

// Sizes the replica as if `key` already held `data`: the key's old entry is skipped and the new
// one is counted. With {ab: 3 bytes} and totalBytes 8, setting ab to 4 bytes gives 2+4=6, which
// fits; setting cd to 4 bytes gives 5+6=11, which is refused. A limit left unset always passes.
bool LocalKeyValueStore::fitsQuota(const std::string& key, const QByteArray& data) const {
    const auto& quota = hub_.quota_;
    std::size_t total = 0;
    std::size_t count = 0;
    if (const auto* contents = currentContents())
        for (const auto& [k, v] : *contents) {
            if (k == key)
                continue;
            total += k.size() + static_cast<std::size_t>(v.size());
            ++count;
        }
    total += key.size() + static_cast<std::size_t>(data.size());
    ++count;
    return (!quota.totalBytes || total <= *quota.totalBytes) &&
           (!quota.keyCount || count <= *quota.keyCount);
}

void LocalKeyValueStore::set(const std::string& key, const QByteArray& data) {
    if (!reachable_ || refusing_)
        return;
    // Creates the account's map if it is missing, so currentContents is non-null from here on.
    auto& stored = contents();
    auto found = stored.find(key);
    // An unchanged value queues nothing and leaves overQuota_ as it is.
    if (found != stored.end() && found->second == data)
        return;
    if (!fitsQuota(key, data)) {
        // Only entering the over-quota state is reported, not every refused write.
        if (!overQuota_) {
            overQuota_ = true;
            emit externalChange(
                KeyValueStoreChange::make(KeyValueStoreChangeReason::quotaViolation, std::nullopt));
        }
        return;
    }
    // Cleared on success, so the next refusal posts a fresh quota notice.
    overQuota_ = false;
    stored[key] = data;
    markChanged(key);
}

void LocalKeyValueStore::remove(const std::string& key) {
    // Removing an absent key queues nothing.
    if (!reachable_ || refusing_ || contents().erase(key) == 0)
        return;
    overQuota_ = false;
    markChanged(key);
}

// The key is queued under the current account for every other machine, whatever account that
// machine is on. deliver reads the source's value at delivery time, so several writes to one key
// before a delivery arrive as one.
void LocalKeyValueStore::markChanged(const std::string& key) {
    for (const auto& [name, other] : hub_.machines_)
        if (other.get() != this)
            pending_[{account_, name}].insert(key);
}

LocalKeyValueHub::~LocalKeyValueHub() = default;

LocalKeyValueStore& LocalKeyValueHub::addMachine(const std::string& name,
                                                 std::optional<std::string> account) {
    // Names must be unique; a repeat throws instead of replacing the existing store.
    if (machines_.contains(name))
        throw std::logic_error("machine added twice: " + name);
    std::unique_ptr<LocalKeyValueStore> store(
        new LocalKeyValueStore(*this, name, std::move(account)));
    // What the others already hold is new to this machine.
    for (auto& [otherName, other] : machines_)
        for (const auto& [otherAccount, contents] : other->replicas_)
            for (const auto& [key, value] : contents)
                other->pending_[{otherAccount, name}].insert(key);
    // The unique_ptr keeps the store's address stable, so the returned reference survives later
    // insertions.
    return *machines_.emplace(name, std::move(store)).first->second;
}

LocalKeyValueStore& LocalKeyValueHub::machine(const std::string& name) {
    auto found = machines_.find(name);
    if (found == machines_.end())
        throw std::logic_error("no such machine: " + name);
    return *found->second;
}

std::vector<std::string> LocalKeyValueHub::deliver(const std::string& from, const std::string& to) {
    auto& source = machine(from);
    auto& target = machine(to);
    // A signed-out source, or machines on different accounts, get nothing, and the queue is kept
    // for a later delivery.
    if (!source.account_ || source.account_ != target.account_)
        return {};
    // Only keys queued under the source's current account are delivered.
    auto pending = source.pending_.find({source.account_, to});
    if (pending == source.pending_.end())
        return {};
    std::vector<std::string> changed;
    auto& targetContents = target.contents();
    for (const auto& key : pending->second) {
        auto value = source.data(key);
        auto existing = targetContents.find(key);
        // An absent value makes the target erase the key.
        if (value) {
            // Keys that already match are left out of the notice.
            if (existing != targetContents.end() && existing->second == *value)
                continue;
            targetContents[key] = *value;
        } else {
            if (existing == targetContents.end())
                continue;
            targetContents.erase(existing);
        }
        // The target's contents are written directly, not through markChanged, so delivered keys
        // are not queued again for other machines.
        changed.push_back(key);
    }
    // The whole queue is dropped, including keys that were skipped.
    source.pending_.erase(pending);
    if (!changed.empty())
        emit target.externalChange(
            KeyValueStoreChange::make(KeyValueStoreChangeReason::serverChange, changed));
    return changed;
}

void LocalKeyValueHub::switchAccount(const std::string& name, std::optional<std::string> account) {
    auto& store = machine(name);
    if (store.account_ == account)
        return;
    // A copy is taken because after the switch currentContents points at the new account's map.
    auto before =
        store.currentContents() ? *store.currentContents() : LocalKeyValueStore::Contents{};
    store.account_ = std::move(account);
    // Cleared so that a refusal under the new account posts its own quota notice.
    store.overQuota_ = false;
    auto changed = differingKeys(&before, store.currentContents());
    emit store.externalChange(
        KeyValueStoreChange::make(KeyValueStoreChangeReason::accountChange, changed));
}

} // namespace DewlightPlatform
