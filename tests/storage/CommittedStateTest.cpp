/*
 * Tests the JSON form of CommittedState and AtomicFileStore, which saves and loads one state per
 * marker as MARKER.json in a folder of a fake LocalFileSystem. The JSON form has four required
 * keys in a fixed order, with receiptWorkdays written as a flat array that alternates receipts and
 * days. Loading a missing file returns nothing and creates nothing. A damaged, oversized, too-deep
 * or unreadable file fails as corrupted and stays untouched. Saving fails with writeFailed when
 * the folder is locked and with unavailable when there is no folder. The last test checks that a
 * failure inside a spawned Job is logged along with its kind.
 */
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Job.h"
#include "platform/storage/LocalFileSystem.h"
#include "storage/AtomicFileStore.h"
#include "tests/storage/StorageFailure.h"
#include "tests/support/NestedJson.h"
#include "tests/support/WarningLog.h"
#include "tests/support/Week.h"

#include <gtest/gtest.h>

namespace DewlightStorage {
namespace {

using namespace DewlightCore;

using DewlightTesting::mondayMidnight;
using DewlightTesting::nestedJson;

// Every key gets non-default content: one drink, one receipt mapped to its workday, and welcome
// completed. A missing or misread key therefore shows up in the comparisons.
CommittedState sampleState() {
    const WorkdayID day(mondayMidnight);
    const Identity<WriterTag> writer("writer-a");
    const DrinkRecord glass(Identity<DrinkTag>("d1"), Identity<ClickGroupTag>("g1"), writer, day,
                            DrinkKind::cup, mondayMidnight + 36000, 1);
    CommittedState state = CommittedState::fresh();
    state.ledger = HydrationLedger(initialGeneration(), {glass});
    state.receipts = {ActionReceipt("roziv.1.2")};
    state.receiptWorkdays = {{ActionReceipt("roziv.1.2"), day}};
    state.welcomeCompleted = true;
    return state;
}

JsonValue encoded(const CommittedState& state) {
    return Json::encode(state);
}

TEST(CommittedState, WritesItsFourKeysInOrderAndReadsThemBack) {
    const auto json = encoded(sampleState());
    std::vector<std::string> keys;
    for (const auto& item : json.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"ledger", "receipts", "receiptWorkdays",
                                              "welcomeCompleted"}));
    // Receipt-to-workday pairs are written as one flat array that alternates the receipt and the
    // workday as a number, not as nested pairs.
    EXPECT_EQ(json["receiptWorkdays"], JsonValue::parse(R"(["roziv.1.2", 789264000.0])"));
    // Decoding and encoding again must give back the same JSON. A fresh state writes an empty
    // array.
    EXPECT_EQ(encoded(Json::decode<CommittedState>(json)), json);
    EXPECT_EQ(encoded(CommittedState::fresh())["receiptWorkdays"], JsonValue::array());
}

TEST(CommittedState, EveryKeyIsRequired) {
    for (const char* key : {"ledger", "receipts", "receiptWorkdays", "welcomeCompleted"}) {
        auto json = encoded(sampleState());
        // Erasing any single one of the four keys makes decoding throw.
        json.erase(key);
        EXPECT_THROW(Json::decode<CommittedState>(json), DecodingError) << key;
    }
}

TEST(CommittedState, ReceiptWorkdaysArePairs) {
    auto json = encoded(sampleState());
    // An array of odd length cannot be split into pairs, so decoding throws.
    json["receiptWorkdays"] = JsonValue::parse(R"(["roziv.1.2", 789264000, "roziv.3.4"])");
    EXPECT_THROW(Json::decode<CommittedState>(json), DecodingError);

    // The same receipt appears twice. The later pair overwrites the earlier one, leaving one entry
    // with the second day.
    json["receiptWorkdays"] =
        JsonValue::parse(R"(["roziv.1.2", 789264000, "roziv.1.2", 789350400])");
    const auto state = Json::decode<CommittedState>(json);
    ASSERT_EQ(state.receiptWorkdays.size(), 1u);
    EXPECT_EQ(state.receiptWorkdays.begin()->second, WorkdayID(789350400)) << "the last pair wins";

    // Keeping receipts and their days in step is the job of the operations that change them.
    json["receiptWorkdays"] = JsonValue::parse(R"(["other", 789264000])");
    EXPECT_NO_THROW(Json::decode<CommittedState>(json));
}

