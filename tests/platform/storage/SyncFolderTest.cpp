#include "LiveTestSupport.h"
#include "platform/runtime/EventLoop.h"
#include "platform/storage/SyncFolderIdentityTokenSource.h"
#include "platform/storage/SyncFolderKeyValueStore.h"
#include "tests/support/WarningLog.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace DewlightPlatform;
using DewlightPlatformTest::fileIdentity;
namespace fs = std::filesystem;

namespace {

using Keys = std::vector<std::string>;

void writeRaw(const fs::path& path, const QByteArray& bytes) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

// Refuses every write of a file's contents while alive, as a full disk does: this process may
// make no file larger than nothing (and the signal for trying is ignored, so the write fails).
class FullDisk {
public:
    FullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit none{0, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// The delay of a folder's look after a change it was told of.
constexpr int debounceMs = 10;
constexpr double debounce = debounceMs / 1000.0;

// One computer: its view of the shared folder, its store and its token source.
struct Machine {
    Machine(const fs::path& root, Clock& clock, FileWatch::Kernel watches = {})
        : folder(root, clock,
                 {.rescanIntervalMs = 60'000, .debounceMs = debounceMs, .watches = watches}),
          store(folder), tokens(folder) {
        QObject::connect(&store, &KeyValueStore::externalChange,
                         [this](const KeyValueStoreChange& change) { notices.push_back(change); });
        QObject::connect(&tokens, &IdentityTokenSource::identityChanged,
                         [this] { ++identityChanges; });
    }
    SyncFolder folder;
    SyncFolderKeyValueStore store;
    SyncFolderIdentityTokenSource tokens;
    std::vector<KeyValueStoreChange> notices;
    int identityChanges = 0;
};

// The bytes of a key's file in the account's folder, none when it cannot be read.
std::optional<QByteArray> fileOf(Machine& machine, const std::string& key) {
    QFile file(*machine.folder.accountFolder() / *SyncFolderKeyValueStore::fileName(key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

class SyncFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(shared);
        writeRaw(shared / "account", "alice\n");
        fs::create_directories(sync.parent_path());
        fs::create_symlink(shared, sync);
    }
    // The looks still asked for when the test's machines went end, cancelled, on a later turn.
    void TearDown() override { runUntilIdle(); }
    // Waits for the watches to see a change, running the looks they ask for.
    template <typename Done> bool waitUntil(Done done) {
        return DewlightPlatformTest::waitUntil(clock, debounce, done);
    }
    void runEventsFor(int milliseconds) {
        DewlightPlatformTest::runEventsFor(clock, debounce, milliseconds);
    }

    // The computers' clock: their looks run when the test moves it.
    FakeClock clock;
    QTemporaryDir temp;
    fs::path base = fs::path(temp.path().toStdString());
    fs::path shared = base / "Syncthing" / "Dewlight";   // what the sync tool replicates
    fs::path sync = base / "data" / "Dewlight" / "Sync"; // our link to it
};

TEST(SyncFolderKeyValueStoreNames, KeepCasesApartAndRoundTrip) {
    const std::string keys[] = {"roziv.v1.gAbC-_z.day100ezr11nidj4.wQ_x", "a", "A", ".hidden",
                                "a/b", "%41", "^a", "ü", "a b",
                                // Keys holding the conflict marker get names without it.
                                "x.sync-conflict-1", "conflict", "Conflict", "xCONFLICT",
                                "a_conflict-b", std::string("\xAC") + "onflict"};
    std::set<std::string> folded;
    for (const auto& key : keys) {
        SCOPED_TRACE(key);
        auto name = SyncFolderKeyValueStore::fileName(key);
        ASSERT_TRUE(name);
        EXPECT_FALSE(name->starts_with('.'));
        EXPECT_EQ(name->find('/'), std::string::npos);
        EXPECT_EQ(SyncFolderKeyValueStore::keyOf(*name), key);
        auto lower = QString::fromStdString(*name).toLower().toStdString();
        EXPECT_TRUE(folded.insert(lower).second) << "two keys share a name when case is folded";
        EXPECT_EQ(lower.find("conflict"), std::string::npos) << *name;
    }
    const char* foreign[] = {"A.kv",
                             "%4a.kv",
                             "a.KV",
                             "a",
                             ".kv",
                             "a (conflicted copy).kv",
                             "a.sync-conflict-20240101-120000-ABCDEFG.kv",
                             "a.sync-conflict-20260101-120000-abcdefg.kv",
                             "a_conflict-20260101-120000.kv",
                             "a_CONFLICT.kv",
                             "%41%4.kv",
                             "^.kv"};
    for (const auto* name : foreign) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SyncFolderKeyValueStore::keyOf(name));
    }
    EXPECT_FALSE(SyncFolderKeyValueStore::fileName(std::string(300, 'k')));
    EXPECT_FALSE(SyncFolderKeyValueStore::fileName("")) << "it would be the hidden name .kv";
}

TEST_F(SyncFolderTest, AWriteReachesTheOtherMachineAsOneNotice) {
    Machine a(sync, clock), b(sync, clock);
    ASSERT_EQ(a.tokens.currentToken(), IdentityToken("alice"));
    a.store.set("k1", "one");
    a.store.set("k2", "two");
    a.store.set("Shard", "three");
    ASSERT_TRUE(waitUntil([&] { return !b.notices.empty(); }));
    runEventsFor(200); // a second notice would come from a late inotify event
    ASSERT_EQ(b.notices.size(), 1u);
    EXPECT_EQ(b.notices[0].integerReason(), 0);
    EXPECT_EQ(b.notices[0].keyList(), (Keys{"Shard", "k1", "k2"}));
    EXPECT_EQ(b.store.data("Shard"), QByteArray("three"));
    EXPECT_TRUE(a.notices.empty()) << "nothing comes back to the writer";

    b.store.remove("k1");
    ASSERT_TRUE(waitUntil([&] { return !a.notices.empty(); }));
    EXPECT_EQ(a.notices[0].keyList(), Keys{"k1"});
    EXPECT_FALSE(a.store.data("k1"));
    runEventsFor(100);
    EXPECT_EQ(b.notices.size(), 1u);
}

TEST_F(SyncFolderTest, AByteIdenticalWriteChangesNoFile) {
    Machine a(sync, clock), b(sync, clock);
    a.store.set("k", "v");
    auto file = *a.folder.accountFolder() / *SyncFolderKeyValueStore::fileName("k");
    auto before = fileIdentity(file);
    a.store.set("k", "v");
    b.folder.rescan();
    b.store.set("k", "v");
    EXPECT_EQ(fileIdentity(file), before);
}

TEST_F(SyncFolderTest, ForeignFilesAreIgnored) {
    Machine a(sync, clock);
    a.store.set("k", "v");
    auto folder = *a.folder.accountFolder();
    writeRaw(folder / "k.sync-conflict-20240101-120000-ABCDEFG.kv", "conflict");
    writeRaw(folder / "k.sync-conflict-20260101-120000-abcdefg.kv", "conflict");
    writeRaw(folder / "k_conflict-20260101-120000.kv", "conflict");
    writeRaw(folder / "k (conflicted copy 2024-01-01 120000).kv", "conflict");
    writeRaw(folder / ".syncthing.k.kv.tmp", "partial");
    writeRaw(folder / ".k.kv.tmp-123456", "partial");
    writeRaw(folder / "k.kv~", "backup");
    writeRaw(folder / "notes.txt", "hello");
    fs::create_directory(folder / "sub.kv");
    // A synced link must not read a file of this computer into the store.
    writeRaw(base / "secret", "local only");
    fs::create_symlink(base / "secret", folder / "stolen.kv");
    a.folder.rescan();
    EXPECT_TRUE(a.notices.empty());
    EXPECT_EQ(a.store.keys(), Keys{"k"});
    EXPECT_EQ(a.store.data("k"), QByteArray("v"));
}

TEST_F(SyncFolderTest, AKeyFileReplacedByALinkIsNoLongerRead) {
    Machine a(sync, clock);
    a.store.set("k", "v");
    auto file = *a.folder.accountFolder() / *SyncFolderKeyValueStore::fileName("k");
    writeRaw(base / "secret", "local only");
    fs::remove(file);
    fs::create_symlink(base / "secret", file);
    a.folder.rescan();
    EXPECT_FALSE(a.store.data("k"));
    Machine b(sync, clock);
    EXPECT_TRUE(b.store.keys().empty());
    b.store.set("k", "local only");
    EXPECT_FALSE(fs::is_symlink(file)) << "a write replaces the link, never writes through it";
    EXPECT_EQ(b.store.data("k"), QByteArray("local only"));
}

// A pipe or a device in place of a key file or of the token is never read: reading would hold
// the application for ever, or never end. The token's is away, as on an unmounted share.
TEST_F(SyncFolderTest, APipeOrADeviceIsNeverRead) {
    Machine a(sync, clock);
    a.store.set("k", "v");
    ASSERT_EQ(::mkfifo((*a.folder.accountFolder() / "pipe.kv").c_str(), 0600), 0);
    a.folder.rescan();
    EXPECT_EQ(a.store.keys(), Keys{"k"});
    const std::function<void(const fs::path&)> tokens[] = {
        [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
        [](const fs::path& at) { fs::create_symlink("/dev/zero", at); },
    };
    for (const auto& make : tokens) {
        fs::remove(shared / "account");
        make(shared / "account");
        a.folder.rescan();
        EXPECT_EQ(a.folder.availability(), SyncFolder::Availability::offline);
        EXPECT_EQ(a.folder.token(), std::optional<std::string>("alice"));
    }
    EXPECT_EQ(a.identityChanges, 0);
}

// The copy in memory may be stale: another computer may have written since the last look.
TEST_F(SyncFolderTest, AWriteEqualToAStaleCopyStillReachesTheFile) {
    Machine a(sync, clock), b(sync, clock);
    a.store.set("k", "mine");
    b.folder.rescan();
    a.store.set("k", "theirs"); // b has not looked since
    b.store.set("k", "mine");
    auto file = *b.folder.accountFolder() / *SyncFolderKeyValueStore::fileName("k");
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), QByteArray("mine"));
    a.folder.rescan();
    EXPECT_EQ(a.store.data("k"), QByteArray("mine"));
}

TEST_F(SyncFolderTest, AnEmptyKeyIsNeverStored) {
    Machine a(sync, clock);
    a.store.set("", "v");
    EXPECT_TRUE(a.store.keys().empty());
    EXPECT_FALSE(a.store.data(""));
    auto folder = *a.folder.accountFolder();
    EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder));
}

TEST_F(SyncFolderTest, AnUnreachableFolderIsOfflineNotASignOut) {
    Machine a(sync, clock), b(sync, clock);
    int reachabilityChanges = 0;
    QObject::connect(&b.store, &KeyValueStore::reachableChanged, [&] { ++reachabilityChanges; });
    a.store.set("k", "v");
    b.folder.rescan();
    b.notices.clear();
    EXPECT_TRUE(b.store.reachable());

    fs::rename(shared, base / "unmounted");
    b.folder.rescan();
    EXPECT_EQ(b.folder.availability(), SyncFolder::Availability::offline);
    EXPECT_FALSE(b.store.reachable());
    EXPECT_EQ(reachabilityChanges, 1);
    EXPECT_TRUE(b.store.keys().empty());
    EXPECT_FALSE(b.store.data("k"));
    b.store.set("dropped", "x");
    EXPECT_FALSE(fs::exists(shared)) << "the sync folder is never created";
    EXPECT_EQ(b.tokens.currentToken(), IdentityToken("alice"));
    EXPECT_EQ(b.identityChanges, 0);
    EXPECT_TRUE(b.notices.empty());

    fs::rename(base / "unmounted", shared);
    a.store.set("k", "changed meanwhile");
    b.folder.rescan();
    EXPECT_EQ(b.folder.availability(), SyncFolder::Availability::online);
    EXPECT_TRUE(b.store.reachable());
    EXPECT_EQ(reachabilityChanges, 2);
    EXPECT_EQ(b.store.data("k"), QByteArray("changed meanwhile"));
    // Back: one notice without a key list, so that every writer writes what was dropped.
    ASSERT_EQ(b.notices.size(), 1u);
    EXPECT_EQ(b.notices[0].integerReason(),
              static_cast<std::int64_t>(KeyValueStoreChangeReason::initialSync));
    EXPECT_FALSE(b.notices[0].keyList());
    EXPECT_FALSE(b.store.data("dropped"));
    b.store.set("dropped", "x");
    EXPECT_EQ(a.store.data("dropped"), std::nullopt) << "a's copy waits for its look";
    a.folder.rescan();
    EXPECT_EQ(a.store.data("dropped"), QByteArray("x"));

    b.folder.rescan();
    EXPECT_EQ(b.notices.size(), 1u) << "only the return is announced";
}

// The sync tool's folder moved away above the linked folder just before a write: the write that
// fails has the folder looked at, and once it is back the dropped write is asked for.
TEST_F(SyncFolderTest, AWriteThatFailsFindsTheFolderGoneAndAsksAgainOnceItIsBack) {
    Machine b(sync, clock);
    b.store.set("k", "v");
    const fs::path tool = shared.parent_path();
    fs::rename(tool, base / "moved away");
    {
        DewlightTest::WarningLog log;
        b.store.set("k", "counted while away");
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(log.lines[0].starts_with(
            "dewlight.system: Could not write to the sync folder: " + (sync / "").string()))
            << log.lines[0];
    }
    EXPECT_TRUE(waitUntil([&] { return !b.store.reachable(); }));
    EXPECT_TRUE(b.notices.empty());

    fs::rename(base / "moved away", tool);
    EXPECT_TRUE(waitUntil([&] { return !b.notices.empty(); }));
    ASSERT_EQ(b.notices.size(), 1u);
    EXPECT_EQ(b.notices[0].integerReason(),
              static_cast<std::int64_t>(KeyValueStoreChangeReason::initialSync));
    EXPECT_TRUE(b.store.reachable());
}

// Away at the start (a dangling link, a share not mounted yet): the token of the last run stays,
// as when the folder goes away while running, until the folder tells otherwise.
TEST_F(SyncFolderTest, AFolderAwayAtTheStartKeepsTheLastRunsToken) {
    fs::rename(shared, base / "unmounted");
    SyncFolder withLast(sync, clock, {.debounceMs = debounceMs, .lastToken = "alice"});
    SyncFolder without(sync, clock, {.debounceMs = debounceMs});
    int changes = 0;
    QObject::connect(&withLast, &SyncFolder::tokenChanged, [&] { ++changes; });
    EXPECT_EQ(withLast.availability(), SyncFolder::Availability::offline);
    EXPECT_EQ(withLast.token(), "alice");
    EXPECT_EQ(without.availability(), SyncFolder::Availability::offline);
    EXPECT_EQ(without.token(), std::nullopt);

    fs::rename(base / "unmounted", shared);
    withLast.rescan();
    EXPECT_EQ(withLast.availability(), SyncFolder::Availability::online);
    EXPECT_EQ(withLast.token(), "alice");
    EXPECT_EQ(changes, 0) << "the same account";

    writeRaw(shared / "account", "bob\n");
    withLast.rescan();
    EXPECT_EQ(withLast.token(), "bob");
    EXPECT_EQ(changes, 1);

    // A folder that is there names its own token, whatever the last run saw.
    SyncFolder present(sync, clock, {.debounceMs = debounceMs, .lastToken = "alice"});
    EXPECT_EQ(present.token(), "bob");
}

TEST_F(SyncFolderTest, AnEmptiedMountPointIsOffline) {
    Machine a(sync, clock);
    a.store.set("k", "v");
    fs::remove_all(shared);
    fs::create_directory(shared); // what an unmounted share leaves behind
    a.folder.rescan();
    EXPECT_EQ(a.folder.availability(), SyncFolder::Availability::offline);
    EXPECT_EQ(a.identityChanges, 0);
}

TEST_F(SyncFolderTest, ChangingTheTokenRaisesBothSignals) {
    Machine a(sync, clock);
    a.store.set("alice.key", "a");
    writeRaw(shared / "account", "bob");
    ASSERT_TRUE(waitUntil([&] { return a.identityChanges > 0; }));
    EXPECT_EQ(a.identityChanges, 1);
    EXPECT_EQ(a.tokens.currentToken(), IdentityToken("bob"));
    ASSERT_EQ(a.notices.size(), 1u);
    EXPECT_EQ(a.notices[0].integerReason(), 3);
    EXPECT_EQ(a.notices[0].keyList(), Keys{"alice.key"});
    EXPECT_TRUE(a.store.keys().empty()) << "a new account never sees another's keys";
    a.store.set("bob.key", "b");

    fs::remove(shared / "account"); // a sign-out: the folder is still there
    a.folder.rescan();
    EXPECT_EQ(a.identityChanges, 2);
    EXPECT_FALSE(a.tokens.currentToken());
    EXPECT_EQ(a.notices.back().integerReason(), 3);
    EXPECT_TRUE(a.store.keys().empty());

    writeRaw(shared / "account", "alice");
    a.folder.rescan();
    EXPECT_EQ(a.identityChanges, 3);
    EXPECT_EQ(a.store.keys(), Keys{"alice.key"});
}

TEST_F(SyncFolderTest, EnteringOverQuotaPostsOneNotice) {
    Machine a(sync, clock);
    a.store.setQuota({.totalBytes = 1024, .keyCount = 2});
    a.store.set("k1", "1");
    a.store.set("k2", "2");
    a.store.set("k3", "3");
    a.store.set("k4", "4");
    EXPECT_TRUE(a.notices.empty()) << "the notice comes on a later turn";
    runUntilIdle();
    ASSERT_EQ(a.notices.size(), 1u);
    EXPECT_EQ(a.notices[0].integerReason(), 2);
    EXPECT_EQ(a.store.keys(), (Keys{"k1", "k2"}));
    a.store.setQuota({.totalBytes = 6, .keyCount = 10});
    a.store.set("k1", "12345");
    EXPECT_EQ(a.store.data("k1"), QByteArray("1")) << "the byte limit counts keys and values";
}

// Nothing polls: each of these is seen through the watches alone, with no rescan asked for.
TEST_F(SyncFolderTest, AFolderOrTokenThatAppearsIsNoticed) {
    struct Case {
        const char* name;
        std::function<void()> before; // leaves no usable folder
        std::function<void()> change; // makes it usable again
    };
    const fs::path parked = base / "parked";
    const Case cases[] = {
        {"the link is created", [&] { fs::remove(sync); },
         [&] { fs::create_symlink(shared, sync); }},
        {"the link and the folders above it are created", [&] { fs::remove_all(base / "data"); },
         [&] {
             fs::create_directories(sync.parent_path());
             fs::create_symlink(shared, sync);
         }},
        {"a dangling link's target appears", [&] { fs::rename(shared, parked); },
         [&] { fs::rename(parked, shared); }},
        {"the link is retargeted",
         [&] {
             fs::remove(sync);
             fs::create_symlink(parked, sync);
         },
         [&] {
             fs::create_symlink(shared, base / "next");
             fs::rename(base / "next", sync);
         }},
        {"the token is written", [&] { fs::remove(shared / "account"); },
         [&] { writeRaw(shared / "account", "alice"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        Machine a(sync, clock);
        ASSERT_FALSE(a.tokens.currentToken());
        c.change();
        EXPECT_TRUE(waitUntil([&] { return a.tokens.currentToken() == IdentityToken("alice"); }));
        EXPECT_EQ(a.folder.availability(), SyncFolder::Availability::online);
    }
}

TEST_F(SyncFolderTest, WithoutASyncFolderNothingIsStored) {
    fs::remove(sync);
    Machine a(sync, clock);
    EXPECT_EQ(a.folder.availability(), SyncFolder::Availability::notConfigured);
    EXPECT_FALSE(a.tokens.currentToken());
    a.store.set("k", "v");
    EXPECT_FALSE(a.store.data("k"));
    EXPECT_FALSE(fs::exists(sync));
}

// The account's folder is there but refuses writes (here a full disk). That is said once, however
// often it is tried, and shown; the last refused write is tried again after pauses that double up
// to a few minutes, and is written on the first try after the disk has room again. Tries at 2,
// 6, 14, 30 ... 510, then every 300 s: 810, 1110.
TEST_F(SyncFolderTest, AFolderThatRefusesWritesIsToldOnceAndTriedAgainOnGrowingPauses) {
    const struct { double mended, written; } cases[] = {{20, 30}, {1050, 1110}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mended);
        Machine a(sync, clock);
        a.store.set("k", "before");
        int shown = 0;
        QObject::connect(&a.store, &KeyValueStore::refusesWritesChanged, [&] { ++shown; });
        DewlightTest::WarningLog log(true);
        const double start = clock.monotonic();
        std::optional<FullDisk> full(std::in_place);
        a.store.set("other", "dropped");
        a.store.set("k", "counted");
        EXPECT_TRUE(a.store.refusesWrites());
        EXPECT_EQ(shown, 1);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(
            log.lines[0].starts_with("dewlight.system: Could not write to the sync folder: " +
                                     a.folder.accountFolder()->string()))
            << log.lines[0];
        EXPECT_TRUE(log.lines[0].ends_with(": File too large")) << log.lines[0];

        clock.advance(c.mended - (clock.monotonic() - start));
        EXPECT_EQ(log.lines.size(), 1u) << "told once, however often tried";
        EXPECT_TRUE(a.notices.empty()) << "nobody is asked to write again meanwhile";
        full.reset();
        clock.advance(c.written - 0.5 - (clock.monotonic() - start));
        EXPECT_TRUE(a.store.refusesWrites()) << "tried before its pause ended";
        EXPECT_EQ(fileOf(a, "k"), QByteArray("before"));
        clock.advance(0.5);
        EXPECT_FALSE(a.store.refusesWrites());
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(fileOf(a, "k"), QByteArray("counted"));
        EXPECT_EQ(a.store.data("k"), QByteArray("counted"));
        EXPECT_EQ(log.lines,
                  (std::vector<std::string>{
                      log.lines[0], "dewlight.system: The sync folder takes writes again"}));
        // What else was refused meanwhile is asked of every writer, once.
        EXPECT_TRUE(waitUntil([&] { return !a.notices.empty(); }));
        runEventsFor(50);
        ASSERT_EQ(a.notices.size(), 1u);
        EXPECT_EQ(a.notices[0].integerReason(),
                  static_cast<std::int64_t>(KeyValueStoreChangeReason::initialSync));
        EXPECT_FALSE(a.notices[0].keyList());
    }
}

// A folder that changes so that it may take writes again (made writable, put back in place) is
// tried at once, not after the pause; a write taken ends the refusal at once too.
TEST_F(SyncFolderTest, AFolderMendedIsTriedAtOnce) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> breakIt, mend;
    };
    const Case cases[] = {
        {"a file in the folder's place",
         [](const fs::path& folder) {
             fs::remove_all(folder);
             writeRaw(folder, "not a folder");
         },
         [](const fs::path& folder) {
             fs::remove(folder);
             fs::create_directory(folder);
         }},
        // The superuser writes whatever the permissions say.
        {"a read-only folder",
         [](const fs::path& folder) {
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
         },
         [](const fs::path& folder) { fs::permissions(folder, fs::perms::owner_all); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string_view(c.name) == "a read-only folder" && ::geteuid() == 0)
            continue;
        Machine a(sync, clock);
        a.store.set("k", "before");
        const fs::path folder = *a.folder.accountFolder();
        c.breakIt(folder);
        a.store.set("k", "counted");
        ASSERT_TRUE(a.store.refusesWrites());
        clock.advance(20); // the next try is at 30 s
        const double mended = clock.monotonic();
        c.mend(folder);
        EXPECT_TRUE(waitUntil([&] { return !a.store.refusesWrites(); }));
        EXPECT_LT(clock.monotonic() - mended, 1) << "the change was not seen";
        EXPECT_EQ(fileOf(a, "k"), QByteArray("counted"));
    }

    // A full disk still takes a removal, which shows nothing of the writes it refuses.
    Machine a(sync, clock);
    a.store.set("gone", "x");
    FullDisk full;
    a.store.set("k", "refused");
    ASSERT_TRUE(a.store.refusesWrites());
    a.store.remove("gone");
    EXPECT_FALSE(a.store.data("gone"));
    EXPECT_TRUE(a.store.refusesWrites());
}

// The sync tool's folder, which the link points into, moves away: that is seen as a move of the
// folder itself is, without a write failing first, and so is its return.
TEST_F(SyncFolderTest, AFolderMovedAboveTheLinkedFolderIsSeen) {
    Machine b(sync, clock);
    b.store.set("k", "v");
    runEventsFor(100); // the looks the write's own events asked for
    const fs::path tool = shared.parent_path();
    fs::rename(tool, base / "moved away");
    EXPECT_TRUE(waitUntil([&] { return !b.store.reachable(); }));
    fs::rename(base / "moved away", tool);
    EXPECT_TRUE(waitUntil([&] { return b.store.reachable(); }));
    EXPECT_EQ(b.store.data("k"), QByteArray("v"));
}

// No inotify instance is left to the user: that is said once, and the other computer's writes
// still arrive, from the looks on the period.
TEST_F(SyncFolderTest, WithoutFileWatchesTheOtherComputersWritesStillArrive) {
    Machine a(sync, clock);
    FileWatch::Kernel none;
    none.init = [](int) {
        errno = EMFILE;
        return -1;
    };
    std::optional<Machine> b;
    {
        DewlightTest::WarningLog log;
        b.emplace(sync, clock, none);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(log.lines[0].ends_with("for want of a file watch (inotify_init1: Too many "
                                           "open files)"))
            << log.lines[0];
    }
    a.store.set("k", "from a");
    EXPECT_TRUE(waitUntil([&] { return b->store.data("k") == QByteArray("from a"); }));
    ASSERT_EQ(b->notices.size(), 1u);
    EXPECT_EQ(b->notices[0].keyList(), Keys{"k"});

    writeRaw(shared / "account", "bob");
    EXPECT_TRUE(waitUntil([&] { return b->identityChanges > 0; }));
}

} // namespace
