/*
 * Tests RozivPreferences. Each setting is kept as a PreferenceRecord under a key scoped by account
 * and reset generation in this computer's defaults, and is mirrored under the same generation
 * scope in the shared key-value store. A Machine gathers the defaults, a replica, an open fence, a
 * writer and a writability switch into the context that `makeStore` needs. `set` edits one field
 * at a time; the session saves and loads the whole settings and records failures such as
 * `invalidSettings` and `notSaved`. Two machines converge through the hub, with `settle`
 * delivering the queued store notices. A FileSizeLimit stands in for a full disk for the
 * file-backed defaults.
 */
#include "storage/RozivPreferences.h"

#include "OpenFence.h"
#include "platform/storage/FileUserDefaults.h"
#include "platform/storage/LocalKeyValueHub.h"
#include "platform/storage/LocalUserDefaults.h"
#include "storage/PreferenceRecord.h"
#include "storage/PreferenceSync.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace DewlightStorage {
namespace {

using DewlightCore::CupVolume;
using DewlightCore::Identity;
using DewlightCore::ReminderInterval;
using DewlightCore::ResetGeneration;
using DewlightCore::RozivSettings;
using DewlightCore::Weekday;
using DewlightCore::WriterTag;
using KestraPreferences::PreferenceCloudIssue;
using KestraPreferencesCore::PreferenceRecord;
using Key = RozivPreferenceKey;

// "roziv.v1.p." + counter + "." + the digest of the generation writer "initial".
const std::string initialScope = "roziv.v1.p.0.rBtcCWGnJptqBT7mQnbtDiCn9IrvufZ1GVOdI6rxAUk";
// This is the generation the scope above belongs to, with counter 0. `Machine::open` uses it
// unless a test gives another.
const ResetGeneration initial(0, Identity<WriterTag>("initial"));

// Store notices and signals arrive through the Qt event queue, so tests call this before checking
// what a delivery or quota change caused.
void settle() {
    QCoreApplication::processEvents();
}

// Plants bytes in the same JSON record form the preferences write: a revision, a writer and the
// raw payload text.
QByteArray recordBytes(std::uint64_t revision, const std::string& writer, QByteArray payload) {
    return QByteArray::fromStdString(DewlightCore::Json::serialize(
        DewlightCore::Json::encode(PreferenceRecord(revision, writer, std::move(payload)))));
}

// A key that is absent gives nullopt, so a test can tell "never written" apart from a record.
std::optional<PreferenceRecord> recordIn(std::optional<QByteArray> bytes) {
    if (!bytes)
        return std::nullopt;
    return DewlightCore::Json::decode<PreferenceRecord>(
        DewlightCore::Json::parse(bytes->toStdString()));
}

// Minutes from midnight: 540 to 1080 is 9:00 to 18:00. Cup size, interval and the reminder flags
// are fixed, so only the days and the window vary between tests.
RozivSettings settings(std::set<Weekday> days, std::int64_t start = 540, std::int64_t end = 1080) {
    return RozivSettings(true, std::move(days), start, end, CupVolume::ml250,
                         ReminderInterval::minutes60, false);
}

// One computer: its defaults, its replica of the shared store, its fence for account "A".
struct Machine {
    // Every Machine's replica is registered for account "A", which is the account its sessions and
    // local key prefix use.
    Machine(DewlightPlatform::LocalKeyValueHub& hub, const std::string& name, std::string writer,
            bool cloudAvailable = true)
        : store(hub.addMachine(name, "A")), writer(std::move(writer)),
          cloudAvailable(cloudAvailable) {}

