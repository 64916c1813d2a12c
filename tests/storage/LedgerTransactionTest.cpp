/*
 * Tests LedgerTransaction, which keeps the committed state and its revision for one account and
 * hands each accepted state to a persist callback. A commit must name the current revision and an
 * account the check still accepts. Otherwise it is refused, the issue is recorded, and the
 * revision stays unchanged. The fixture's callbacks record what was persisted, can make the save
 * fail, and decide which account is signed in. A test over the real file system breaks the save in
 * several ways, and checks the single warning line and the failure cause the transaction keeps.
 * Further tests cover undo, merging a ledger of a newer generation, and the receipt predicates.
 */
#include "storage/LedgerTransaction.h"

#include "platform/runtime/FakeClock.h"
#include "platform/storage/LinuxFileSystem.h"
#include "storage/AtomicFileStore.h"
#include "tests/support/WarningLog.h"
#include "tests/support/Week.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace DewlightStorage {
namespace {

using namespace DewlightCore;

using DewlightTesting::mondayMidnight;
// The Monday of the test week; every drink is recorded on this day.
const WorkdayID day(mondayMidnight);
const Identity<WriterTag> writer("writer-a");

// Takes the state by value, so two states can be built from one snapshot without affecting each
// other.
CommittedState withGlass(CommittedState state, const char* id, double at) {
    state.ledger.recordDrink(Identity<DrinkTag>(id),
                             Identity<ClickGroupTag>(std::string("g-") + id), writer, day,
                             DrinkKind::cup, at);
    return state;
}

struct TransactionFixture : ::testing::Test {
    // The last state the persist callback accepted; empty until a commit succeeds.
    std::optional<CommittedState> onDisk;
    bool persistFails = false;
    std::string signedIn = "ACCOUNT";
    // Declared after the fields its callbacks read, so those fields are built before the
    // transaction.
    LedgerTransaction transaction{
        CommittedState::fresh(), Account("ACCOUNT"),
        [this](const CommittedState& state, const Account&) {
            // Throws the error a failed local write raises, so the transaction sees a failed save.
            if (persistFails)
                throw StorageError(LocalStorageFailure::writeFailed);
            onDisk = state;
        },
        [this](const Account& account) { return account.rawValue() == signedIn; }};

