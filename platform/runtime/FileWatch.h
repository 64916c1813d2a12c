#pragma once

#include "platform/runtime/OwnedDescriptor.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/inotify.h>
#include <unordered_map>
#include <vector>

namespace DewlightPlatform {

// Paths watched through one inotify instance, read on the event loop. Each path may name one
// entry of interest: events about other entries of that folder are dropped here (the kernel
// cannot filter by name). Nothing is polled, so a quiet path costs no wake-up.
class FileWatch {
public:
    // What changes a folder's entries: one coming, going, written or changing permissions.
    static constexpr std::uint32_t entryEvents =
        IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_CLOSE_WRITE | IN_ATTRIB;
    // The watched path itself going away.
    static constexpr std::uint32_t selfEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;
    static constexpr std::uint32_t changeEvents = entryEvents | selfEvents;

    // Called once per kernel event that passes the path's filter.
    using Handler = std::function<void(std::uint32_t mask)>;

    explicit FileWatch(Handler handler);

    // Watches `path` (links are followed unless `mask` holds IN_DONT_FOLLOW) for the events in
    // `mask`; with `onlyEntry`, only events naming that entry of the folder pass, together with
    // the folder's own removal or unmounting. False when the path cannot be watched.
    bool add(const std::filesystem::path& path, std::uint32_t mask,
             const std::string& onlyEntry = {});
    // Watches for `path` to appear or change, whatever of it exists yet: the nearest existing
    // folder on the way to it, for the entry in it on that way, with changeEvents.
    bool addToward(const std::filesystem::path& path);
    // Stops watching everything; events already queued for old paths are dropped.
    void clear();
    // Replaces the watched paths by those `add`ed until `finishRenewal`. A path in both sets
    // keeps its watch throughout, so an event about it that came just before, or during, the
    // renewal still arrives (clearing and adding again would drop it), and the events it was
    // watched for add up with the new ones.
    void startRenewal();
    void finishRenewal();
    bool isOpen() const { return descriptor_.isOpen(); }

private:
    void read();

    Handler handler_;
    OwnedDescriptor descriptor_;
    // By watch descriptor: the entries of interest, one empty name meaning any.
    std::unordered_map<int, std::vector<std::string>> filters_;
    // During a renewal, the watches of the set being replaced.
    std::unordered_map<int, std::vector<std::string>> replaced_;
};

} // namespace DewlightPlatform