    RozivPreferenceContext context() {
        // The writability lambda captures the machine, so it reads `writable` at each call and not
        // as it was when the context was made.
        return {defaults, store,       AccountSession{"A", cloudAvailable, false},
                writer,   fence.fence, [this] { return writable; }};
    }
    // Calling this again builds a new store and replaces the previous one, which is how a rebuilt
    // stack is simulated.
    void open(const ResetGeneration& generation = initial) {
        preferences.makeStore(context(), generation);
        preferences.setOnChange([this] { ++changes; });
    }
    RozivPreferenceSession& session() { return *preferences.store()->session; }
    // Local keys carry the account prefix "A." in front of the generation scope. Cloud keys below
    // have no account prefix, because the replica belongs to one account.
    std::string localKey(const std::string& key, const std::string& scope = initialScope) {
        return "A." + scope + ".syncedPreference.v1." + key;
    }
    std::string cloudKey(const std::string& key) {
        return initialScope + ".syncedPreference.v1." + key;
    }

    DewlightPlatform::LocalUserDefaults defaults;
    DewlightPlatform::LocalKeyValueStore& store;
    OpenFence fence;
    Identity<WriterTag> writer;
    bool cloudAvailable;
    bool writable = true;
    RozivPreferences preferences;
    int changes = 0;
};

class RozivPreferencesTest : public ::testing::Test {
protected:
    DewlightPlatform::LocalKeyValueHub hub;
    Machine here{hub, "here", "AAAAAAAA-0000-4000-8000-000000000001"};
};

// `value` is what is passed to `set`, `text` the key's raw name, and `payload` the record payload
// expected in both stores.
struct KeyCase {
    Key key;
    std::int64_t value;
    const char* text;
    const char* payload;
};

class RozivPreferencesKeys : public RozivPreferencesTest,
                             public ::testing::WithParamInterface<KeyCase> {};

TEST_P(RozivPreferencesKeys, EachSettingHasItsOwnKeyInBothStores) {
    const auto& step = GetParam();
    EXPECT_EQ(DewlightCore::rawValue(step.key), step.text);
    here.open();
    here.preferences.set(step.value, step.key);
    const auto local = recordIn(here.defaults.bytes(here.localKey(step.text)));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->payload, QByteArray(step.payload));
    EXPECT_EQ(local->writer, here.writer.rawValue());
    // The cloud copy has to be byte-for-byte the local record, revision and writer included.
    EXPECT_EQ(here.store.data(here.cloudKey(step.text)),
              here.defaults.bytes(here.localKey(step.text)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RozivPreferencesKeys,
    ::testing::Values(KeyCase{Key::reminders, 2, "reminders", "false"},
                      KeyCase{Key::start, 600, "start", "600"},
                      KeyCase{Key::end, 1200, "end", "1200"},
                      // Saturday added to Monday-Friday, written sorted by raw value.
                      KeyCase{Key::days, 6, "days", "[2,3,4,5,6,7]"},
                      KeyCase{Key::cup, 500, "cup", "500"},
                      KeyCase{Key::interval, 90, "interval", "90"}),
    [](const auto& info) { return std::string(info.param.text); });

TEST_F(RozivPreferencesTest, StoreHoldsOnlyTheScopedKeys) {
    here.open();
    here.preferences.set(600, Key::start);
    // The account binding key, which holds "A", is the only local key besides the edited setting.
    // It is never mirrored to the cloud.
    EXPECT_EQ(here.defaults.keys(),
              (std::vector<std::string>{"A." + initialScope + ".syncedPreference.account",
                                        here.localKey("start")}));
    EXPECT_EQ(here.defaults.bytes("A." + initialScope + ".syncedPreference.account"),
              QByteArray("A"));
    EXPECT_EQ(here.store.keys(), std::vector<std::string>{here.cloudKey("start")});
    EXPECT_EQ(DewlightCore::allCases<Key>(), (std::array{Key::reminders, Key::start, Key::end,
                                                         Key::days, Key::cup, Key::interval}));
    EXPECT_EQ(DewlightCore::fromRawValue<Key>("openAtLogin"), std::nullopt);
}

struct EditCase {
    const char* name;
    std::set<Weekday> days;
    Key key;
    std::int64_t value;
    std::set<Weekday> expectedDays;
    bool written;
};

class RozivPreferencesEdits : public RozivPreferencesTest,
                              public ::testing::WithParamInterface<EditCase> {};

TEST_P(RozivPreferencesEdits, ChangeOneFieldOrNothing) {
    const auto& step = GetParam();
    here.open();
    // Starts from a known set of days, saved and made current, and counts writes from there, so
    // `written` shows whether this single edit reached the defaults.
    here.session().save(settings(step.days), Key::days);
    here.preferences.setCurrent(here.session().load());
    const auto before = here.defaults.writes();
    here.preferences.set(step.value, step.key);
    EXPECT_EQ(here.preferences.current().weekdays(), step.expectedDays);
    EXPECT_EQ(here.session().load().weekdays(), step.expectedDays);
    EXPECT_EQ(here.defaults.writes() > before, step.written);
}

const std::set<Weekday> mondayWednesday{Weekday::monday, Weekday::wednesday};

INSTANTIATE_TEST_SUITE_P(
    Days, RozivPreferencesEdits,
    ::testing::Values(
        EditCase{"ThreeRemovesWednesday", mondayWednesday, Key::days, 3, {Weekday::monday}, true},
        EditCase{"SevenAddsSunday",
                 mondayWednesday,
                 Key::days,
                 7,
                 {Weekday::sunday, Weekday::monday, Weekday::wednesday},
                 true},
        EditCase{"SixAddsSaturday",
                 mondayWednesday,
                 Key::days,
                 6,
                 {Weekday::monday, Weekday::wednesday, Weekday::saturday},
                 true},
        EditCase{"ZeroIsNoDay", mondayWednesday, Key::days, 0, mondayWednesday, false},
        EditCase{"EightIsNoDay", mondayWednesday, Key::days, 8, mondayWednesday, false},
        // The last day stays, and the unchanged settings are still written.
        EditCase{"LastDayStays", {Weekday::monday}, Key::days, 1, {Weekday::monday}, true},
        EditCase{"NoCupOf450", mondayWednesday, Key::cup, 450, mondayWednesday, false},
        EditCase{"NoIntervalOf75", mondayWednesday, Key::interval, 75, mondayWednesday, false},
        // A half-hour window: the settings refuse it, so nothing is written.
        EditCase{"WindowTooShort", mondayWednesday, Key::end, 570, mondayWednesday, false},
        EditCase{"StartOffTheHalfHour", mondayWednesday, Key::start, 545, mondayWednesday, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RozivPreferencesTest, ValidEditsReachCurrent) {
    here.open();
    here.preferences.set(500, Key::cup);
    here.preferences.set(120, Key::interval);
    // 3 is binary 11, so reminders are switched on. The next call, with 0, switches them off
    // again.
    here.preferences.set(3, Key::reminders); // the lowest bit: on
    here.preferences.set(0, Key::reminders);
    const auto& current = here.preferences.current();
    EXPECT_EQ(current.cupVolume(), CupVolume::ml500);
    EXPECT_EQ(current.interval(), ReminderInterval::minutes120);
    EXPECT_FALSE(current.remindersEnabled());
    EXPECT_EQ(here.session().load(), current);
}

TEST_F(RozivPreferencesTest, NothingIsWrittenWhileWritingIsNotAllowed) {
    // With no store yet the edit goes nowhere and current stays at the defaults.
    here.preferences.set(500, Key::cup); // no store yet
    EXPECT_EQ(here.preferences.current(), RozivSettings::defaults());
    here.writable = false;
    here.open();
    const auto before = here.defaults.writes();
    here.preferences.set(500, Key::cup);
    EXPECT_EQ(here.preferences.current(), RozivSettings::defaults());
    EXPECT_EQ(here.defaults.writes(), before);
}

TEST_F(RozivPreferencesTest, CurrentAnnouncesOnlyRealChanges) {
    int currentChanges = 0, loginChanges = 0;
    QObject::connect(&here.preferences, &RozivPreferences::currentChanged,
                     [&] { ++currentChanges; });
    QObject::connect(&here.preferences, &RozivPreferences::loginFailedChanged,
                     [&] { ++loginChanges; });
    here.open();
    here.preferences.set(500, Key::cup);
    // The second identical `set` and the `setCurrent` with an equal value announce nothing. Only
    // the first edit counts.
    here.preferences.set(500, Key::cup);
    here.preferences.setCurrent(here.preferences.current());
    here.preferences.setLoginFailed(true);
    here.preferences.setLoginFailed(true);
    EXPECT_EQ(currentChanges, 1);
    EXPECT_EQ(loginChanges, 1);
    EXPECT_TRUE(here.preferences.loginFailed());
}

TEST_F(RozivPreferencesTest, OpenAtLoginNeverReadsBackTrue) {
    here.open();
    // `openAtLogin` comes in as true through `setCurrent`. The save triggered by the next edit
    // stores it as false, and current then reads false too.
    here.preferences.setCurrent(RozivSettings(true, {Weekday::monday}, 540, 1080, CupVolume::ml250,
                                              ReminderInterval::minutes60, true));
    here.preferences.set(600, Key::start);
    EXPECT_FALSE(here.preferences.current().openAtLogin());
    EXPECT_FALSE(here.session().load().openAtLogin());
}

TEST_F(RozivPreferencesTest, UndecodableKeysTakeTheDefaults) {
    // Payloads that do not decode are planted: no weekday 0, no 450 cup, and "1" where a boolean
    // is expected. The interval of 90 decodes and is kept.
    here.defaults.setBytes(here.localKey("days"), recordBytes(1, "X", "[0]"));
    here.defaults.setBytes(here.localKey("cup"), recordBytes(1, "X", "450"));
    here.defaults.setBytes(here.localKey("reminders"), recordBytes(1, "X", "1"));
    here.defaults.setBytes(here.localKey("interval"), recordBytes(1, "X", "90"));
    // The matching binding is written here so that the store keeps these keys instead of wiping
    // them as belonging to another account.
    here.defaults.setBytes("A." + initialScope + ".syncedPreference.account", "A");
    here.open();
    const auto loaded = here.session().load();
    EXPECT_EQ(loaded.weekdays(), RozivSettings::defaults().weekdays());
    EXPECT_EQ(loaded.cupVolume(), RozivSettings::defaults().cupVolume());
    EXPECT_EQ(loaded.remindersEnabled(), RozivSettings::defaults().remindersEnabled());
    EXPECT_EQ(loaded.interval(), ReminderInterval::minutes90);
}

TEST_F(RozivPreferencesTest, InvalidStoredSettingsFailTheLoadUntilRepaired) {
    here.defaults.setBytes("A." + initialScope + ".syncedPreference.account", "A");
    // Each value decodes alone, but 720 to 750 is a 30-minute window, so the settings as a whole
    // are refused.
    here.defaults.setBytes(here.localKey("start"), recordBytes(1, "X", "720"));
    here.defaults.setBytes(here.localKey("end"), recordBytes(1, "X", "750"));
    here.open();
    try {
        here.session().load();
        ADD_FAILURE() << "a half-hour window loaded";
    } catch (const StorageError& failure) {
        EXPECT_EQ(failure.as<RozivPreferenceFailure>(), RozivPreferenceFailure::invalidSettings);
    }
    EXPECT_EQ(here.session().failures(),
              std::set<RozivPreferenceFailure>{RozivPreferenceFailure::invalidSettings});
    // An edit that makes the stored keys valid again repairs them and clears the failure.
    here.preferences.set(1080, Key::end);
    // Moving the end to 1080 turns the stored 720 start into a valid window, so the start is kept
    // and the failure cleared.
    EXPECT_EQ(here.preferences.current().startMinute(), 720);
    EXPECT_EQ(here.preferences.current().endMinute(), 1080);
    EXPECT_TRUE(here.session().failures().empty());
}

TEST_F(RozivPreferencesTest, DroppedWriteEndsInNotSaved) {
    here.open();
    // Bytes in the cloud that are no record: the sync refuses to write over them.
    here.store.set(here.cloudKey("start"), "damaged");
    here.store.set(here.cloudKey("end"), "damaged");
    const auto before = here.preferences.current();
    here.preferences.set(600, Key::start);
    here.preferences.set(1200, Key::end);
    EXPECT_EQ(here.preferences.current(), before);
    EXPECT_EQ(here.session().unsavedKeys(), (std::set<Key>{Key::start, Key::end}));
    try {
        // A direct save of a key that is still unsaved reports `notSaved` instead of succeeding
        // quietly.
        here.session().save(settings({Weekday::monday}, 600), Key::start);
        ADD_FAILURE() << "a dropped write was reported saved";
    } catch (const StorageError& failure) {
        EXPECT_EQ(failure.as<RozivPreferenceFailure>(), RozivPreferenceFailure::notSaved);
    }

    // Cleared only once every unsaved key was written.
    here.store.remove(here.cloudKey("start"));
    // start is written again, but `notSaved` stays while end is still unsaved.
    here.preferences.set(600, Key::start);
    EXPECT_EQ(here.preferences.current().startMinute(), 600);
    EXPECT_EQ(here.session().failures(),
              std::set<RozivPreferenceFailure>{RozivPreferenceFailure::notSaved});
    here.store.remove(here.cloudKey("end"));
    here.preferences.set(1200, Key::end);
    EXPECT_TRUE(here.session().failures().empty());
    EXPECT_TRUE(here.session().unsavedKeys().empty());
}

// A disk that takes no more for this process: writes past `bytes` fail ("File too large"), as
// they would on a full disk, for the superuser too.
class FileSizeLimit {
public:
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the test
    // process. Only the soft limit changes; the hard limit stays as it was.
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &before_);
        const rlimit limit{bytes, before_.rlim_max};
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    // The earlier limit is restored when the scope ends, and copying is deleted so that this
    // happens exactly once.
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &before_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before_{};
};

// A setting this computer's settings file cannot keep (its disk full, its folder read-only) is
// not shown as kept: the edit is not applied, the session says `notSaved` for the save notice,
// and no new value stays in memory that a restart would lose.
TEST_F(RozivPreferencesTest, ASettingTheFileCannotKeepIsNotSaved) {
    QTemporaryDir temp;
    const std::filesystem::path file =
        std::filesystem::path(temp.path().toStdString()) / "state" / "defaults.json";
    const Identity<WriterTag> writer("AAAA0000-0000-4000-8000-000000000001");
    OpenFence fence;
    // Builds a store with no cloud, with writing always allowed, and loads the saved settings into
    // current, just as a start over this file would.
    const auto open = [&](DewlightPlatform::UserDefaults& defaults, RozivPreferences& preferences) {
        preferences.makeStore({defaults, here.store, AccountSession{"A", false, false}, writer,
                               fence.fence, [] { return true; }},
                              initial);
        preferences.setCurrent(preferences.store()->session->load());
    };
    DewlightPlatform::FileUserDefaults defaults(file);
    RozivPreferences preferences;
    open(defaults, preferences);
    preferences.set(600, Key::start);
    ASSERT_EQ(preferences.current().startMinute(), 600);
    const auto before = preferences.current();
    ASSERT_FALSE(before.weekdays().contains(Weekday::saturday));
    auto& session = *preferences.store()->session;
    {
        // The limit is the file's current size, so a rewrite that grows the file fails as if the
        // disk were full.
        const FileSizeLimit full(std::filesystem::file_size(file));
        preferences.set(6, Key::days); // Saturday on
        EXPECT_EQ(preferences.current(), before) << "not applied";
        EXPECT_EQ(session.failures(),
                  std::set<RozivPreferenceFailure>{RozivPreferenceFailure::notSaved});
        EXPECT_EQ(session.unsavedKeys(), std::set<Key>{Key::days});
        EXPECT_EQ(session.load(), before) << "not kept in memory either";
    }
    {
        // A fresh defaults object over the same file stands in for the next launch.
        DewlightPlatform::FileUserDefaults restarted(file);
        RozivPreferences after;
        open(restarted, after);
        EXPECT_EQ(after.current(), before) << "what was shown is what the next start finds";
    }
    // Once the limit is lifted, the same edit saves, is applied and clears the failure.
    preferences.set(6, Key::days);
    EXPECT_TRUE(preferences.current().weekdays().contains(Weekday::saturday));
    EXPECT_TRUE(session.failures().empty()) << "saved once the disk takes it";
}

TEST_F(RozivPreferencesTest, ClosedFenceKeepsEditsLocal) {
    here.open();
    here.fence.close();
    // A closed fence still lets the edit apply and stay locally. Nothing reaches the store, and
    // the sync reports the account as unavailable.
    here.preferences.set(600, Key::start);
    EXPECT_EQ(here.preferences.current().startMinute(), 600);
    EXPECT_TRUE(here.store.keys().empty());
    EXPECT_EQ(here.session().sync().issue(), PreferenceCloudIssue::accountUnavailable);
}

TEST_F(RozivPreferencesTest, AccountWithoutCloudNeverTouchesTheSharedStore) {
    Machine alone(hub, "alone", "AAAAAAAA-0000-4000-8000-000000000009", false);
    // A cloud record for cup, at revision 5, is planted before open. A session without cloud never
    // takes it, so cup stays at 250.
    alone.store.set(alone.cloudKey("cup"), recordBytes(5, "X", "500"));
    alone.open();
    alone.preferences.set(600, Key::start);
    EXPECT_EQ(alone.session().load().startMinute(), 600);
    EXPECT_EQ(alone.session().load().cupVolume(), CupVolume::ml250);
    EXPECT_EQ(alone.store.keys(), std::vector<std::string>{alone.cloudKey("cup")});
    EXPECT_EQ(alone.store.synchronizations(), 0);
    // Even a server-change notice for that key, once delivered, makes no change announcement.
    alone.store.post(DewlightPlatform::KeyValueStoreChange::make(
        DewlightPlatform::KeyValueStoreChangeReason::serverChange,
        std::vector<std::string>{alone.cloudKey("cup")}));
    settle();
    EXPECT_EQ(alone.changes, 0);
}

TEST_F(RozivPreferencesTest, ChangedAccountBindingWipesInsteadOfMerging) {
    // The binding names "OTHER", not this session's "A", so opening wipes the scope's keys and
    // does not merge them.
    here.defaults.setBytes("A." + initialScope + ".syncedPreference.account", "OTHER");
    here.defaults.setBytes(here.localKey("start"), recordBytes(3, "X", "600"));
    here.open();
    EXPECT_EQ(here.defaults.bytes(here.localKey("start")), std::nullopt);
    EXPECT_EQ(here.session().load().startMinute(), RozivSettings::defaults().startMinute());
    EXPECT_TRUE(here.store.keys().empty());
}

TEST_F(RozivPreferencesTest, QuotaKeepsLaterWritesLocal) {
    here.open();
    // A 10-byte total quota is too small for any record, so the cloud write is refused.
    hub.setQuota({.totalBytes = 10, .keyCount = std::nullopt});
    here.preferences.set(600, Key::start);
    EXPECT_TRUE(here.store.keys().empty());
    settle(); // the store's quota notice
    EXPECT_EQ(here.session().sync().issue(), PreferenceCloudIssue::quotaExceeded);

    // Lifting the quota does not resume pushes. Later edits apply locally, and the store stays
    // empty.
    hub.setQuota({});
    here.preferences.set(1200, Key::end);
    EXPECT_EQ(here.preferences.current().endMinute(), 1200);
    EXPECT_TRUE(here.store.keys().empty());
}

TEST_F(RozivPreferencesTest, TwoMachinesConvergeOnTheSameBytes) {
    Machine there(hub, "there", "BBBBBBBB-0000-4000-8000-000000000002");
    here.open();
    there.open();
    here.preferences.set(600, Key::start);
    there.preferences.set(630, Key::start);
    there.preferences.set(500, Key::cup);

    // Three deliveries, each settled, carry here's start to there, there's start and cup back, and
    // then here's merged result out again.
    hub.deliver("here", "there");
    settle();
    hub.deliver("there", "here");
    settle();
    hub.deliver("here", "there");
    settle();

    for (const auto key : {"start", "cup"}) {
        const auto bytes = here.store.data(here.cloudKey(key));
        ASSERT_TRUE(bytes) << key;
        EXPECT_EQ(there.store.data(there.cloudKey(key)), bytes) << key;
        EXPECT_EQ(here.defaults.bytes(here.localKey(key)), bytes) << key;
        EXPECT_EQ(there.defaults.bytes(there.localKey(key)), bytes) << key;
    }
    // Same revision: the greater writer's edit wins on both.
    EXPECT_EQ(here.session().load().startMinute(), 630);
    EXPECT_EQ(there.session().load().startMinute(), 630);
    EXPECT_EQ(here.session().load().cupVolume(), CupVolume::ml500);
    // Only the machine whose local copies changed hears about it; its owner reloads.
    EXPECT_EQ(here.changes, 2);
    EXPECT_EQ(there.changes, 0);
    EXPECT_EQ(here.preferences.current().startMinute(), 600);
}

TEST_F(RozivPreferencesTest, RebuiltStackIgnoresTheOldOne) {
    Machine there(hub, "there", "BBBBBBBB-0000-4000-8000-000000000002");
    here.open();
    there.open();
    there.preferences.set(500, Key::cup);
    // The notice is delivered but still queued when the stack is replaced.
    hub.deliver("there", "here");
    // The stack is replaced before the notice is handled: only the new one acts on it.
    here.open();
    settle();
    EXPECT_EQ(here.changes, 0); // the new stack's first pull took it, before observers existed
    EXPECT_EQ(here.session().load().cupVolume(), CupVolume::ml500);
}

TEST_F(RozivPreferencesTest, ResetPurgesOtherGenerationsOfTheAccountOnly) {
    // The counter moves from 0 to 1 with the same writer, so the asserted scope differs only in
    // the counter.
    const ResetGeneration next(1, Identity<WriterTag>("initial"));
    const auto nextScope = RozivPreferences::generationScope(next);
    ASSERT_EQ(nextScope, "roziv.v1.p.1.rBtcCWGnJptqBT7mQnbtDiCn9IrvufZ1GVOdI6rxAUk");
    here.open();
    here.preferences.set(600, Key::start);
    here.preferences.setCurrent(here.session().load());
    // Kept are: keys already in the new scope (its binding holds "A"), another account's keys, a
    // non-preference "A." key, an unrelated key, and a key lacking the dot after "A".
    const std::vector<std::string> kept = {
        "A." + nextScope + ".syncedPreference.v1.start",
        "A." + nextScope + ".syncedPreference.account",
        "B.roziv.v1.p.0.x.syncedPreference.v1.start",
        "A.other",
        "identity.local",
        "Aroziv.v1.p.0.x",
    };
    for (const auto& key : kept)
        here.defaults.setBytes(key, key == kept[1] ? QByteArray("A") : recordBytes(1, "X", "660"));
    // An A key in some other generation's scope. It is purged along with the initial scope's keys.
    here.defaults.setBytes("A.roziv.v1.p.7.y.syncedPreference.v1.end", "old");

    // After the reset, current goes back to the defaults, while loading the new scope finds the
    // 660 planted above.
    here.preferences.reset(here.context(), next);
    EXPECT_EQ(here.defaults.bytes(here.localKey("start")), std::nullopt);
    EXPECT_EQ(here.defaults.bytes("A." + initialScope + ".syncedPreference.account"), std::nullopt);
    EXPECT_EQ(here.defaults.bytes("A.roziv.v1.p.7.y.syncedPreference.v1.end"), std::nullopt);
    for (const auto& key : kept)
        EXPECT_TRUE(here.defaults.bytes(key)) << key;
    EXPECT_EQ(here.preferences.current(), RozivSettings::defaults());
    EXPECT_EQ(here.session().load().startMinute(), 660);
    // The old generation's shared key stays for the ledger's prune to remove.
    EXPECT_TRUE(here.store.data(here.cloudKey("start")));
}

} // namespace
} // namespace DewlightStorage