    // Zero when nothing has been persisted yet.
    std::size_t diskDrinks() const { return onDisk ? onDisk->ledger.drinks().size() : 0; }
};

TEST_F(TransactionFixture, TwoCommitsFromOneSnapshotOnlyTheFirstLands) {
    const auto revision = transaction.revision();
    const auto first = withGlass(transaction.state(), "d1", mondayMidnight + 36000);
    const auto second = withGlass(transaction.state(), "d2", mondayMidnight + 36100);
    EXPECT_TRUE(transaction.commit(first, revision, transaction.account()));
    // The second state was built from the same revision. The first commit advanced that revision,
    // so the second is stale and is refused.
    EXPECT_FALSE(transaction.commit(second, revision, transaction.account()));
    // A stale revision is reported as an account change, the same issue as a wrong account.
    EXPECT_EQ(transaction.issue(), ApplicationIssue::accountChanged);
    ASSERT_EQ(diskDrinks(), 1u);
    EXPECT_EQ(onDisk->ledger.drinks()[0].id().rawValue(), "d1");
    EXPECT_EQ(transaction.revision(), revision + 1);
}

TEST_F(TransactionFixture, CommitsAreRefusedForAnotherAccount) {
    const auto next = withGlass(transaction.state(), "d1", mondayMidnight + 36000);
    EXPECT_FALSE(transaction.commit(next, transaction.revision(), Account("OTHER")));
    EXPECT_EQ(transaction.issue(), ApplicationIssue::accountChanged);

    signedIn = "OTHER";
    EXPECT_FALSE(transaction.commit(next, transaction.revision(), transaction.account()));
    // With the check rejecting the account, undo is refused as well, and nothing was ever
    // persisted.
    EXPECT_FALSE(transaction.undoLatestGroup(day));
    EXPECT_FALSE(onDisk);
}

TEST_F(TransactionFixture, PersistFailureKeepsStateAndRevision) {
    persistFails = true;
    EXPECT_FALSE(transaction.commit(withGlass(transaction.state(), "d1", mondayMidnight + 36000), 0,
                                    transaction.account()));
    EXPECT_EQ(transaction.issue(), ApplicationIssue::storage);
    // A failed save leaves both the revision and the state as they were, so the same revision can
    // be used again.
    EXPECT_EQ(transaction.revision(), 0u);
    EXPECT_TRUE(transaction.state().ledger.drinks().empty());

    persistFails = false;
    EXPECT_TRUE(transaction.commit(withGlass(transaction.state(), "d1", mondayMidnight + 36000), 0,
                                   transaction.account()));
    // A successful commit clears the earlier storage issue.
    EXPECT_FALSE(transaction.issue());
}

TEST_F(TransactionFixture, InvalidatedSnapshotsNoLongerCommit) {
    const auto revision = transaction.revision();
    // After invalidate, any revision taken before it no longer commits.
    transaction.invalidate();
    EXPECT_FALSE(transaction.commit(CommittedState::fresh(), revision, transaction.account()));
}

TEST_F(TransactionFixture, UndoWithoutAGroupIsNotAFailure) {
    transaction.setIssue(ApplicationIssue::storage);
    // Undo with nothing to undo returns false, but keeps the existing issue and the revision.
    EXPECT_FALSE(transaction.undoLatestGroup(day));
    EXPECT_EQ(transaction.issue(), ApplicationIssue::storage);
    EXPECT_EQ(transaction.revision(), 0u);

    ASSERT_TRUE(transaction.commit(withGlass(transaction.state(), "d1", mondayMidnight + 36000), 0,
                                   transaction.account()));
    // Undoing the only group removes its drink and persists the result.
    EXPECT_TRUE(transaction.undoLatestGroup(day));
    EXPECT_EQ(diskDrinks(), 0u);
}

TEST_F(TransactionFixture, MergeOfANewerGenerationStartsOver) {
    auto state = withGlass(transaction.state(), "d1", mondayMidnight + 36000);
    state.receipts = {ActionReceipt("r1")};
    state.receiptWorkdays = {{ActionReceipt("r1"), day}};
    state.welcomeCompleted = true;
    ASSERT_TRUE(transaction.commit(state, 0, transaction.account()));

    const HydrationLedger sameGeneration(initialGeneration());
    // Merging a ledger of the same generation keeps the receipts and the welcome flag.
    EXPECT_TRUE(transaction.merge(sameGeneration));
    EXPECT_TRUE(transaction.state().welcomeCompleted);
    EXPECT_EQ(transaction.state().receipts.size(), 1u);

    const HydrationLedger erased(ResetGeneration(1, Identity<WriterTag>("writer-b")));
    // A ledger of a later generation replaces the state: receipts, their workdays and the welcome
    // flag are cleared, and the result is persisted.
    EXPECT_TRUE(transaction.merge(erased));
    EXPECT_EQ(transaction.state().ledger, erased);
    EXPECT_TRUE(transaction.state().receipts.empty());
    EXPECT_TRUE(transaction.state().receiptWorkdays.empty());
    EXPECT_FALSE(transaction.state().welcomeCompleted);
    EXPECT_EQ(onDisk->ledger, erased);
}

// A commit over the real file system whose write the system refuses: one log line names what
// failed, the path and the system's reason, the transaction keeps the same cause, and the user
// sees only the storage problem.
struct SaveFailureCase {
    // Shown in the trace, so a failing case can be told apart from the others.
    const char* name;
    // Breaks the save into `folder` and answers the path and the system's reason the failure
    // must name; an empty path skips the case where the system cannot show it.
    std::function<std::pair<std::filesystem::path, std::string>(const std::filesystem::path&)>
        breakIt;
};

// The reason the system gives for creating a file in `folder`, or none when it can be created.
std::optional<std::string> refusal(const std::filesystem::path& folder) {
    // Creates a probe file with O_EXCL and removes it again, so the check leaves the folder as it
    // found it.
    const auto probe = folder / ".probe";
    const int fd = ::open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return std::nullopt;
}

// Lowers the largest file this process may write, as a full disk refuses the bytes, for as long
// as it lives.
struct FileSizeLimit {
    // The limit and signal handler in force before, put back by the destructor.
    rlimit before{};
    void (*handler)(int) = nullptr;
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &before);
        // Ignoring the signal makes an oversized write fail with EFBIG rather than end the
        // process.
        handler = std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
        rlimit limit = before;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, handler);
    }
    // Copying is deleted so the old limit and handler are put back only once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};

