/*
 * Tests how ledger replicas on several simulated computers share one key-value store, and how the
 * cloud storage wrapper reacts to store notices. Each Machine joins a LocalKeyValueHub, and
 * changes reach another machine only when a test calls hub.deliver. A test writes ledgers through
 * LedgerReplica, or plants raw values with the encoded helper. It then checks the keys and values
 * left in each machine's store, and what load and currentGeneration give back. The tests cover
 * merging, reset markers, refused values, size and depth limits, discard markers, pruning, a
 * closed account fence, and notices handled on a later event-loop turn.
 */
#include "core/LedgerKeys.h"
#include "core/LedgerShard.h"
#include "core/StorageNamespace.h"
#include "core/Versioned.h"
#include "platform/storage/LocalKeyValueHub.h"
#include "storage/AccountBoundary.h"
#include "storage/CloudStorage.h"
#include "storage/CommittedState.h"
#include "tests/storage/StorageFailure.h"
#include "tests/support/NestedJson.h"
#include "tests/support/Week.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace DewlightStorage {
namespace {

using namespace DewlightCore;

using DewlightTesting::mondayMidnight;
using DewlightTesting::nestedJson;
// Seconds in a day; dayAt and glass use it to turn a day offset into a timestamp.
constexpr double dayLength = 86400;
const Identity<AccountTag> icloud("icloud");

// Day `offset` days after the week's Monday midnight; a negative offset gives an earlier day.
WorkdayID dayAt(int offset) {
    return WorkdayID(mondayMidnight + offset * dayLength);
}

// A one-cup drink on day `day` at 10:00 plus `sequence` seconds, in click group "g-" + id. For
// example, day 1 with sequence 2 gives mondayMidnight + 86400 + 36002. The sequence also serves as
// the record's own sequence number, so distinct sequences keep records apart.
DrinkRecord glass(const std::string& id, const std::string& writer, int day,
                  std::uint64_t sequence) {
    return DrinkRecord(Identity<DrinkTag>(id), Identity<ClickGroupTag>("g-" + id),
                       Identity<WriterTag>(writer), dayAt(day), DrinkKind::cup,
                       mondayMidnight + day * dayLength + 36000 + sequence, sequence);
}

// Bytes in the versioned JSON form that replicas store, so a test can plant values by hand.
template <class T> QByteArray encoded(const T& value) {
    return QByteArray::fromStdString(Json::serialize(Json::encode(Versioned<T>(value))));
}

// One computer: its replica of the shared store behind an open fence.
struct Machine {
    // The constructor body adopts the marker only after every member below is built.
    Machine(DewlightPlatform::LocalKeyValueHub& hub, const std::string& name)
        : store(hub.addMachine(name, "account")) {
        authority.adopt("MARKER");
    }
    // This machine's own copy of the hub's store; only hub.deliver copies its changes to other
    // machines.
    DewlightPlatform::LocalKeyValueStore& store;
    AccountAuthority authority;
    // While this equals the boundary's "MARKER" the fence is open. Setting it to nullopt closes
    // the fence, because the boundary's lambda reads it on each check.
    std::optional<std::string> signedIn = "MARKER";
    // Members are built in declaration order, so signedIn and authority exist before the boundary
    // refers to them, and each later member can use the ones before it.
    AccountBoundary boundary{"MARKER", [this] { return signedIn; }, authority};
    AccountCloudFence fence{boundary};
    UbiquitousLedgerStorage storage{store, fence};
    LedgerReplica replica{storage, fence, icloud};
};

struct ReplicaFixture : ::testing::Test {
    DewlightPlatform::LocalKeyValueHub hub;
    Machine a{hub, "a"};
    Machine b{hub, "b"};
    // The generation every replica starts from; most tests write under it.
    const ResetGeneration initial = initialGeneration();
    // Builds the expected shard, discard and marker keys that tests compare against the stores.
    const StorageNamespace space{icloud, initial};

