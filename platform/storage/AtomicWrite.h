#pragma once

// Writing a file atomically: a temporary beside it, synced, then renamed over it.

#include "platform/storage/FileResult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

namespace DewlightPlatform::AtomicWrite {

// Points inside a write, named so that a test can stop the process at each of them and see that
// the target holds the old or the new bytes.
enum class Stage { halfWritten, tempSynced, previousKept, renamed };
using StageHook = std::function<void(Stage)>;

// Who may read and write the file a write leaves.
enum class Permissions {
    owner, // its owner alone: the application's own data
    usual, // those of the file it replaces, else those a new file gets under the umask, as a
           // shell's redirection leaves them: a file a person asked for
};

// Writes into a hidden temporary file in the target's folder, flushes it to disk, renames it over
// the target and flushes the folder, so a crash leaves the old file or the new one. With
// `previous`, the replaced file is kept under that name first. The folder must exist. Only a
// regular file (or a link) in the target's place is replaced: a folder, a device, a pipe or a
// socket is refused before anything is written. A failure names the target and the system's
// reason; the caller logs it.
FileResult write(const std::filesystem::path& target, QByteArrayView bytes,
                 const std::optional<std::filesystem::path>& previous = std::nullopt,
                 const StageHook& hook = {}, Permissions permissions = Permissions::owner);

// The file a write to `target` replaces: `target` itself, or for a symbolic link the file the
// link finally names, so that the link stays and its target is what changes. None for a link that
// cannot be followed (dangling, a loop): there is nothing to replace, and the link is the user's.
std::optional<std::filesystem::path> linkTarget(const std::filesystem::path& target);

// True when `name` is one of the temporary names that `write` uses: ".<target>.tmp-XXXXXX".
bool isTemporaryName(const std::string& name);

// A temporary younger than this may belong to a write still going on: a write takes well under a
// second, and a writer that is alive keeps touching its file.
inline constexpr std::chrono::seconds staleAge = std::chrono::minutes(1);

using FileTime = std::filesystem::file_time_type;
using FileClock = std::function<FileTime()>;

// Removes from `folder` the temporary files that a write killed before its rename left behind,
// once they were last written more than `age` before `now` (default: the file clock's now). Only
// regular files named by `write` are touched; a folder that cannot be read is left as it is.
void removeStaleTemporaries(const std::filesystem::path& folder,
                            std::chrono::seconds age = staleAge, const FileClock& now = {});

// Sweeps the folders a long-running writer uses: the first use of a folder sweeps it, and so does
// every later use once `age` has passed since its last sweep, so a temporary left by a crash just
// before this start goes during the session, not at some later start.
class TemporarySweeper {
public:
    explicit TemporarySweeper(FileClock now = {}, std::chrono::seconds age = staleAge)
        : now_(std::move(now)), age_(age) {}

    void use(const std::filesystem::path& folder);

private:
    FileTime now() const;

    FileClock now_;
    std::chrono::seconds age_;
    std::map<std::filesystem::path, FileTime> swept_;
};

} // namespace DewlightPlatform::AtomicWrite
