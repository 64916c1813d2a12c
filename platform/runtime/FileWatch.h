#pragma once

#include "platform/runtime/Clock.h"
#include "platform/runtime/OwnedDescriptor.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/inotify.h>
#include <unordered_map>
#include <vector>

namespace DewlightPlatform {

// The system's calls that make file watches; a test passes calls that fail as the system's do
// when it runs short.
struct FileWatchKernel {
    std::function<int(int flags)> init = ::inotify_init1;
    std::function<int(int descriptor, const char* path, std::uint32_t mask)> addWatch =
        ::inotify_add_watch;
};

// Paths watched through one inotify instance, read on the event loop. Each path may name one
// entry of interest: events about other entries of that folder are dropped here (the kernel
// cannot filter by name). Nothing is polled, so a quiet path costs no wake-up.
//
// When the system gives no watch (the user's inotify instances or watches are used up, which
// happens on desktops that run many programs), that is logged once, and the paths it gave none
// for are looked at every `pollSeconds` on the clock instead; each look also tries to make the
// watches again, and once every path has one the looks stop.
class FileWatch {
public:
    // What changes a folder's entries: one coming, going, written or changing permissions.
    static constexpr std::uint32_t entryEvents =
        IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_CLOSE_WRITE | IN_ATTRIB;
    // The watched path itself going away.
    static constexpr std::uint32_t selfEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;
    static constexpr std::uint32_t changeEvents = entryEvents | selfEvents;
    // The period of the looks at paths that have no watch.
    static constexpr double pollSeconds = 5;

    // Called once per kernel event that passes the path's filter. IN_Q_OVERFLOW: events were
    // lost, or a path without a watch was found changed; whatever is watched may have changed.
    using Handler = std::function<void(std::uint32_t mask)>;

    using Kernel = FileWatchKernel;

    // The looks at paths without a watch count on `clock`, which outlives the watch.
    FileWatch(Clock& clock, Handler handler, Kernel kernel = {});

    // Watches `path` (links are followed unless `mask` holds IN_DONT_FOLLOW) for the events in
    // `mask`; with `onlyEntry`, only events naming that entry of the folder pass, together with
    // the folder's own events in `mask`. False when the path cannot be watched (it is missing
    // or cannot be reached); a path the system gives no watch for is looked at instead.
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
    // watched for add up with the new ones. A path without a watch keeps what its last look saw.
    void startRenewal();
    void finishRenewal();
    // True while some path is looked at on the period, for want of a watch.
    bool looking() const { return !looked_.empty(); }

private:
    // What one `add` asked for.
    struct Filter {
        std::uint32_t mask = 0;
        std::string onlyEntry; // empty: any entry
    };
    // A path without a watch, and what its last look saw ("" when it was missing).
    struct Looked {
        std::filesystem::path path;
        Filter filter;
        std::string seen;
    };

    void open();
    bool watch(const std::filesystem::path& path, const Filter& filter);
    bool lookInstead(const std::filesystem::path& path, const Filter& filter);
    void lookAgain();
    void read();

    Clock& clock_;
    Handler handler_;
    Kernel kernel_;
    OwnedDescriptor descriptor_;
    // Why the last watch could not be made: the call and the system's words.
    std::string refusal_;
    bool refusalLogged_ = false;
    // By watch descriptor: what each `add` of its inode asked for.
    std::unordered_map<int, std::vector<Filter>> filters_;
    // During a renewal, the watches of the set being replaced.
    std::unordered_map<int, std::vector<Filter>> replaced_;
    std::vector<Looked> looked_;
    std::vector<Looked> replacedLooked_;
    Timer look_; // armed while some path has no watch
};

} // namespace DewlightPlatform