    // Sends each side's pending changes to the other, so both stores end up with both writers'
    // values.
    void exchange() {
        hub.deliver("a", "b");
        hub.deliver("b", "a");
    }
    // Keys under the day prefix, which are the ledger shards, in the order the store lists them. A
    // test compares this with a sorted list, so it relies on keys() coming back sorted.
    std::vector<std::string> shardKeys(Machine& machine) const {
        std::vector<std::string> found;
        for (const auto& key : machine.store.keys())
            if (key.starts_with(space.dayPrefix()))
                found.push_back(key);
        return found;
    }
};

TEST_F(ReplicaFixture, EmptyStoreGivesTheFallbackAndAnEmptyLedger) {
    EXPECT_EQ(a.replica.currentGeneration(initial), initial);
    EXPECT_EQ(a.replica.load(initial), HydrationLedger(initial));
    // Writing an empty ledger of the initial generation must leave the store untouched.
    a.replica.write(HydrationLedger(initial), Identity<WriterTag>("writer-a"));
    EXPECT_TRUE(a.store.keys().empty()) << "no marker for the initial generation, no discard";
}

TEST_F(ReplicaFixture, TwoWritersConvergeOnTheUnion) {
    const HydrationLedger ledgerA(initial, {glass("a1", "writer-a", 0, 1)});
    // Same day, different writers: the two drinks land in separate shard keys.
    const HydrationLedger ledgerB(initial, {glass("b1", "writer-b", 0, 1)});
    a.replica.write(ledgerA, Identity<WriterTag>("writer-a"));
    b.replica.write(ledgerB, Identity<WriterTag>("writer-b"));
    exchange();

    const auto union_ = ledgerA.merging(ledgerB);
    EXPECT_EQ(a.replica.load(initial), union_);
    EXPECT_EQ(b.replica.load(initial), union_);
    // After the exchange both stores hold the same two shards, one for each day-and-writer pair.
    EXPECT_EQ(shardKeys(a), shardKeys(b));
    std::vector<std::string> expected{space.shardKey(dayAt(0), Identity<WriterTag>("writer-a")),
                                      space.shardKey(dayAt(0), Identity<WriterTag>("writer-b"))};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shardKeys(a), expected);

    // Writing the union again only rewrites the writer's own shard.
    const auto before = b.store.data(space.shardKey(dayAt(0), Identity<WriterTag>("writer-b")));
    // Machine a writes a union that also holds writer-b's drink. Writer-b's shard must still hold
    // b's bytes, because a writer only rewrites shards under its own writer id.
    a.replica.write(union_, Identity<WriterTag>("writer-a"));
    EXPECT_EQ(a.store.data(space.shardKey(dayAt(0), Identity<WriterTag>("writer-b"))), before);
}

TEST_F(ReplicaFixture, NewestResetMarkerIsInForce) {
    const ResetGeneration a3(3, Identity<WriterTag>("a"));
    const ResetGeneration b3(3, Identity<WriterTag>("b"));
    // Generation 2 loses to both generation-3 markers whatever its writer. The tie at 3 goes to
    // writer "b" over "a".
    const ResetGeneration z2(2, Identity<WriterTag>("z"));
    for (const auto& generation : {a3, b3, z2})
        a.store.set(StorageNamespace(icloud, generation).resetMarkerKey(), encoded(generation));
    EXPECT_EQ(a.replica.currentGeneration(initial), b3);

    // Writing or resetting under any generation other than the one in force is refused.
    for (const auto& stale : {a3, z2}) {
        try {
            // Done by hand rather than with EXPECT_THROW so the test can also check which
            // DomainError comes back.
            a.replica.write(HydrationLedger(stale), Identity<WriterTag>("writer-a"));
            ADD_FAILURE() << "a stale generation was written";
        } catch (const DomainError& error) {
            EXPECT_EQ(error, DomainError::wrongGeneration());
        }
        EXPECT_THROW(a.replica.publishReset(stale), DomainError);
    }
}

