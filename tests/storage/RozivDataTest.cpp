/*
 * Exercises RozivData on simulated computers that share one LocalKeyValueHub, each with its own
 * in-memory defaults, identity token source, file system and replica of the shared store. A
 * Computer builds RozivData over those services, commits drinks through the account's transaction
 * and pushes them to its replica. `deliver` carries one replica's writes to another, and the
 * receiving data only merges them when `applyCloudChange` is called. The cases follow the cloud's
 * lifecycle: a first start with no cloud, convergence and undo across computers, erases that raise
 * the reset generation, a cloud blocked by another active account or failed by a corrupt shard,
 * and snapshots that go stale.
 */
#include "storage/RozivData.h"

#include "core/LedgerShard.h"
#include "core/StorageNamespace.h"
#include "core/Versioned.h"
#include "platform/storage/LocalFileSystem.h"
#include "platform/storage/LocalIdentityTokenSource.h"
#include "platform/storage/LocalKeyValueHub.h"
#include "platform/storage/LocalUserDefaults.h"
#include "storage/RozivPreferences.h"
#include "tests/support/Week.h"

#include <gtest/gtest.h>
#include <limits>

namespace DewlightStorage {
namespace {

using namespace DewlightCore;

using DewlightTesting::mondayMidnight;
// Every drink and shard key in these tests falls on this one workday.
const WorkdayID today(mondayMidnight);
// Shard and reset-marker keys are built by hand with this account identity, and the tests expect
// the opened data to read and write those same keys.
const Identity<AccountTag> icloud("icloud");

// One computer of the person: its own defaults, files and replica of the shared store, signed in
// to the same cloud account as the others unless a test says otherwise.
struct Computer {
    // The writer is stored under `writerKey` before any open, so the data built later takes that
    // writer and not a new one. Without `cloud` no token is set, and the session then has no
    // cloud.
    Computer(DewlightPlatform::LocalKeyValueHub& hub, const std::string& name,
             const std::string& writer, bool cloud = true)
        : store(hub.addMachine(name, "account")) {
        defaults.setText(RozivAccountData::writerKey, writer);
        if (cloud)
            tokens.setToken("token");
    }

    DewlightPlatform::LocalUserDefaults defaults;
    DewlightPlatform::LocalIdentityTokenSource tokens;
    DewlightPlatform::LocalFileSystem files;
    DewlightPlatform::LocalKeyValueStore& store;
    AccountAuthority authority;
    RozivPreferences preferences;
    std::unique_ptr<RozivData> data;

    // Replaces any earlier RozivData, so a second call acts like a restart over the same defaults,
    // files and replica.
    RozivData& open() {
        data = std::make_unique<RozivData>(AccountDataServices{defaults, store, tokens, files},
                                           authority, preferences);
        return *data;
    }
    RozivAccountData& account() { return data->current(); }
    const CommittedState& state() { return account().transaction().state(); }
    const HydrationLedger& ledger() { return state().ledger; }

    // A click on "A glass", committed and published as the tally does it.
    bool drink(const std::string& id, double at, DrinkKind kind = DrinkKind::cup) {
        // The commit is checked against the revision and account taken from the live transaction.
        // It is refused, and false is returned without a push, once the data has gone stale (as
        // after an account switch).
        auto& transaction = account().transaction();
        auto next = transaction.state();
        next.ledger.recordDrink(Identity<DrinkTag>(id), Identity<ClickGroupTag>("g-" + id),
                                account().writer(), today, kind, at);
        if (!transaction.commit(std::move(next), transaction.revision(), transaction.account()))
            return false;
        // Only a successful commit is pushed to this computer's replica. Other computers see it
        // only after a `deliver`.
        account().pushToCloud();
        return true;
    }
    std::vector<std::string> drinkIds() {
        std::vector<std::string> ids;
        for (const auto& drink : ledger().drinks())
            ids.push_back(drink.id().rawValue());
        return ids;
    }
};

// Both computers are signed in to the same account. In the writer ordering used to break ties,
// WRITER-B ranks above WRITER-A.
struct RozivDataFixture : ::testing::Test {
    DewlightPlatform::LocalKeyValueHub hub;
    Computer a{hub, "a", "WRITER-A"};
    Computer b{hub, "b", "WRITER-B"};

