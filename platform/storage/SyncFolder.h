#pragma once

#include "platform/runtime/Clock.h"
#include "platform/runtime/FileWatch.h"

#include <QObject>
#include <filesystem>
#include <optional>
#include <string>

namespace DewlightPlatform {

// The folder that a file-sync tool (Syncthing, Nextcloud, ...) replicates between the user's
// computers, usually $XDG_DATA_HOME/Dewlight/Sync or a link into the tool's folder. The text of
// its file "account" is the sync account's token. This process never creates the folder or the
// token; it only watches them.
//
// A folder that is present but cannot be read (a dangling link, an unmounted share, or an empty
// folder where a token was just seen) is offline: the last token stays, nothing is read or written.
// Only a token file missing from a readable, non-empty folder is a sign-out, or one whose text
// names no account: empty, over 4 KiB or not UTF-8.
//
// Changes are seen through inotify, so at rest nothing wakes: the nearest existing folder above
// the path (and above a dangling link's target) for their appearance, the folder, its token and
// the account's folder for changes, every folder above the folder's real path for its own move,
// and the mount table while offline. Only on a network or FUSE
// mount, where other machines' writes reach no inotify, is the folder looked at again on a slow
// period.
class SyncFolder : public QObject {
    Q_OBJECT
public:
    enum class Availability { notConfigured, offline, online };

    struct Options {
        // Only on a network or FUSE mount.
        int rescanIntervalMs = 120'000;
        int debounceMs = 250;
        // The token the folder named when it was last seen, in an earlier run: a folder that is
        // away at the start keeps it, as one that goes away while running does.
        std::optional<std::string> lastToken = std::nullopt;
        // The calls that make its file watches: a test's fail.
        FileWatch::Kernel watches = {};
    };

    // The delay before a look and the slow period count on `clock`, which outlives the folder.
    SyncFolder(std::filesystem::path root, Clock& clock, Options options,
               QObject* parent = nullptr);
    SyncFolder(std::filesystem::path root, Clock& clock)
        : SyncFolder(std::move(root), clock, Options{}) {}

    const std::filesystem::path& root() const { return root_; }
    // The clock its looks count on; what works over the folder counts on it too.
    Clock& clock() const { return clock_; }
    Availability availability() const { return availability_; }
    const std::optional<std::string>& token() const { return token_; }
    // The folder that holds the current account's keys (it may not exist yet); none without
    // a token.
    std::optional<std::filesystem::path> accountFolder() const;

    // Looks again after a short delay; several requests in that delay make one look.
    void scheduleRescan();
    // Looks now.
    void rescan();

signals:
    // The token changed (signed in, out, or another account).
    void tokenChanged();
    // A look finished; the account's folder may hold other files now.
    void rescanned();

private:
    void watch();
    void watchMounts(bool wanted);
    void armPeriodic();

    std::filesystem::path root_;
    Availability availability_ = Availability::notConfigured;
    std::optional<std::string> token_;
    FileWatch files_;
    OwnedDescriptor mounts_;
    Clock& clock_;
    Options options_;
    Timer debounce_; // armed while a look is asked for
    Timer periodic_; // armed only on a network or FUSE mount
};

} // namespace DewlightPlatform
