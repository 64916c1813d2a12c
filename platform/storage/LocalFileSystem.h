#pragma once

#include "platform/storage/FileSystem.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace DewlightPlatform {

// An in-memory file tree for tests, with scripted failures that answer with the system's reasons.
// Paths are absolute.
class LocalFileSystem final : public FileSystem {
public:
    explicit LocalFileSystem(std::optional<Path> dataFolder = Path("/home/user/data/Dewlight"))
        : dataFolder_(std::move(dataFolder)) {}

    std::optional<Path> dataFolder() const override { return dataFolder_; }
    FileResult createFolders(const Path& folder) override;
    bool exists(const Path& path) const override;
    std::variant<QByteArray, FileFailure> readAtMost(const Path& file,
                                                     std::size_t limit) const override;
    FileResult writeAtomically(const Path& file, QByteArrayView bytes) override;
    // Called at once, by the change itself: a write, `put` or `makeReadable`.
    std::unique_ptr<Watch> watch(const Path& file, std::function<void()> changed) override;

    // Test set-up: places a file (and its folders) without counting it as a write.
    void put(const Path& file, const QByteArray& bytes);
    // Nothing can be created or written at or below `path`.
    void lock(const Path& path) { locked_.insert(path.lexically_normal()); }
    // No write finds room, as on a full disk; folders can still be made.
    void setFull(bool full) { full_ = full; }
    // The file cannot be read.
    void makeUnreadable(const Path& file) { unreadable_.insert(file.lexically_normal()); }
    // The file can be read again, as after a person mended its permissions.
    void makeReadable(const Path& file);

    // Every successful write and folder creation, in order.
    const std::vector<Path>& writes() const { return writes_; }

private:
    bool isLocked(const Path& path) const;
    bool isFolder(const Path& path) const;
    void changed(const Path& path) const;

    using Watchers = std::multimap<Path, std::function<void()>>;

    std::optional<Path> dataFolder_;
    std::map<Path, QByteArray> files_;
    std::set<Path> folders_;
    std::set<Path> locked_;
    std::set<Path> unreadable_;
    std::vector<Path> writes_;
    bool full_ = false;
    // Shared with the watches, which may outlive the file system.
    std::shared_ptr<Watchers> watchers_ = std::make_shared<Watchers>();
};

} // namespace DewlightPlatform
