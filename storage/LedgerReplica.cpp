/*
 * Stores an account's hydration ledger in a shared key-value store, as shards per working day and
 * writer, under a namespace fixed by the account and the reset generation. Reset markers name the
 * generations in force, and discard markers name the working day discarded through.
 * `UbiquitousLedgerStorage` lets store access through only while the account fence is open.
 * `LedgerReplica` checks the fence again and requires each key it reads to equal the key
 * recomputed from the decoded value. `write` and `publishReset` refuse a generation behind the
 * store's, write their markers and shards, then `prune` sweeps older generations, their settings
 * and superseded discard markers.
 */
#include "storage/LedgerReplica.h"

#include "core/Json.h"
#include "core/LedgerKeys.h"
#include "core/LedgerShard.h"
#include "core/StorageNamespace.h"
#include "core/Versioned.h"
#include "platform/storage/KeyValueStore.h"
#include "storage/AccountBoundary.h"
#include "storage/CommittedState.h"

#include <charconv>
#include <set>

namespace DewlightStorage {

using namespace DewlightCore;

namespace {

template <class T> QByteArray encoded(const T& value) {
    return QByteArray::fromStdString(versionedText(value));
}

// Decoding errors and version errors propagate as exceptions.
template <class T> T decoded(const QByteArray& bytes) {
    return Json::read<Versioned<T>>(
               std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))
        .value();
}

// An empty prefix matches every key, and a key shorter than the prefix never matches.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The generation counter that opens a synced-preference key, when it has one.
std::optional<std::uint64_t> preferenceCounter(const std::string& key, const std::string& prefix) {
    // For example, with prefix "roziv.v1.p.", the key "roziv.v1.p.12.days" skips any extra dots,
    // reads "12" up to the next dot and yields 12. "roziv.v1.p..days" yields none because the
    // segment is empty.
    std::size_t begin = prefix.size();
    while (begin < key.size() && key[begin] == '.')
        ++begin;
    const std::size_t end = std::min(key.find('.', begin), key.size());
    if (begin == end)
        return std::nullopt;
    std::uint64_t counter = 0;
    const char* first = key.data() + begin;
    const char* last = key.data() + end;
    // The whole segment must be digits that fit in 64 bits: "12a" or an overflowing number yields
    // none.
    const auto [stop, error] = std::from_chars(first, last, counter);
    if (error != std::errc() || stop != last)
        return std::nullopt;
    return counter;
}

} // namespace

std::vector<std::string> UbiquitousLedgerStorage::keys() const {
    // While the fence is closed the store looks empty and reads find nothing.
    return fence_.isOpen() ? store_.keys() : std::vector<std::string>{};
}

std::optional<QByteArray> UbiquitousLedgerStorage::data(const std::string& key) const {
    return fence_.isOpen() ? store_.data(key) : std::nullopt;
}

// While the fence is closed, writes and removals are dropped without error.
void UbiquitousLedgerStorage::set(const QByteArray& data, const std::string& key) {
    if (fence_.isOpen())
        store_.set(key, data);
}

void UbiquitousLedgerStorage::remove(const std::string& key) {
    if (fence_.isOpen())
        store_.remove(key);
}

bool LedgerReplica::isOpen() const {
    return fence_.isOpen();
}

std::vector<std::string> LedgerReplica::keysWithPrefix(const std::string& prefix) const {
    if (!isOpen())
        return {};
    std::vector<std::string> found;
    for (auto& key : storage_.keys()) {
        if (startsWith(key, prefix))
            found.push_back(std::move(key));
    }
    return found;
}

LedgerReplica::Marker LedgerReplica::readResetMarker(const std::string& key) const {
    const auto bytes = storage_.data(key);
    if (!bytes)
        throw DomainError::invalidLedger();
    const auto generation = decoded<ResetGeneration>(*bytes);
    // The key must equal the one recomputed from the decoded generation, so a marker stored under
    // another key makes the load fail with `invalidLedger`.
    if (StorageNamespace(account_, generation).resetMarkerKey() != key)
        throw DomainError::invalidLedger();
    return {key, generation};
}