TEST_F(ReplicaFixture, ValuesThatDoNotMatchTheirKeyAreRefused) {
    const ResetGeneration other(4, Identity<WriterTag>("x"));
    // The marker key names generation 5 while its value holds generation 4, so reading the
    // generation must fail.
    a.store.set(
        StorageNamespace(icloud, ResetGeneration(5, Identity<WriterTag>("x"))).resetMarkerKey(),
        encoded(other));
    EXPECT_THROW(a.replica.currentGeneration(initial), DomainError);

    // A third machine gets a store of its own, so its planted values do not disturb machine a's.
    Machine c{hub, "c"};
    const HydrationLedger ledger(initial, {glass("c1", "writer-c", 0, 1)});
    c.replica.write(ledger, Identity<WriterTag>("writer-c"));
    const auto shard = c.store.data(space.shardKey(dayAt(0), Identity<WriterTag>("writer-c")));
    // A valid shard copied under the next day's key no longer matches its key.
    c.store.set(space.shardKey(dayAt(1), Identity<WriterTag>("writer-c")), *shard);
    EXPECT_THROW(c.replica.load(initial), DomainError) << "another day's key";
    // The bad copy is removed first, so the next check fails only because of the writer mismatch.
    c.store.remove(space.shardKey(dayAt(1), Identity<WriterTag>("writer-c")));
    c.store.set(space.shardKey(dayAt(0), Identity<WriterTag>("writer-d")), *shard);
    EXPECT_THROW(c.replica.load(initial), DomainError) << "another writer's key";
}

