#include "platform/runtime/FileWatch.h"

#include "platform/runtime/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace DewlightPlatform {

namespace {

// The system ran short: another path, or the same later, may still get a watch.
bool shortOfWatches(int error) {
    return error == ENOSPC || error == ENOMEM || error == EMFILE || error == ENFILE;
}

void append(std::string& seen, const struct stat& info, bool withContent) {
    const auto add = [&](auto value) {
        seen.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    add(info.st_dev);
    add(info.st_ino);
    add(info.st_mode);
    add(info.st_uid);
    add(info.st_gid);
    if (withContent) {
        add(info.st_size);
        add(info.st_mtim.tv_sec);
        add(info.st_mtim.tv_nsec);
        add(info.st_ctim.tv_sec);
        add(info.st_ctim.tv_nsec);
    }
}

void appendEntry(std::string& seen, const std::filesystem::path& entry) {
    struct stat info {};
    seen += entry.filename().string();
    seen += '\0';
    if (::lstat(entry.c_str(), &info) == 0)
        append(seen, info, true);
    seen += '\0';
}

// What a look sees of a path, as far as the events asked for can tell: the path itself and,
// for a folder watched for its entries, those entries. None when the path is missing.
std::optional<std::string> lookAt(const std::filesystem::path& path, std::uint32_t mask,
                                  const std::string& onlyEntry) {
    struct stat info {};
    const int found =
        (mask & IN_DONT_FOLLOW) ? ::lstat(path.c_str(), &info) : ::stat(path.c_str(), &info);
    if (found != 0)
        return std::nullopt;
    std::string seen(1, 'F');
    const bool folder = S_ISDIR(info.st_mode);
    // A folder's own times change with every entry, which only its entries' looks are for.
    append(seen, info, !folder);
    if (!folder || (mask & FileWatch::entryEvents) == 0)
        return seen;
    if (!onlyEntry.empty()) {
        appendEntry(seen, path / onlyEntry);
        return seen;
    }
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator it(path, error), end; !error && it != end;
         it.increment(error))
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries)
        appendEntry(seen, entry);
    return seen;
}

} // namespace

FileWatch::FileWatch(Clock& clock, Handler handler, Kernel kernel)
    : clock_(clock), handler_(std::move(handler)), kernel_(std::move(kernel)) {
    open();
}

void FileWatch::open() {
    const int descriptor = kernel_.init(IN_NONBLOCK | IN_CLOEXEC);
    const int error = errno;
    descriptor_ = OwnedDescriptor(descriptor);
    if (!descriptor_.isOpen()) {
        refusal_ = std::string("inotify_init1: ") + std::strerror(error);
        return;
    }
    descriptor_.watch([this] { read(); });
}

bool FileWatch::add(const std::filesystem::path& path, std::uint32_t mask,
                    const std::string& onlyEntry) {
    const Filter filter{mask, onlyEntry};
    if (descriptor_.isOpen()) {
        if (watch(path, filter))
            return true;
        const int error = errno;
        if (!shortOfWatches(error))
            return false;
        refusal_ = "inotify_add_watch: " + std::string(std::strerror(error));
    }
    return lookInstead(path, filter);
}

bool FileWatch::watch(const std::filesystem::path& path, const Filter& filter) {
    // The same inode reached by two paths shares one watch: the masks add up.
    const int watch = kernel_.addWatch(descriptor_.get(), path.c_str(), filter.mask | IN_MASK_ADD);
    if (watch < 0)
        return false;
    filters_[watch].push_back(filter);
    return true;
}

