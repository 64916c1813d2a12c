#include "platform/storage/SyncFolderKeyValueStore.h"

#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Log.h"
#include "platform/storage/AtomicWrite.h"
#include "platform/storage/FileRead.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace DewlightPlatform {

namespace {

constexpr const char* suffix = ".kv";
constexpr std::size_t nameLimit = 240;
// Far above any value the application writes; a bigger file is not ours.
constexpr std::size_t fileLimit = std::size_t{4} * 1024 * 1024;
// Sync tools name conflict copies with it ("k.sync-conflict-…", "k_conflict-…", "k (conflicted
// copy …)"), in either case.
constexpr std::string_view conflictMarker = "conflict";

bool plain(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::vector<std::string> differingKeys(const std::map<std::string, QByteArray>& before,
                                       const std::map<std::string, QByteArray>& after) {
    std::set<std::string> keys;
    for (const auto& [key, value] : before) {
        auto other = after.find(key);
        if (other == after.end() || other->second != value)
            keys.insert(key);
    }
    for (const auto& [key, value] : after)
        if (!before.contains(key))
            keys.insert(key);
    return {keys.begin(), keys.end()};
}

std::size_t sizeOf(const std::string& key, const QByteArray& value) {
    return key.size() + static_cast<std::size_t>(value.size());
}

bool hasConflictMarker(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return lower.find(conflictMarker) != std::string::npos;
}

// A key file's bytes. A link is never followed (a synced link must not read a local file into
// the store), and a file of another kind or too big to be ours is not read.
std::optional<QByteArray> readKeyFile(const std::filesystem::path& path) {
    auto read = readRegularFile(path, fileLimit, FollowLinks::no);
    if (auto* bytes = std::get_if<QByteArray>(&read))
        return std::move(*bytes);
    return std::nullopt;
}

} // namespace

std::optional<std::string> SyncFolderKeyValueStore::fileName(const std::string& key) {
    static const char* digits = "0123456789ABCDEF";
    if (key.empty())
        return std::nullopt; // it would make the hidden name ".kv", which no store reads
    std::string name;
    for (std::size_t i = 0; i < key.size(); ++i) {
        auto c = key[i];
        // The 'o' of "onflict" is escaped, so no name made here carries the conflict marker in
        // any case (whatever comes before the 'o', the letters can no longer join up).
        const bool breaksMarker = c == 'o' && key.compare(i, 7, "onflict") == 0;
        if (plain(c) && !(c == '.' && i == 0) && !breaksMarker) {
            name += c;
        } else if (c >= 'A' && c <= 'Z') {
            name += '^';
            name += static_cast<char>(c - 'A' + 'a');
        } else {
            auto byte = static_cast<unsigned char>(c);
            name += '%';
            name += digits[byte >> 4];
            name += digits[byte & 0xF];
        }
    }
    name += suffix;
    if (name.size() > nameLimit)
        return std::nullopt;
    return name;
}

std::optional<std::string> SyncFolderKeyValueStore::keyOf(const std::string& name) {
    if (!name.ends_with(suffix) || name.size() <= std::string_view(suffix).size() ||
        hasConflictMarker(name))
        return std::nullopt;
    auto body = std::string_view(name).substr(0, name.size() - std::string_view(suffix).size());
    std::string key;
    for (std::size_t i = 0; i < body.size(); ++i) {
        auto c = body[i];
        if (c == '^' && i + 1 < body.size() && body[i + 1] >= 'a' && body[i + 1] <= 'z') {
            key += static_cast<char>(body[++i] - 'a' + 'A');
        } else if (c == '%' && i + 2 < body.size() && hexValue(body[i + 1]) >= 0 &&
                   hexValue(body[i + 2]) >= 0) {
            key += static_cast<char>(hexValue(body[i + 1]) * 16 + hexValue(body[i + 2]));
            i += 2;
        } else if (plain(c)) {
            key += c;
        } else {
            return std::nullopt;
        }
    }
    // Only the one spelling that fileName makes is ours; anything else (a conflict copy, a
    // name another tool changed) is ignored.
    if (fileName(key) != name)
        return std::nullopt;
    return key;
}

SyncFolderKeyValueStore::SyncFolderKeyValueStore(SyncFolder& folder, Quota quota, QObject* parent)
    : KeyValueStore(parent), folder_(folder), quota_(quota), reachable_(reachable()) {
    removeStaleTemporaries();
    if (auto contents = scan())
        cache_ = std::move(*contents);
    connect(&folder_, &SyncFolder::tokenChanged, this, &SyncFolderKeyValueStore::accountChanged);
    connect(&folder_, &SyncFolder::rescanned, this, &SyncFolderKeyValueStore::rescanned);
}

bool SyncFolderKeyValueStore::usable() const {
    return folder_.availability() == SyncFolder::Availability::online &&
           folder_.accountFolder().has_value();
}

std::optional<SyncFolderKeyValueStore::Contents> SyncFolderKeyValueStore::scan() const {
    Contents contents;
    if (!usable())
        return contents;
    auto folder = *folder_.accountFolder();
    std::error_code error;
    if (!std::filesystem::exists(folder, error))
        return error ? std::nullopt : std::optional(contents); // nothing written yet
    std::filesystem::directory_iterator entries(folder, error);
    if (error)
        return std::nullopt;
    for (const auto& entry : entries) {
        auto name = entry.path().filename().string();
        if (name.starts_with('.'))
            continue; // hidden: temporary files of ours and of sync tools
        auto key = keyOf(name);
        // A link is not a key, wherever it points.
        if (!key || !entry.is_regular_file(error) || entry.is_symlink(error))
            continue;
        auto bytes = readKeyFile(entry.path());
        if (!bytes) {
            // Keep what we knew rather than report the key as gone.
            if (auto known = cache_.find(*key); known != cache_.end())
                contents.insert(*known);
            continue;
        }
        contents[*key] = std::move(*bytes);
    }
    return contents;
}

std::vector<std::string> SyncFolderKeyValueStore::keys() const {
    std::vector<std::string> result;
    if (!usable())
        return result;
    for (const auto& [key, value] : cache_)
        result.push_back(key);
    return result;
}

std::optional<QByteArray> SyncFolderKeyValueStore::data(const std::string& key) const {
    if (!usable())
        return std::nullopt;
    auto found = cache_.find(key);
    if (found == cache_.end())
        return std::nullopt;
    return found->second;
}

void SyncFolderKeyValueStore::set(const std::string& key, const QByteArray& data) {
    if (!usable()) {
        dropped_ = true; // offline: written again when the folder is back
        return;
    }
    auto name = fileName(key);
    if (!name) {
        qCWarning(systemLog, "A key that is empty or too long for the sync folder was not stored");
        return;
    }
    // Skipped only when the file already holds these bytes: the copy may be stale, with another
    // computer's value on disk since the last look.
    if (readKeyFile(*folder_.accountFolder() / *name) == data) {
        cache_[key] = data;
        return;
    }
    std::size_t total = sizeOf(key, data);
    std::size_t count = 1;
    for (const auto& [k, v] : cache_)
        if (k != key) {
            total += sizeOf(k, v);
            ++count;
        }
    if (total > quota_.totalBytes || count > quota_.keyCount) {
        // One notice when the store becomes full, not one per refused write.
        if (!overQuota_) {
            overQuota_ = true;
            postLater(
                KeyValueStoreChange::make(KeyValueStoreChangeReason::quotaViolation, std::nullopt));
        }
        return;
    }
    if (writeFile(key, data))
        overQuota_ = false;
}

void SyncFolderKeyValueStore::remove(const std::string& key) {
    if (!usable()) {
        dropped_ = dropped_ || cache_.contains(key);
        return;
    }
    if (!cache_.contains(key))
        return;
    if (writeFile(key, std::nullopt))
        overQuota_ = false;
}

bool SyncFolderKeyValueStore::writeFile(const std::string& key,
                                        const std::optional<QByteArray>& value) {
    const auto folder = *folder_.accountFolder();
    const auto name = fileName(key);
    if (!name) { // never stored, so nothing to remove
        cache_.erase(key);
        return true;
    }
    const auto path = folder / *name;
    bool taken = false;
    if (value) {
        // Only the account's own sub-folder is ever made, never the sync folder itself.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            refused(*FileResult::systemError(folder, errno).failure(), key, value);
            return false;
        }
        if (const auto written = AtomicWrite::write(path, *value); !written) {
            refused(*written.failure(), key, value);
            return false;
        }
        taken = true;
        cache_[key] = *value;
    } else {
        std::error_code error;
        // A full disk still takes a removal: only a folder that refused one shows by taking
        // it that it takes changes again.
        taken = std::filesystem::remove(path, error) && refusal_ && !refusal_->value;
        if (error) {
            refused({path, error.message()}, key, value);
            return false;
        }
        cache_.erase(key);
    }
    if (taken)
        accepted();
    return true;
}