    // This only moves store contents between replicas. The receiving RozivData merges nothing
    // until its own `applyCloudChange` runs.
    void deliver(const std::string& from, const std::string& to) { hub.deliver(from, to); }
};

TEST_F(RozivDataFixture, FirstStartWithoutCloudIsEmptyAndTheFileComesWithTheFirstCommit) {
    // Without a token the session has no cloud, so every write can only reach local files.
    Computer local{hub, "local", "WRITER-L", false};
    auto& data = local.open();
    EXPECT_EQ(local.state().ledger, HydrationLedger(initialGeneration()));
    EXPECT_FALSE(local.state().welcomeCompleted);
    EXPECT_FALSE(data.cloudBlocked());
    // Opening alone writes nothing. The account file first appears when `completeWelcome` commits.
    EXPECT_TRUE(local.files.writes().empty());

    ASSERT_TRUE(data.completeWelcome());
    const auto file = *local.files.dataFolder() / (local.account().session().id + ".json");
    EXPECT_TRUE(local.files.exists(file));
    EXPECT_TRUE(local.store.keys().empty()) << "nothing reaches the cloud without an account";
}

TEST_F(RozivDataFixture, TwoComputersConvergeOnTheUnionAndSeeEachOthersUndo) {
    a.open();
    b.open();
    // The two drinks are ten hours and ten hours plus 100 seconds after midnight, one from each
    // writer.
    ASSERT_TRUE(a.drink("a1", mondayMidnight + 36000));
    ASSERT_TRUE(b.drink("b1", mondayMidnight + 36100));
    deliver("a", "b");
    deliver("b", "a");
    // Each side returns true because the other's drink is new to it, and afterwards both hold the
    // same two ids.
    EXPECT_TRUE(a.account().applyCloudChange());
    EXPECT_TRUE(b.account().applyCloudChange());
    EXPECT_EQ(a.drinkIds(), b.drinkIds());
    EXPECT_EQ(a.drinkIds().size(), 2u);
    EXPECT_FALSE(a.account().applyCloudChange()) << "nothing new";

    // The latest group of any writer is undone: b's.
    ASSERT_TRUE(a.account().transaction().undoLatestGroup(today));
    // The undo is only a local commit until it is pushed. Without this push, the delivery below
    // would carry nothing.
    a.account().pushToCloud();
    deliver("a", "b");
    EXPECT_TRUE(b.account().applyCloudChange());
    EXPECT_EQ(b.drinkIds(), std::vector<std::string>{"a1"});
    EXPECT_EQ(a.account().cloud().state(), CloudStorage::State::healthy);
}

TEST_F(RozivDataFixture, AnEraseElsewhereIsAdoptedWhole) {
    a.open();
    b.open();
    ASSERT_TRUE(b.drink("b1", mondayMidnight + 36000));
    // Gives b a welcome flag and a receipt, so the erase delivered below can be seen clearing
    // both.
    ASSERT_TRUE(b.data->completeWelcome());
    ASSERT_TRUE(b.data->recordReceipt(ActionReceipt("r1"), today,
                                      b.account().transaction().revision(),
                                      b.account().transaction().account()));

    ASSERT_TRUE(a.account().eraseAll());
    const auto erased = a.ledger().generation();
    // A first erase goes from the initial counter 0 to 1 and is stamped with the erasing writer.
    EXPECT_EQ(erased.counter(), 1u);
    EXPECT_EQ(erased.writer().rawValue(), "WRITER-A");
    deliver("a", "b");
    EXPECT_TRUE(b.account().applyCloudChange());
    // b ends with an empty ledger in a's generation, not a merge with its own drink b1.
    EXPECT_EQ(b.ledger(), HydrationLedger(erased));
    EXPECT_TRUE(b.state().receipts.empty());
    EXPECT_FALSE(b.state().welcomeCompleted);

    // b's settings now live in the new generation's scope.
    b.preferences.set(500, RozivPreferenceKey::cup);
    // The preference edit lands in the scope of the adopted generation, built from the session id,
    // a dot and `generationScope(erased)`.
    EXPECT_EQ(b.preferences.current().cupVolume(), CupVolume::ml500);
    const auto scope = b.account().session().id + "." + RozivPreferences::generationScope(erased);
    const auto keys = b.defaults.keys();
    EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [&](const std::string& key) {
        return key.starts_with(scope) && key.ends_with("cup");
    }));