struct FileStoreFixture : ::testing::Test {
    DewlightPlatform::LocalFileSystem files;
    AtomicFileStore store{files};
    const std::filesystem::path folder = "/home/user/data/Dewlight";
    const std::filesystem::path file = folder / "MARKER.json";
};

std::optional<LocalStorageFailure> failureOf(const std::function<void()>& operation) {
    return storageFailureOf<LocalStorageFailure>(operation);
}

// A missing file loads as an empty optional, creates no folder and writes nothing.
TEST_F(FileStoreFixture, NoFileLoadsNothingAndCreatesNothing) {
    EXPECT_FALSE(store.load("MARKER"));
    EXPECT_FALSE(files.exists(folder));
    EXPECT_TRUE(files.writes().empty());
}

TEST_F(FileStoreFixture, SaveCreatesTheFolderAndLoadsBackTheSameState) {
    store.save(sampleState(), "MARKER");
    const auto loaded = store.load("MARKER");
    ASSERT_TRUE(loaded);
    // The states are compared through their encodings. Saving a fresh state afterwards replaces
    // the sample.
    EXPECT_EQ(encoded(loaded->value()), encoded(sampleState()));

    store.save(CommittedState::fresh(), "MARKER");
    EXPECT_EQ(encoded(store.load("MARKER")->value()), encoded(CommittedState::fresh()));
}

TEST_F(FileStoreFixture, DamagedFilesAreCorruptedAndLeftInPlace) {
    // Four damaged files: an unclosed brace, an unknown version, a ledger with missing fields, and
    // a valid document whose only change is a space in the writer identity, which the decoder
    // rejects.
    const QByteArray damaged[] = {
        "{", R"({"version":2,"value":{}})", R"({"version":1,"value":{"ledger":{}}})",
        QByteArray::fromStdString(
            Json::serialize(JsonValue{{"version", 1}, {"value", encoded(sampleState())}}))
            .replace("writer-a", "writer a")};
    for (const auto& bytes : damaged) {
        files.put(file, bytes);
        EXPECT_EQ(failureOf([&] { store.load("MARKER"); }), LocalStorageFailure::corrupted)
            << bytes.data();
        // Each damaged file reads back byte for byte, so loading never rewrites or removes it.
        EXPECT_EQ(files.read(file), bytes);
    }
    files.makeUnreadable(file);
    EXPECT_EQ(failureOf([&] { store.load("MARKER"); }), LocalStorageFailure::corrupted);
}

TEST_F(FileStoreFixture, AFileTooLargeToBeValidIsCorruptedUnreadAndLeftInPlace) {
    // Padding after the document: only its size makes it wrong.
    const QByteArray valid = QByteArray::fromStdString(
        Json::serialize(JsonValue{{"version", 1}, {"value", encoded(sampleState())}}));
    const std::size_t limit = AtomicFileStore::maximumFileBytes;
    // Spaces pad a valid document to exactly maximumFileBytes, which still loads. One byte more
    // fails as corrupted, with a cause naming the path and the limit.
    files.put(file, valid + QByteArray(qsizetype(limit) - valid.size(), ' '));
    EXPECT_TRUE(store.load("MARKER")) << "the largest size allowed is read";

    const QByteArray huge = valid + QByteArray(qsizetype(limit) - valid.size() + 1, ' ');
    files.put(file, huge);
    try {
        store.load("MARKER");
        ADD_FAILURE() << "a file above the limit was loaded";
    } catch (const StorageError& error) {
        EXPECT_EQ(error.as<LocalStorageFailure>(), LocalStorageFailure::corrupted);
        EXPECT_EQ(error.cause(),
                  file.string() + ": larger than " + std::to_string(limit) + " bytes");
    }
    EXPECT_EQ(files.read(file), huge);
}

