/*
 * Keeps an in-memory tree as a map of file contents and a set of folders, with the root always a
 * folder. Each call answers with the errno a real system would give, through
 * `FileResult::systemError`. Paths are normalized before lookup, so trailing separators do not
 * matter. Locks, the full flag and unreadable files script failures. Successful writes and created
 * folders are recorded in order. Watchers sit in a shared multimap keyed by path and are called at
 * once on each change.
 */
#include "platform/storage/LocalFileSystem.h"

#include <cerrno>
#include <string>

namespace DewlightPlatform {

namespace {

// The path without a trailing separator, so "/a/b/" and "/a/b" name the same folder.
FileSystem::Path normal(const FileSystem::Path& path) {
    // "/a/b/" stays "/a/b/" with an empty filename, so its parent "/a/b" is taken. The root "/"
    // has no filename either but is kept.
    auto result = path.lexically_normal();
    if (!result.has_filename() && result.has_parent_path() && result != result.root_path())
        result = result.parent_path();
    return result;
}

} // namespace

bool LocalFileSystem::isLocked(const Path& path) const {
    // Walks up to the root, so a lock on a folder covers everything below it. The root is its own
    // parent, which ends the loop.
    for (auto p = path;; p = p.parent_path()) {
        if (locked_.contains(p))
            return true;
        if (p == p.parent_path())
            return false;
    }
}

bool LocalFileSystem::isFolder(const Path& path) const {
    return path == path.root_path() || folders_.contains(path);
}

FileResult LocalFileSystem::createFolders(const Path& folder) {
    auto target = normal(folder);
    if (!target.is_absolute())
        return FileResult::systemError(folder, ENOENT);
    std::vector<Path> missing;
    // Climbs to the nearest existing folder, collecting the missing ones. A file in the way gives
    // EEXIST and a locked path gives EACCES, and on either failure nothing has been created.
    for (auto p = target; !isFolder(p); p = p.parent_path()) {
        if (files_.contains(p))
            return FileResult::systemError(p, EEXIST);
        if (isLocked(p))
            return FileResult::systemError(p, EACCES);
        missing.push_back(p);
    }
    // Created from the top down, so for a missing /a/b, `writes` lists /a before /a/b.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        folders_.insert(*it);
        writes_.push_back(*it);
    }
    return {};
}

bool LocalFileSystem::exists(const Path& path) const {
    auto p = normal(path);
    return files_.contains(p) || isFolder(p);
}

std::variant<QByteArray, FileFailure> LocalFileSystem::readAtMost(const Path& file,
                                                                  std::size_t limit) const {
    auto p = normal(file);
    auto found = files_.find(p);
    if (found == files_.end())
        return *FileResult::systemError(file, isFolder(p) ? EISDIR : ENOENT).failure();
    if (unreadable_.contains(p))
        return *FileResult::systemError(file, EACCES).failure();
    if (static_cast<std::size_t>(found->second.size()) > limit)
        return FileFailure{file, "larger than " + std::to_string(limit) + " bytes"};
    return found->second;
}

FileResult LocalFileSystem::writeAtomically(const Path& file, QByteArrayView bytes) {
    auto p = normal(file);
    // The parent folder must already exist; unlike `createFolders`, this makes no folders.
    if (!p.is_absolute() || !p.has_filename() || !isFolder(p.parent_path()))
        return FileResult::systemError(file, ENOENT);
    if (isFolder(p))
        return FileResult::systemError(file, EISDIR);
    if (isLocked(p))
        return FileResult::systemError(file, EACCES);
    // The lock is checked before the full flag, so a locked path reports EACCES even on a full
    // disk.
    if (full_)
        return FileResult::systemError(file, ENOSPC);
    files_[p] = bytes.toByteArray();
    writes_.push_back(p);
    changed(p);
    return {};
}

void LocalFileSystem::put(const Path& file, const QByteArray& bytes) {
    auto p = normal(file);
    // Missing folders are added without being recorded in `writes_`.
    for (auto folder = p.parent_path(); !isFolder(folder); folder = folder.parent_path())
        folders_.insert(folder);
    files_[p] = bytes;
    changed(p);
}

void LocalFileSystem::makeReadable(const Path& file) {
    // Normalized the way `makeUnreadable` stores it, so the same path argument undoes it.
    unreadable_.erase(file.lexically_normal());
    changed(normal(file));
}

void LocalFileSystem::changed(const Path& path) const {
    // A copy: a handler may add or end watches.
    std::vector<std::function<void()>> handlers;
    const auto [first, last] = watchers_->equal_range(path);
    for (auto it = first; it != last; ++it)
        handlers.push_back(it->second);
    for (const auto& handler : handlers)
        handler();
}

namespace {

class LocalWatch final : public FileSystem::Watch {
public:
    using Watchers = std::multimap<FileSystem::Path, std::function<void()>>;
    LocalWatch(std::weak_ptr<Watchers> watchers, Watchers::iterator entry)
        : watchers_(std::move(watchers)), entry_(entry) {}
    ~LocalWatch() override {
        // An empty weak pointer means the file system is gone, and there is nothing to erase.
        if (const auto watchers = watchers_.lock())
            watchers->erase(entry_);
    }
    LocalWatch(const LocalWatch&) = delete;
    LocalWatch& operator=(const LocalWatch&) = delete;

private:
    std::weak_ptr<Watchers> watchers_;
    Watchers::iterator entry_;
};

} // namespace

std::unique_ptr<FileSystem::Watch> LocalFileSystem::watch(const Path& file,
                                                          std::function<void()> changed) {
    // Several watches on one path each get their own entry. Multimap iterators stay valid until
    // their own entry is erased.
    const auto entry = watchers_->emplace(normal(file), std::move(changed));
    return std::make_unique<LocalWatch>(watchers_, entry);
}

} // namespace DewlightPlatform