TEST(LedgerTransactionSaveFailure, IsLoggedOnceWithPathAndReason) {
    namespace fs = std::filesystem;
    // Lives outside the cases so the last case can raise the limit, and the loop can lower it
    // again once the commit has run.
    std::optional<FileSizeLimit> limit;
    const SaveFailureCase cases[] = {
        {"a folder in place of the file",
         [](const fs::path& folder) {
             // A folder at the data file's path makes opening that file fail with EISDIR.
             fs::create_directories(folder / "ACCOUNT.json");
             return std::pair(folder / "ACCOUNT.json", std::string(std::strerror(EISDIR)));
         }},
        {"a file in place of the folder",
         [](const fs::path& folder) {
             fs::create_directories(folder.parent_path());
             // Creating a plain file at the data folder's path makes creating the folder fail. The
             // expected reason comes from that same failed attempt.
             QFile(QString::fromStdString(folder.string())).open(QIODevice::WriteOnly);
             std::error_code error;
             fs::create_directories(folder, error);
             return std::pair(folder, error.message());
         }},
        {"a folder nobody may write",
         [](const fs::path& folder) -> std::pair<fs::path, std::string> {
             // The superuser passes every permission: a folder of the kernel's refuses it too.
             fs::path locked = folder;
             // For the superuser, /sys stands in, since ordinary permission bits do not stop that
             // user.
             if (::geteuid() == 0) {
                 locked = "/sys";
             } else {
                 fs::create_directories(folder);
                 // Read and execute only, so creating files in the folder is refused.
                 fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
             }
             // Checks that the system really refuses. When it does not, the case reports an empty
             // path.
             auto reason = refusal(locked);
             if (!reason)
                 return {};
             return {locked / "ACCOUNT.json", *reason};
         }},
        {"no room for the bytes",
         [&limit](const fs::path& folder) {
             fs::create_directories(folder);
             // Caps the process at 16 bytes, which the saved state is expected to exceed, so the
             // write fails with EFBIG.
             limit.emplace(16);
             return std::pair(folder / "ACCOUNT.json", std::string(std::strerror(EFBIG)));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temp;
        fs::path folder = fs::path(temp.path().toStdString()) / "data";
        const auto [path, reason] = c.breakIt(folder);
        if (path.empty()) {
            ADD_FAILURE() << "the system allowed a write it should refuse";
            continue;
        }
        // In the superuser case the file system must be rooted at /sys itself.
        if (path.parent_path() == "/sys")
            folder = "/sys";
        DewlightPlatform::FakeClock clock;
        DewlightPlatform::LinuxFileSystem files(folder, clock);
        AtomicFileStore store(files);
        LedgerTransaction transaction(
            CommittedState::fresh(), Account("ACCOUNT"),
            [&store](const CommittedState& state, const Account& account) {
                store.save(state, account.rawValue());
            },
            [](const Account&) { return true; });
        DewlightTest::WarningLog log;
        EXPECT_FALSE(transaction.commit(withGlass(transaction.state(), "d1", mondayMidnight + 1), 0,
                                        transaction.account()));
        // The limit is lifted at once, so checking the log and cleaning up are not capped.
        limit.reset();
        // The cause names the path and the system's reason, in the same form the log and the
        // failure use.
        const std::string cause = path.string() + ": " + reason;
        EXPECT_EQ(log.lines, std::vector<std::string>{
                                 "dewlight.system: Could not save the account's data: local "
                                 "storage: writeFailed (" +
                                 cause + ")"});
        EXPECT_EQ(transaction.issue(), ApplicationIssue::storage) << "shown as before";
        ASSERT_TRUE(transaction.failure());
        EXPECT_EQ(transaction.failure()->cause(), cause);
        EXPECT_TRUE(transaction.state().ledger.drinks().empty());
        std::error_code error;
        // Restores permissions so the temporary folder can be removed. The error is ignored, since
        // this can fail, as it does for /sys.
        fs::permissions(folder, fs::perms::owner_all, error);
    }
}

TEST(LedgerTransaction, ReceiptPredicates) {
    const std::pair<const ActionReceipt, WorkdayID> entry{ActionReceipt("r1"), day};
    // The receipt's workday is kept when it falls on or after the given day, and dropped when the
    // given day is later.
    EXPECT_TRUE(LedgerTransaction::keepsReceiptWorkday(entry, day));
    EXPECT_TRUE(LedgerTransaction::keepsReceiptWorkday(entry, WorkdayID(mondayMidnight - 86400)));
    EXPECT_FALSE(LedgerTransaction::keepsReceiptWorkday(entry, WorkdayID(mondayMidnight + 86400)));

    auto state = CommittedState::fresh();
    state.receiptWorkdays.insert(entry);
    // A receipt is kept only when its workday entry is in the state.
    EXPECT_TRUE(LedgerTransaction::keepsReceipt(ActionReceipt("r1"), state));
    EXPECT_FALSE(LedgerTransaction::keepsReceipt(ActionReceipt("r2"), state));
}

} // namespace
} // namespace DewlightStorage