    // An erase on b builds on a's counter.
    ASSERT_TRUE(b.account().eraseAll());
    // The counter goes from a's 1 to 2, even though b never erased before.
    EXPECT_EQ(b.ledger().generation().counter(), 2u);
    EXPECT_EQ(b.ledger().generation().writer().rawValue(), "WRITER-B");
}

// Both computers erase at once, so both reach counter 1. They agree on WRITER-B's generation
// because it is the greater writer.
TEST_F(RozivDataFixture, TwoErasesAtOnceEndInTheGreaterWriter) {
    a.open();
    b.open();
    ASSERT_TRUE(a.account().eraseAll());
    ASSERT_TRUE(b.account().eraseAll());
    deliver("a", "b");
    deliver("b", "a");
    a.account().applyCloudChange();
    b.account().applyCloudChange();
    EXPECT_EQ(a.ledger().generation(), b.ledger().generation());
    EXPECT_EQ(a.ledger().generation().writer().rawValue(), "WRITER-B");
}

TEST_F(RozivDataFixture, BuiltWhileAnotherAccountIsActiveStaysBlocked) {
    // Another account is active before the data is built, so the data starts fenced and its cloud
    // failed.
    a.authority.adopt("SOMEONE-ELSE");
    auto& data = a.open();
    EXPECT_TRUE(a.account().cloudBlocked());
    EXPECT_TRUE(data.cloudBlocked());
    EXPECT_EQ(a.account().cloud().state(), CloudStorage::State::failed);

    a.authority.accountChanged(); // the switch completes: a's own marker is active now
    EXPECT_TRUE(std::holds_alternative<AccountAuthority::Active>(a.authority.state()));
    EXPECT_FALSE(a.account().fence().isOpen()) << "only a rebuild lifts the block";

    // The commit succeeds while the store stays empty, so the blocked fence stops only the push.
    EXPECT_TRUE(a.drink("a1", mondayMidnight + 36000)) << "recording goes on locally";
    EXPECT_TRUE(a.store.keys().empty());

    // Building new account data and making it current is the rebuild that lifts the block.
    // `forwardCurrentChanges` follows so the container hears the new data's changes.
    ASSERT_TRUE(data.setCurrent(data.makeAccountData()));
    data.forwardCurrentChanges();
    EXPECT_FALSE(data.cloudBlocked());
    EXPECT_EQ(a.drinkIds(), std::vector<std::string>{"a1"});
}

TEST_F(RozivDataFixture, ACorruptShardFromElsewhereFailsTheCloudButNotRecording) {
    a.open();
    const StorageNamespace space(icloud, initialGeneration());
    // b plants bytes that do not decode, under B's shard key for today in the initial generation.
    b.store.set(space.shardKey(today, Identity<WriterTag>("WRITER-B")), "not a shard");
    deliver("b", "a");

    // The merge fails and marks the cloud failed. The data is neither blocked nor stale, so a's
    // own drink below still commits and reaches its shard key.
    EXPECT_FALSE(a.account().applyCloudChange());
    EXPECT_EQ(a.account().cloud().state(), CloudStorage::State::failed);
    EXPECT_FALSE(a.account().cloudBlocked());
    EXPECT_TRUE(a.account().isCurrent());

    EXPECT_TRUE(a.drink("a1", mondayMidnight + 36000));
    EXPECT_TRUE(a.store.data(space.shardKey(today, Identity<WriterTag>("WRITER-A"))));

    // The same at construction: the instance stays usable.
    Computer c{hub, "c", "WRITER-C"};
    // This time the corrupt bytes are already in c's own replica before c opens, so the failure
    // happens during construction.
    c.store.set(space.shardKey(today, Identity<WriterTag>("WRITER-B")), "not a shard");
    c.open();
    EXPECT_EQ(c.account().cloud().state(), CloudStorage::State::failed);
    EXPECT_FALSE(c.account().cloudBlocked());
    EXPECT_TRUE(c.drink("c1", mondayMidnight + 36000));
}

