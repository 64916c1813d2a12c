#pragma once

#include "platform/storage/FileResult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <variant>

namespace DewlightPlatform {

// The few file operations the application's own data needs. A failed change answers with the path
// and the system's reason, which callers carry in their own typed errors and log.
class FileSystem {
public:
    using Path = std::filesystem::path;
    // Watching stops when it goes.
    class Watch {
    public:
        virtual ~Watch() = default;
    };
    virtual ~FileSystem() = default;

    // The application's data folder, or none when it cannot be determined.
    virtual std::optional<Path> dataFolder() const = 0;
    // Creates the folder and its parents; an existing folder is fine.
    virtual FileResult createFolders(const Path& folder) = 0;
    // False only when there is no entry of that name: true for a symbolic link that cannot be
    // followed, and whenever the system cannot tell.
    virtual bool exists(const Path& path) const = 0;
    // The whole file when it holds at most `limit` bytes, else why not: a larger file is refused
    // before it is read, so a huge one costs no memory.
    virtual std::variant<QByteArray, FileFailure> readAtMost(const Path& file,
                                                             std::size_t limit) const = 0;
    // The whole file, or none when it cannot be read.
    std::optional<QByteArray> read(const Path& file) const {
        auto result = readAtMost(file, std::numeric_limits<std::size_t>::max());
        if (auto* bytes = std::get_if<QByteArray>(&result))
            return std::move(*bytes);
        return std::nullopt;
    }
    // Replaces the file whole: afterwards it holds the old bytes or the new ones, never a mix,
    // even after a crash. The folder must exist. A symbolic link is written through to its
    // target and stays; one that cannot be followed is not replaced (false).
    virtual FileResult writeAtomically(const Path& file, QByteArrayView bytes) = 0;
    // Calls `changed` whenever the file may have become another: written, replaced, removed, its
    // or its folder's permissions changed, the target of a link in its place appearing. One change
    // may bring several calls. `changed` must not end the watch itself; it may post that on.
    virtual std::unique_ptr<Watch> watch(const Path& file, std::function<void()> changed) = 0;
};

} // namespace DewlightPlatform