bool FileWatch::lookInstead(const std::filesystem::path& path, const Filter& filter) {
    auto seen = lookAt(path, filter.mask, filter.onlyEntry);
    if (!seen)
        return false; // missing: no watch either
    // Kept over a renewal, it keeps what the last look saw: a change since is still found.
    const auto kept = std::find_if(replacedLooked_.begin(), replacedLooked_.end(), [&](auto& l) {
        return l.path == path && l.filter.mask == filter.mask &&
               l.filter.onlyEntry == filter.onlyEntry;
    });
    if (kept != replacedLooked_.end()) {
        seen = std::move(kept->seen);
        replacedLooked_.erase(kept);
    }
    looked_.push_back({path, filter, std::move(*seen)});
    if (!refusalLogged_) {
        refusalLogged_ = true;
        qCWarning(systemLog, "%s is looked at every %d s, for want of a file watch (%s)",
                  path.c_str(), static_cast<int>(pollSeconds), refusal_.c_str());
    }
    if (!look_.isArmed())
        look_ = clock_.after(pollSeconds, [this] { lookAgain(); });
    return true;
}

void FileWatch::lookAgain() {
    // The instances or watches may have been freed since.
    if (!descriptor_.isOpen())
        open();
    bool changed = false;
    std::vector<Looked> still;
    for (auto& looked : looked_) {
        auto seen = lookAt(looked.path, looked.filter.mask, looked.filter.onlyEntry);
        if (seen.value_or("") != looked.seen) {
            changed = true;
            looked.seen = seen.value_or("");
        }
        if (seen && descriptor_.isOpen() && watch(looked.path, looked.filter))
            continue;
        still.push_back(std::move(looked));
    }
    looked_ = std::move(still);
    if (!looked_.empty())
        look_ = clock_.after(pollSeconds, [this] { lookAgain(); });
    // Last: the handler may renew or clear the watch.
    if (changed)
        handler_(IN_Q_OVERFLOW);
}

void FileWatch::clear() {
    for (const auto& [watch, filters] : filters_)
        ::inotify_rm_watch(descriptor_.get(), watch);
    filters_.clear();
    looked_.clear();
    look_.cancel();
}

void FileWatch::startRenewal() {
    replaced_.merge(filters_);
    filters_.clear();
    replacedLooked_ = std::move(looked_);
    looked_.clear();
}

void FileWatch::finishRenewal() {
    // Adding a path whose inode is watched already gives back its watch, with the events queued
    // for it; only the watches no longer wanted go.
    for (const auto& [watch, filters] : replaced_)
        if (!filters_.contains(watch))
            ::inotify_rm_watch(descriptor_.get(), watch);
    replaced_.clear();
    replacedLooked_.clear();
    if (looked_.empty())
        look_.cancel();
}

void FileWatch::read() {
    alignas(inotify_event) char buffer[4096];
    while (true) {
        const ssize_t size = ::read(descriptor_.get(), buffer, sizeof buffer);
        if (size <= 0)
            return; // EAGAIN: all read
        for (ssize_t at = 0; at < size;) {
            inotify_event event{};
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            at += static_cast<ssize_t>(sizeof event + event.len);
            // IN_IGNORED follows every removed watch, ours included: the removal or unmount
            // that matters came just before it.
            if (event.mask & (IN_IGNORED | IN_Q_OVERFLOW)) {
                if (event.mask & IN_Q_OVERFLOW)
                    handler_(event.mask);
                continue;
            }
            const auto found = filters_.find(event.wd);
            if (found == filters_.end())
                continue;
            const bool aboutItself = event.len == 0;
            const std::string_view entry(name, aboutItself ? 0 : std::strlen(name));
            // Several adds of one inode share its watch: an event passes when one of them asked
            // for it. An unmount comes whatever was asked for.
            const auto& filters = found->second;
            const std::uint32_t mask = event.mask;
            if (std::any_of(filters.begin(), filters.end(), [&](const Filter& filter) {
                    return (mask & ((filter.mask & IN_ALL_EVENTS) | IN_UNMOUNT)) != 0 &&
                           (aboutItself || filter.onlyEntry.empty() || filter.onlyEntry == entry);
                }))
                handler_(mask);
        }
    }
}

bool FileWatch::addToward(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path entry = std::filesystem::absolute(path, error).lexically_normal();
    while (entry.has_relative_path()) {
        auto parent = entry.parent_path();
        if (std::filesystem::is_directory(parent, error))
            return add(parent, changeEvents, entry.filename().string());
        entry = parent;
    }
    return add(entry, changeEvents);
}

} // namespace DewlightPlatform
