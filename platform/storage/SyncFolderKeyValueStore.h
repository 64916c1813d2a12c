#pragma once

#include "platform/storage/FileResult.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/SyncFolder.h"

#include <cstddef>
#include <map>

namespace DewlightPlatform {

// Writes refused by the sync folder, as its store keeps them.
struct SyncFolderRefusal {
    std::string reason; // the system's words, logged once
    // The last write refused, tried again as it is while its file stays as it was then.
    std::string key;
    std::optional<QByteArray> value; // none: a removal
    std::optional<QByteArray> before;
    std::string folderMark;
    double pause = 0; // until the next try
};

// The shared key-value store kept in the sync folder: one file per key in the current account's
// sub-folder, read through an in-memory copy. Changes that the sync tool brings in are found by
// the folder's looks and reported once, with the keys whose bytes really differ; this process's
// own writes are already in the copy and so never come back as a notice. While the folder is away
// (a dangling link, an unmounted share) writes are dropped; when it can be written again, one
// initial-sync notice asks every writer to write again.
//
// A folder that is there but refuses a write (read-only, immutable, a full disk) refuses writes
// until one is taken: that is logged once for each cause, and once when it ends. Meanwhile the
// last refused write is tried again, at once when the folder's permissions or identity change,
// and otherwise after a pause that doubles from `firstRetrySeconds` to `lastRetrySeconds`; once
// a write is taken, the initial-sync notice asks for the rest. Temporary files that interrupted
// writes left in the account's folder are removed when the store opens it and after each look.
class SyncFolderKeyValueStore final : public KeyValueStore {
    Q_OBJECT
public:
    struct Quota {
        std::size_t totalBytes = std::size_t{1024} * 1024; // keys and values together
        std::size_t keyCount = 1024;
    };

    SyncFolderKeyValueStore(SyncFolder& folder, Quota quota, QObject* parent = nullptr);
    explicit SyncFolderKeyValueStore(SyncFolder& folder)
        : SyncFolderKeyValueStore(folder, Quota{}) {}

    std::vector<std::string> keys() const override;
    std::optional<QByteArray> data(const std::string& key) const override;
    void set(const std::string& key, const QByteArray& data) override;
    void remove(const std::string& key) override;
    void synchronize() override { folder_.scheduleRescan(); }
    bool reachable() const override {
        return folder_.availability() != SyncFolder::Availability::offline;
    }
    bool refusesWrites() const override { return refusal_.has_value(); }

    static constexpr double firstRetrySeconds = 2;
    static constexpr double lastRetrySeconds = 300;

    void setQuota(Quota quota) { quota_ = quota; }
    bool overQuota() const { return overQuota_; }

    // File names keep letters of both cases apart on file systems that fold case, and never
    // look like hidden, temporary or conflict files. None for an empty key or one too long for
    // a name.
    static std::optional<std::string> fileName(const std::string& key);
    // The key of a file name that `fileName` made; none for any other file, and none for any
    // name with a conflict marker in it, whatever its case.
    static std::optional<std::string> keyOf(const std::string& fileName);

private:
    using Contents = std::map<std::string, QByteArray>;

    bool usable() const;
    void removeStaleTemporaries();
    std::optional<Contents> scan() const;
    void accountChanged();
    void rescanned();
    // Takes a look's contents into the copy, with the notice they call for.
    void takeIn(Contents contents, bool back);
    void postLater(KeyValueStoreChange change);
    // Notes whether the folder can be reached now; true when it just came back.
    bool noteReachable();
    // Writes the key's file, or removes it for no value; false when the folder refused.
    bool writeFile(const std::string& key, const std::optional<QByteArray>& value);
    void refused(const FileFailure& failure, const std::string& key,
                 const std::optional<QByteArray>& value);
    void accepted();
    // Forgets a refusal without a word: the folder went away, or the account changed.
    void dropRefusal();
    void armRetry();
    void retry();
    // What of the folders a write goes to tells whether it may be taken now: their identity,
    // permissions and owner.
    std::string folderMark() const;

    SyncFolder& folder_;
    Quota quota_;
    Contents cache_;
    bool overQuota_ = false;
    bool reachable_ = true;
    // A write was dropped since the last look that could write: the next one that can asks
    // every writer to write again.
    bool dropped_ = false;

    std::optional<SyncFolderRefusal> refusal_;
    Timer retry_; // armed while writes are refused
};

} // namespace DewlightPlatform
