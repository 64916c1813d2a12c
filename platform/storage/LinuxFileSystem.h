#pragma once

#include "platform/runtime/Clock.h"
#include "platform/storage/AtomicWrite.h"
#include "platform/storage/FileSystem.h"

namespace DewlightPlatform {

// The real file system, with the application's data folder (usually $XDG_DATA_HOME/Dewlight).
// Temporary files that an interrupted write left in a folder are removed when it is first used,
// and again on a later use once they have become stale (`AtomicWrite::TemporarySweeper`).
class LinuxFileSystem final : public FileSystem {
public:
    // `clock` times the looks at a watched file that the system gives no watch for; it
    // outlives the file system. `now` is the file clock's time, for a test to move; none: the
    // system's.
    LinuxFileSystem(std::optional<Path> dataFolder, Clock& clock, AtomicWrite::FileClock now = {})
        : dataFolder_(std::move(dataFolder)), clock_(clock), sweeper_(std::move(now)) {}

    std::optional<Path> dataFolder() const override { return dataFolder_; }
    FileResult createFolders(const Path& folder) override;
    bool exists(const Path& path) const override;
    std::variant<QByteArray, FileFailure> readAtMost(const Path& file,
                                                     std::size_t limit) const override;
    FileResult writeAtomically(const Path& file, QByteArrayView bytes) override;
    // Through inotify, on the event loop: the nearest existing folder on the way to the file,
    // and to a link's target.
    std::unique_ptr<Watch> watch(const Path& file, std::function<void()> changed) override;

private:
    void sweep(const Path& folder) const;

    std::optional<Path> dataFolder_;
    Clock& clock_;
    mutable AtomicWrite::TemporarySweeper sweeper_;
};

} // namespace DewlightPlatform