std::vector<LedgerReplica::Marker> LedgerReplica::readResetMarkers() const {
    // The account's reset prefix is taken from a namespace built with the initial generation.
    const auto prefix = StorageNamespace(account_, initialGeneration()).accountResetPrefix();
    std::vector<Marker> markers;
    for (const auto& key : keysWithPrefix(prefix))
        markers.push_back(readResetMarker(key));
    return markers;
}

WorkdayID LedgerReplica::readDiscardMarker(const std::string& key,
                                           const ResetGeneration& generation) const {
    if (!isOpen())
        throw DomainError::invalidLedger();
    const auto bytes = storage_.data(key);
    if (!bytes)
        throw DomainError::invalidLedger();
    const auto day = decoded<WorkdayID>(*bytes);
    if (StorageNamespace(account_, generation).discardKey(day) != key)
        throw DomainError::invalidLedger();
    return day;
}

void LedgerReplica::store(const std::string& key, const QByteArray& value) {
    // The size limit is checked before the fence, so an oversized value throws even while the
    // fence is closed.
    if (static_cast<std::size_t>(value.size()) > maximumValueBytes)
        throw DomainError::invalidLedger();
    if (isOpen())
        storage_.set(value, key);
}

void LedgerReplica::removeIfOpen(const std::string& key) {
    if (isOpen())
        storage_.remove(key);
}

ResetGeneration LedgerReplica::currentGeneration(const ResetGeneration& fallback) const {
    auto current = fallback;
    // The result is the highest of the fallback and every marker in the store. A marker that
    // cannot be read throws.
    for (const auto& [key, generation] : readResetMarkers())
        current = std::max(current, generation);
    return current;
}

HydrationLedger LedgerReplica::load(const ResetGeneration& generation) const {
    const StorageNamespace space(account_, generation);
    HydrationLedger ledger(generation);
    // Discard markers are applied before any shard is merged. One bad marker or shard makes the
    // whole load throw.
    for (const auto& key : keysWithPrefix(space.discardPrefix()))
        ledger.discard(readDiscardMarker(key, generation));

    for (const auto& key : keysWithPrefix(space.dayPrefix())) {
        if (!isOpen())
            throw DomainError::invalidLedger();
        const auto bytes = storage_.data(key);
        if (!bytes || static_cast<std::size_t>(bytes->size()) > maximumValueBytes)
            throw DomainError::invalidLedger();
        const auto shard = decoded<LedgerShard>(*bytes);
        // A shard must belong to this generation and sit under the key made from its own working
        // day and writer.
        if (shard.generation() != generation ||
            space.shardKey(shard.workday(), shard.writer()) != key)
            throw DomainError::invalidLedger();
        ledger = ledger.merging(shard.validatedLedger());
    }
    return ledger;
}

void LedgerReplica::write(const HydrationLedger& ledger, const Identity<WriterTag>& writer) {
    const auto& generation = ledger.generation();
    // For example, a ledger of counter 2 against a stored marker of counter 3 is refused with
    // `wrongGeneration`. Counter 0, the initial generation, gets no marker.
    if (currentGeneration(generation) != generation)
        throw DomainError::wrongGeneration();
    const StorageNamespace space(account_, generation);
    if (generation.counter() != 0)
        store(space.resetMarkerKey(), encoded(generation));

    // The discard point is the latest of the ledger's own point and the stored discard markers, so
    // it never moves back.
    auto discardPoint = ledger.discardedThrough();
    for (const auto& key : keysWithPrefix(space.discardPrefix())) {
        const auto day = readDiscardMarker(key, generation);
        if (!discardPoint || *discardPoint < day)
            discardPoint = day;
    }
    if (discardPoint)
        store(space.discardKey(*discardPoint), encoded(*discardPoint));

    std::set<WorkdayID> workdays;
    // Every working day the ledger holds drinks, removals or shown moments for gets a shard.
    for (const auto& drink : ledger.drinks())
        workdays.insert(drink.workday());
    for (const auto& removal : ledger.removedGroups())
        workdays.insert(removal.workday);
    for (const auto& moment : ledger.shownMoments())
        workdays.insert(moment.workday);
    std::set<std::string> written;
    for (const auto& workday : workdays) {
        // Days at or before the discard point get no shard.
        if (discardPoint && !(*discardPoint < workday))
            continue;
        auto key = space.shardKey(workday, writer);
        store(key, encoded(LedgerShard(ledger, workday, writer)));
        // Recorded so that `prune` does not decode again what was just written.
        written.insert(std::move(key));
    }
    // The prune's shard rule is also the sweep of obsolete shards.
    prune(generation, discardPoint, written);
}