TEST_F(RozivDataFixture, SnapshotsAndReceipts) {
    auto& data = a.open();
    const auto& transaction = a.account().transaction();
    const auto revision = transaction.revision();
    const auto account = transaction.account();
    // The snapshot taken before any commit is current. The commit in `completeWelcome` moves the
    // revision and makes it stale.
    EXPECT_TRUE(data.isCurrent(revision, account));
    ASSERT_TRUE(data.completeWelcome());
    EXPECT_FALSE(data.isCurrent(revision, account));

    for (int day = 0; day < 3; ++day) {
        const ActionReceipt receipt("r" + std::to_string(day));
        // Days 0, 1 and 2 are the workdays starting 0, 86400 and 172800 seconds after Monday
        // midnight. Only the latest day's receipt survives, so r0 and r1 are dropped.
        ASSERT_TRUE(data.recordReceipt(receipt, WorkdayID(mondayMidnight + day * 86400.0),
                                       transaction.revision(), account));
    }
    EXPECT_EQ(a.state().receipts, std::set<ActionReceipt>{ActionReceipt("r2")});
    EXPECT_EQ(a.state().receiptWorkdays.size(), 1u);

    const WorkdayID later(mondayMidnight + 3 * 86400.0);
    // Recording r2 again on a later day keeps one receipt and moves its workday forward.
    ASSERT_TRUE(data.recordReceipt(ActionReceipt("r2"), later, transaction.revision(), account));
    EXPECT_EQ(a.state().receipts.size(), 1u);
    EXPECT_EQ(a.state().receiptWorkdays.at(ActionReceipt("r2")), later);

    // This uses the revision taken before `completeWelcome`, so it is refused.
    EXPECT_FALSE(data.recordReceipt(ActionReceipt("r9"), later, revision, account))
        << "a stale snapshot";
}

TEST_F(RozivDataFixture, ASnapshotOfReplacedDataNeverPassesOnItsSuccessor) {
    // Nothing committed yet, so both instances would count their revisions from the same start.
    auto& data = a.open();
    const auto revision = a.account().transaction().revision();
    const auto account = a.account().transaction().account();
    // The old transaction is invalidated first so that it cannot be committed against after the
    // replacement.
    a.account().transaction().invalidate();
    ASSERT_TRUE(data.setCurrent(data.makeAccountData()));
    // The account snapshot is the same after the rebuild. Only the revision tells the two
    // instances apart.
    ASSERT_EQ(a.account().transaction().account(), account);
    EXPECT_FALSE(data.isCurrent(revision, account));
    EXPECT_TRUE(data.isCurrent(a.account().transaction().revision(), account));
}

TEST_F(RozivDataFixture, EraseAtTheLargestCounterIsRefused) {
    // The marker is planted in a's replica before it opens, so a starts in the generation whose
    // counter has no successor.
    const ResetGeneration last(std::numeric_limits<std::uint64_t>::max(),
                               Identity<WriterTag>("WRITER-Z"));
    a.store.set(StorageNamespace(icloud, last).resetMarkerKey(),
                QByteArray::fromStdString(Json::serialize(Json::encode(Versioned(last)))));
    a.open();
    EXPECT_EQ(a.ledger().generation(), last);
    // The refusal also marks the cloud failed and leaves the generation as it was.
    EXPECT_FALSE(a.account().eraseAll());
    EXPECT_EQ(a.account().cloud().state(), CloudStorage::State::failed);
    EXPECT_EQ(a.ledger().generation(), last);
}

TEST_F(RozivDataFixture, AccountSwitchMakesTheDataStale) {
    a.open();
    EXPECT_TRUE(a.account().isCurrent());
    // Changing the token under a running instance counts as a switch to a different account.
    a.tokens.setToken("another-token");
    EXPECT_TRUE(a.account().sessionChanged());
    EXPECT_FALSE(a.account().isCurrent());
    // Both the commit and the erase are refused, because the data's snapshot belongs to the old
    // session.
    EXPECT_FALSE(a.drink("a1", mondayMidnight + 36000));
    EXPECT_FALSE(a.account().eraseAll());
}

} // namespace
} // namespace DewlightStorage