void SyncFolderKeyValueStore::refused(const FileFailure& failure, const std::string& key,
                                      const std::optional<QByteArray>& value) {
    // Whatever else was refused meanwhile is asked for again once a write is taken.
    dropped_ = true;
    const bool first = !refusal_;
    if (first) {
        refusal_.emplace();
        refusal_->pause = firstRetrySeconds;
    }
    if (failure.reason != refusal_->reason) {
        qCWarning(systemLog, "Could not write to the sync folder: %s", failure.text().c_str());
        refusal_->reason = failure.reason;
    }
    refusal_->key = key;
    refusal_->value = value;
    refusal_->before =
        fileName(key) ? readKeyFile(*folder_.accountFolder() / *fileName(key)) : std::nullopt;
    refusal_->folderMark = folderMark();
    if (!first)
        return;
    armRetry();
    emit refusesWritesChanged();
    // The folder may have gone (moved away, a share unmounted) without a watched file telling.
    folder_.scheduleRescan();
}

void SyncFolderKeyValueStore::accepted() {
    if (!refusal_)
        return;
    refusal_.reset();
    retry_.cancel();
    qCInfo(systemLog, "The sync folder takes writes again");
    emit refusesWritesChanged();
    // The next look asks every writer for what was refused meanwhile.
    folder_.scheduleRescan();
}