TEST_F(FileStoreFixture, AFileNestedDeeperThanTheReaderGoesIsCorruptedAndLeftInPlace) {
    const std::size_t limit = Json::maximumDepth;
    std::string plain =
        Json::serialize(JsonValue{{"version", 1}, {"value", encoded(sampleState())}});
    // Dropping the closing brace lets an extra key be appended to the outer object. The outer
    // level plus nestedJson(depth - 1) gives a document that is depth levels deep.
    plain.pop_back();
    struct Case {
        std::size_t depth;
        bool loads;
    };
    // Depths limit - 1 and limit load the sample unchanged. Depth limit + 1 and a depth of 100000
    // both fail as corrupted and leave the file in place.
    const Case cases[] = {{limit - 1, true}, {limit, true}, {limit + 1, false}, {100'000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        // A key no reader knows makes the document `depth` levels deep.
        const auto bytes =
            QByteArray::fromStdString(plain + ",\"extra\":" + nestedJson(c.depth - 1) + "}");
        files.put(file, bytes);
        if (c.loads) {
            const auto loaded = store.load("MARKER");
            ASSERT_TRUE(loaded);
            EXPECT_EQ(encoded(loaded->value()), encoded(sampleState()));
        } else {
            EXPECT_EQ(failureOf([&] { store.load("MARKER"); }), LocalStorageFailure::corrupted);
            EXPECT_EQ(files.read(file), bytes);
        }
    }
}

TEST_F(FileStoreFixture, OtherAccountsFilesAreNeverTouched) {
    const auto other = folder / "OTHER.json";
    files.put(other, "anything");
    store.save(sampleState(), "MARKER");
    EXPECT_EQ(files.read(other), QByteArray("anything"));
    // No recorded write targets the other account's file, so saving one marker touches no other.
    for (const auto& written : files.writes())
        EXPECT_NE(written, other);
}

TEST_F(FileStoreFixture, WriteFailuresAndMissingFolder) {
    // A locked folder makes save fail as writeFailed.
    files.lock(folder);
    EXPECT_EQ(failureOf([&] { store.save(sampleState(), "MARKER"); }),
              LocalStorageFailure::writeFailed);

    // A file system with no data folder makes both load and save fail as unavailable.
    DewlightPlatform::LocalFileSystem noFolder(std::nullopt);
    AtomicFileStore homeless(noFolder);
    EXPECT_EQ(failureOf([&] { homeless.load("MARKER"); }), LocalStorageFailure::unavailable);
    EXPECT_EQ(failureOf([&] { homeless.save(sampleState(), "MARKER"); }),
              LocalStorageFailure::unavailable);
}

// Nobody awaits a spawned job, so its log line is all that is left of the failure: it must say
// which failure it was.
TEST_F(FileStoreFixture, FailureInASpawnedJobIsLoggedWithItsKind) {
    files.lock(folder);
    DewlightTest::WarningLog log;
    // The job captures the fixture, and nothing awaits it. After the loop runs, the job reports
    // failure, and the only log line carries the failure's kind, writeFailed.
    const auto job = DewlightPlatform::Job::spawn([this]() -> QCoro::Task<void> {
        store.save(sampleState(), "MARKER");
        co_return;
    });
    DewlightPlatform::runUntilIdle();
    EXPECT_TRUE(job.hasFailed());
    EXPECT_EQ(log.lines,
              std::vector<std::string>{"dewlight.system: job failed: local storage: writeFailed"});
}

} // namespace
} // namespace DewlightStorage