TEST_F(ReplicaFixture, AValueNestedDeeperThanTheReaderGoesIsRefusedAsGarbageIs) {
    // Another computer's reset marker, read with no size limit before the reader's.
    const ResetGeneration fifth(5, Identity<WriterTag>("x"));
    const auto key = StorageNamespace(icloud, fifth).resetMarkerKey();
    // Plants `bytes` as generation 5's marker. It gives nullopt when currentGeneration reads it
    // and returns generation 5, or gives the decoding error's kind when reading fails.
    auto refusal = [&](const QByteArray& bytes) -> std::optional<DecodingError::Kind> {
        a.store.set(key, bytes);
        try {
            EXPECT_EQ(a.replica.currentGeneration(initial), fifth);
            return std::nullopt;
        } catch (const DecodingError& error) {
            return error.kind();
        }
    };
    // Plain garbage fixes the kind that too-deep values must share.
    ASSERT_EQ(refusal("not json"), DecodingError::Kind::malformed);

    const std::size_t limit = Json::maximumDepth;
    QByteArray plain = encoded(fifth);
    // Drops the closing brace so another member can be appended before the object is closed again.
    plain.chop(1);
    struct Case {
        std::size_t depth;
        bool read;
    };
    // Depths on both sides of the reader's limit. 100,000 is far beyond it, and must still end as
    // a malformed refusal rather than another kind of failure.
    const Case cases[] = {{limit - 1, true}, {limit, true}, {limit + 1, false}, {100'000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        // A key no reader knows makes the value `depth` levels deep.
        const auto bytes =
            plain + ",\"extra\":" + QByteArray::fromStdString(nestedJson(c.depth - 1)) + "}";
        EXPECT_EQ(refusal(bytes),
                  c.read ? std::nullopt : std::optional(DecodingError::Kind::malformed));
    }
}

// A ledger whose only shard encodes to exactly `bytes` bytes: filler drinks whose id length is
// tuned one byte at a time (their click group text stays fixed).
HydrationLedger ledgerOfShardSize(std::size_t bytes, const Identity<WriterTag>& writer) {
    // Filler drinks are all on day 0 and under one writer, so they fill exactly one shard.
    std::vector<DrinkRecord> drinks;
    auto filler = [&](std::size_t index, std::size_t idLength) {
        // Each id starts "f<index>-" and is padded with 'y'. Because the max keeps the prefix
        // whole, ids stay unique even at their shortest.
        auto id = "f" + std::to_string(index) + "-";
        id.resize(std::max(idLength, id.size()), 'y');
        return DrinkRecord(Identity<DrinkTag>(id), Identity<ClickGroupTag>("g"), writer, dayAt(0),
                           DrinkKind::cup, mondayMidnight + 36000 + index, index + 1);
    };
    // Measures the bytes the single shard would take in stored form.
    auto shardSize = [&] {
        return static_cast<std::size_t>(
            encoded(LedgerShard(HydrationLedger(initialGeneration(), drinks), dayAt(0), writer))
                .size());
    };
    // A signed difference, so a result of exactly zero or an overshoot can be seen.
    auto remaining = [&] { return static_cast<long>(bytes) - static_cast<long>(shardSize()); };
    auto add = [&](long idLength) {
        drinks.push_back(filler(drinks.size(), static_cast<std::size_t>(idLength)));
    };
    // Replaces the last filler with one of a new id length. Its index and timestamp stay the same,
    // so only the id length changes the size.
    auto resizeLast = [&](long idLength) {
        drinks.back() = filler(drinks.size() - 1, static_cast<std::size_t>(idLength));
    };
    // Whole fillers first, then at most two tuned ones (an id holds 1 to 256 characters).
    while (remaining() > 700)
        add(256);
    if (remaining() > 400) {
        add(10);
        // Grows the new filler by whatever is left beyond 300 bytes, so about 300 bytes remain for
        // the last filler. That keeps both tuned ids within 256 characters.
        resizeLast(10 + std::max(0L, remaining() - 300));
    }
    add(10);
    // remaining() is measured with the new 10-character filler already in place, so adding that
    // many characters closes the gap exactly. This assumes each id character adds one encoded
    // byte, which the check below confirms.
    resizeLast(10 + remaining());
    EXPECT_EQ(shardSize(), bytes);
    return HydrationLedger(initialGeneration(), drinks);
}

TEST_F(ReplicaFixture, ValuesUpToTheLimitAreWrittenAndRead) {
    const Identity<WriterTag> writer("writer-a");
    // A shard of exactly the limit must be accepted by write and come back unchanged from load.
    const auto fits = ledgerOfShardSize(LedgerReplica::maximumValueBytes, writer);
    a.replica.write(fits, writer);
    EXPECT_EQ(a.replica.load(initial), fits);

    const auto tooLarge = ledgerOfShardSize(LedgerReplica::maximumValueBytes + 1, writer);
    EXPECT_THROW(a.replica.write(tooLarge, writer), DomainError);
    // Plants the oversized shard directly, so the limit is checked on reading as well as on
    // writing.
    a.store.set(space.shardKey(dayAt(0), writer), encoded(LedgerShard(tooLarge, dayAt(0), writer)));
    EXPECT_THROW(a.replica.load(initial), DomainError);
}

TEST_F(ReplicaFixture, AnotherMachinesDiscardMarkerMovesTheDiscardPoint) {
    const Identity<WriterTag> writerA("writer-a");
    const Identity<WriterTag> writerB("writer-b");
    a.replica.write(HydrationLedger(initial, {glass("a0", "writer-a", 0, 1)}), writerA);
    // Plants a discard marker for day 0 by hand, beside a's day-0 shard.
    a.store.set(space.discardKey(dayAt(0)), encoded(dayAt(0)));
    // b's ledger is discarded through day 1, so b writes a discard marker for day 1.
    b.replica.write(HydrationLedger(initial, {glass("b1", "writer-b", 1, 2)}, {}, dayAt(1)),
                    writerB);
    exchange();
    // After the exchange a holds both discard markers, its own and the one from b.
    EXPECT_TRUE(a.store.data(space.discardKey(dayAt(1))));
    EXPECT_TRUE(a.store.data(space.discardKey(dayAt(0))));

    // A write under the newest discard point keeps only the day-2 shard. The day-0 shard and the
    // older day-0 marker go, while day 1's marker stays.
    a.replica.write(
        HydrationLedger(initial, {glass("a0", "writer-a", 0, 1), glass("a2", "writer-a", 2, 3)}),
        writerA);
    EXPECT_EQ(shardKeys(a), std::vector<std::string>{space.shardKey(dayAt(2), writerA)});
    EXPECT_FALSE(a.store.data(space.discardKey(dayAt(0))));
    EXPECT_TRUE(a.store.data(space.discardKey(dayAt(1))));
    const auto loaded = a.replica.load(initial);
    EXPECT_EQ(loaded.discardedThrough(), dayAt(1));
    // a0, on day 0, falls at or before the day-1 discard point, so only a2 remains.
    EXPECT_EQ(loaded.drinks().size(), 1u);
}

TEST_F(ReplicaFixture, PruneRemovesOlderPreferenceCountersAndKeepsTheRest) {
    const ResetGeneration eighth(8, Identity<WriterTag>("w"));
    // These pin which preference keys a reset to generation 8 removes: a lower numbered segment,
    // and also an empty one.
    const std::vector<std::string> removed{"roziv.v1.p.7.abc.syncedPreference.v1.start",
                                           "roziv.v1.p..3.x"};
    // Kept: the same generation, a segment that is not a number, a bare prefix, and a key outside
    // the namespace.
    const std::vector<std::string> kept{"roziv.v1.p.8.abc.syncedPreference.v1.start",
                                        "roziv.v1.p.x7.abc", "roziv.v1.p.", "other.key"};
    for (const auto& key : removed)
        a.store.set(key, "1");
    for (const auto& key : kept)
        a.store.set(key, "1");
    // A shard key holding garbage must not stop the reset.
    a.store.set("roziv.v1.gsomething.day1.wjunk", "not json");
    a.replica.publishReset(eighth);
    for (const auto& key : removed)
        EXPECT_FALSE(a.store.data(key)) << key;
    for (const auto& key : kept)
        EXPECT_TRUE(a.store.data(key)) << key;
    EXPECT_TRUE(a.store.data("roziv.v1.gsomething.day1.wjunk")) << "undecodable shards are skipped";
}

TEST_F(ReplicaFixture, ResetRemovesTheOlderGenerationsKeys) {
    const Identity<WriterTag> writer("writer-a");
    a.replica.write(HydrationLedger(initial, {glass("a0", "writer-a", 0, 1)}), writer);
    // A preference key of the older generation, to check that the reset removes it too.
    const auto olderPreference = LedgerKeys::hashedKey(0, "initial") + ".syncedPreference.v1.cup";
    a.store.set(olderPreference, "1");
    const ResetGeneration next = initial.next(writer);
    a.replica.publishReset(next);
    // Only the new generation's reset marker is left: the old shard and the older preference key
    // are gone.
    EXPECT_EQ(a.store.keys(),
              std::vector<std::string>{StorageNamespace(icloud, next).resetMarkerKey()});
    EXPECT_EQ(a.replica.currentGeneration(initial), next);
}

TEST_F(ReplicaFixture, ClosedFenceListsReadsAndWritesNothing) {
    const Identity<WriterTag> writer("writer-a");
    a.replica.write(HydrationLedger(initial, {glass("a0", "writer-a", 0, 1)}), writer);
    const auto keys = a.store.keys();
    // Closes the fence. Everything below goes through it and must leave the store exactly as it
    // was.
    a.signedIn = std::nullopt;
    EXPECT_TRUE(a.storage.keys().empty());
    EXPECT_FALSE(a.storage.data(keys.front()));
    a.storage.set("1", "roziv.v1.x");
    a.storage.remove(keys.front());
    a.replica.write(HydrationLedger(initial, {glass("a5", "writer-a", 5, 2)}), writer);
    EXPECT_EQ(a.store.keys(), keys);
}

struct CloudStorageFixture : ReplicaFixture {
    // Counts how often onChange runs, to check which notices reach the observer.
    int changes = 0;
};

// Tests call this after each post, because the store's notices take effect on a later event-loop
// turn rather than inside post.
void runPending() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

TEST_F(CloudStorageFixture, ExternalChangesSetTheStateOnALaterTurn) {
    using DewlightPlatform::KeyValueStoreChange;
    using DewlightPlatform::KeyValueStoreChangeReason;
    // Wraps machine a's store and its open fence.
    CloudStorage cloud(a.store, {"MARKER", true, false}, a.fence);
    cloud.onChange = [this] { ++changes; };

    a.store.post(
        KeyValueStoreChange::make(KeyValueStoreChangeReason::quotaViolation, std::nullopt));
    EXPECT_EQ(cloud.state(), CloudStorage::State::healthy) << "not inside the notice";
    runPending();
    EXPECT_EQ(cloud.state(), CloudStorage::State::quotaExceeded);
    // A failure reported while the quota is exceeded does not replace that state.
    cloud.report(CloudStorage::State::failed);
    EXPECT_EQ(cloud.state(), CloudStorage::State::quotaExceeded);

    // A server change clears the quota state back to healthy and counts as the second change.
    a.store.post(KeyValueStoreChange::make(KeyValueStoreChangeReason::serverChange, std::nullopt));
    runPending();
    EXPECT_EQ(cloud.state(), CloudStorage::State::healthy);
    EXPECT_EQ(changes, 2);
    // Once healthy, a reported failure does take effect.
    cloud.report(CloudStorage::State::failed);
    EXPECT_EQ(cloud.state(), CloudStorage::State::failed);
}

TEST_F(CloudStorageFixture, NoticeAfterTheStorageIsGoneDoesNothing) {
    {
        CloudStorage cloud(a.store, {"MARKER", true, false}, a.fence);
        cloud.onChange = [this] { ++changes; };
        // This notice is posted while the wrapper exists, but is processed only after the wrapper
        // is destroyed.
        a.store.post(DewlightPlatform::KeyValueStoreChange::make(
            DewlightPlatform::KeyValueStoreChangeReason::serverChange, std::nullopt));
    }
    a.store.post(DewlightPlatform::KeyValueStoreChange::make(
        DewlightPlatform::KeyValueStoreChangeReason::serverChange, std::nullopt));
    runPending();
    EXPECT_EQ(changes, 0);
}

TEST_F(CloudStorageFixture, WithoutCloudOrWithAClosedFence) {
    // Without a cloud account, load gives an empty ledger of the requested generation, a reset
    // writes nothing, and notices reach no observer.
    CloudStorage local(a.store, {"LOCAL", false, false}, a.fence);
    local.onChange = [this] { ++changes; };
    const ResetGeneration next = initial.next(Identity<WriterTag>("w"));
    EXPECT_EQ(local.load(next), HydrationLedger(next));
    local.publishReset(next);
    EXPECT_TRUE(a.store.keys().empty());
    a.store.post(DewlightPlatform::KeyValueStoreChange::make(
        DewlightPlatform::KeyValueStoreChangeReason::serverChange, std::nullopt));
    runPending();
    EXPECT_EQ(changes, 0) << "no observer without a cloud account";

    // With a cloud account but a closed fence, loading and resetting both fail as an account
    // change.
    CloudStorage fenced(a.store, {"MARKER", true, false}, a.fence);
    a.signedIn = std::nullopt;
    EXPECT_EQ(storageFailureOf<ApplicationIssue>([&] { fenced.load(initial); }),
              ApplicationIssue::accountChanged);
    EXPECT_EQ(storageFailureOf<ApplicationIssue>([&] { fenced.publishReset(next); }),
              ApplicationIssue::accountChanged);
}

} // namespace
} // namespace DewlightStorage