void SyncFolderKeyValueStore::dropRefusal() {
    if (!refusal_)
        return;
    refusal_.reset();
    retry_.cancel();
    emit refusesWritesChanged();
}

void SyncFolderKeyValueStore::armRetry() {
    retry_ = folder_.clock().after(refusal_->pause, [this] {
        retry();
        if (!refusal_)
            return;
        refusal_->pause = std::min(refusal_->pause * 2, lastRetrySeconds);
        armRetry();
    });
}

void SyncFolderKeyValueStore::retry() {
    if (!refusal_ || !usable())
        return;
    const auto name = fileName(refusal_->key);
    if (name && readKeyFile(*folder_.accountFolder() / *name) == refusal_->before) {
        // Taken, it ends the refusal.
        writeFile(refusal_->key, refusal_->value);
        return;
    }
    // Written by another computer since: the writers decide anew what to write.
    emit externalChange(
        KeyValueStoreChange::make(KeyValueStoreChangeReason::initialSync, std::nullopt));
}

std::string SyncFolderKeyValueStore::folderMark() const {
    std::string mark;
    for (const auto& path : {folder_.root(), folder_.accountFolder().value_or("")}) {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0)
            for (const auto value : {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino),
                                     std::uint64_t(info.st_mode), std::uint64_t(info.st_uid),
                                     std::uint64_t(info.st_gid)})
                mark.append(reinterpret_cast<const char*>(&value), sizeof value);
        mark += '|';
    }
    return mark;
}

void SyncFolderKeyValueStore::postLater(KeyValueStoreChange change) {
    // Queued with the store as context: Qt drops it if the store goes first.
    DewlightPlatform::postToNextTurn(
        this, [this, change = std::move(change)] { emit externalChange(change); });
}

bool SyncFolderKeyValueStore::noteReachable() {
    const bool now = reachable();
    if (now == reachable_)
        return false;
    reachable_ = now;
    emit reachableChanged();
    return now;
}

void SyncFolderKeyValueStore::accountChanged() {
    // Another account is announced as such, never as the folder coming back.
    noteReachable();
    dropped_ = false;
    dropRefusal(); // another account's folder: its writers write anew
    auto before = std::move(cache_);
    cache_.clear();
    if (auto contents = scan())
        cache_ = std::move(*contents);
    overQuota_ = false;
    emit externalChange(KeyValueStoreChange::make(KeyValueStoreChangeReason::accountChange,
                                                  differingKeys(before, cache_)));
}

void SyncFolderKeyValueStore::removeStaleTemporaries() {
    // The sync tool copies whatever an interrupted write left here to every computer.
    if (usable())
        AtomicWrite::removeStaleTemporaries(*folder_.accountFolder());
}

void SyncFolderKeyValueStore::rescanned() {
    const bool back = noteReachable();
    if (!usable()) {
        // Offline: what we knew stays until the folder is back, which is asked for then.
        dropRefusal();
        return;
    }
    removeStaleTemporaries();
    if (auto contents = scan())
        takeIn(std::move(*contents), back);
    // A folder given write permission, or replaced, may take what it refused: tried at once.
    if (refusal_) {
        auto mark = folderMark();
        if (mark != refusal_->folderMark) {
            refusal_->folderMark = std::move(mark);
            retry();
        }
    }
}

void SyncFolderKeyValueStore::takeIn(Contents contents, bool back) {
    auto changed = differingKeys(cache_, contents);
    // While writes are refused, what was dropped is asked for once one is taken.
    const bool dropped = !refusal_ && std::exchange(dropped_, false);
    if (back || dropped) {
        // What was counted meanwhile was dropped here: every writer writes again, and whatever
        // the other computers wrote meanwhile is read.
        cache_ = std::move(contents);
        emit externalChange(
            KeyValueStoreChange::make(KeyValueStoreChangeReason::initialSync, std::nullopt));
        return;
    }
    if (changed.empty())
        return;
    cache_ = std::move(contents);
    emit externalChange(
        KeyValueStoreChange::make(KeyValueStoreChangeReason::serverChange, changed));
}

} // namespace DewlightPlatform