void LedgerReplica::publishReset(const ResetGeneration& generation) {
    if (currentGeneration(generation) != generation)
        throw DomainError::wrongGeneration();
    store(StorageNamespace(account_, generation).resetMarkerKey(), encoded(generation));
    // Without a discard point, `prune` removes only older generations and their settings, not this
    // generation's shards or discard markers.
    prune(generation, std::nullopt);
}

void LedgerReplica::prune(const ResetGeneration& generation,
                          const std::optional<WorkdayID>& discardedThrough,
                          const std::set<std::string>& written) {
    // Obsolete shards of any writer. Unreadable values are someone else's problem, not a reason
    // to stop cleaning (the synced "days" setting also contains ".day" and lands here). A day's
    // shard just written is neither: a full day's would cost a glass a second decoding.
    for (const auto& key : keysWithPrefix("roziv.v1.")) {
        // Keys without ".day", and shards just written, are passed over.
        if (key.find(".day") == std::string::npos || written.contains(key))
            continue;
        const auto bytes = isOpen() ? storage_.data(key) : std::nullopt;
        if (!bytes)
            continue;
        std::optional<LedgerShard> shard;
        try {
            shard = decoded<LedgerShard>(*bytes);
        } catch (const std::exception&) {
            // A value that does not decode as a shard is kept and the sweep goes on.
            continue;
        }
        const bool older = shard->generation() < generation;
        const bool discarded = shard->generation() == generation && discardedThrough &&
                               !(*discardedThrough < shard->workday());
        // A shard of an older generation is removed, as is one of this generation whose day is at
        // or before the discard point.
        if (older || discarded)
            removeIfOpen(key);
    }

    // Older generations of the account: their namespaces and their synced settings.
    auto markers = readResetMarkers();
    const auto initial = initialGeneration();
    // `write` never stores a marker for the initial generation, so its marker key is added here
    // and its namespace is still swept once a later generation is in force.
    const bool hasInitial = std::any_of(markers.begin(), markers.end(), [&](const Marker& marker) {
        return marker.second == initial;
    });
    if (!hasInitial)
        markers.emplace_back(StorageNamespace(account_, initial).resetMarkerKey(), initial);
    for (const auto& [markerKey, older] : markers) {
        if (!(older < generation))
            continue;
        const auto space = StorageNamespace(account_, older).key();
        // Synced settings of that generation start with the hashed key of its counter and writer,
        // followed by a dot.
        const auto preferences =
            LedgerKeys::hashedKey(older.counter(), older.writer().rawValue()) + ".";
        for (const auto& key : keysWithPrefix("")) {
            if (startsWith(key, space) || startsWith(key, preferences))
                removeIfOpen(key);
        }
        // The older generation's marker goes last, after its keys.
        removeIfOpen(markerKey);
    }

    // Synced settings of older counters, of any account.
    const std::string preferencePrefix = "roziv.v1.p.";
    for (const auto& key : keysWithPrefix(preferencePrefix)) {
        const auto counter = preferenceCounter(key, preferencePrefix);
        // Keys of any account whose counter is below the current counter are removed. Keys without
        // a readable counter stay.
        if (counter && *counter < generation.counter())
            removeIfOpen(key);
    }

    // Discard markers before the discard point; the point's own marker stays.
    if (!discardedThrough)
        return;
    for (const auto& key : keysWithPrefix(StorageNamespace(account_, generation).discardPrefix())) {
        const auto bytes = isOpen() ? storage_.data(key) : std::nullopt;
        if (!bytes)
            continue;
        try {
            // Only markers strictly before the point are removed, so the point's own marker stays.
            // Markers that cannot be decoded are left.
            if (decoded<WorkdayID>(*bytes) < *discardedThrough)
                removeIfOpen(key);
        } catch (const std::exception&) {
        }
    }
}

} // namespace DewlightStorage
