/*
 * Holds one exclusive, non-blocking flock on a file so that only one process of the user runs at a
 * time, and writes the holder's process id into it for a second process to read through `holder`.
 * The descriptor stays open after a refused `acquire`, so a later call tries the lock again on it
 * and `holder` reads through it.
 */
#include "platform/storage/InstanceLock.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace DewlightPlatform {

InstanceLock::InstanceLock(std::filesystem::path file) : file_(std::move(file)) {}

InstanceLock::~InstanceLock() {
    // The file goes with the run that held it, removed while still locked.
    if (held_)
        ::unlink(file_.c_str());
}

InstanceLock::Result InstanceLock::acquire() {
    if (held_)
        return Result::acquired;
    // Folder creation errors are ignored here: a missing folder shows up as a failed open.
    if (!descriptor_.isOpen()) {
        std::error_code error;
        std::filesystem::create_directories(file_.parent_path(), error);
        descriptor_ = OwnedDescriptor(
            ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644));
        if (!descriptor_.isOpen())
            return Result::failed;
    }
    const int fd = descriptor_.get();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? Result::heldByAnother : Result::failed;
    held_ = true;
    // Read by a second process that wants to say which one runs.
    const std::string holder = std::to_string(::getpid()) + "\ndewlight\n";
    // Truncating first keeps a shorter id from leaving digits of a longer old one behind. A failed
    // write still leaves the lock held.
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, holder.data(), holder.size(), 0);
    return Result::acquired;
}

std::optional<qint64> InstanceLock::holder() const {
    if (held_ || !descriptor_.isOpen())
        return std::nullopt;
    std::array<char, 32> text{};
    const auto got = ::pread(descriptor_.get(), text.data(), text.size(), 0);
    if (got <= 0)
        return std::nullopt;
    qint64 pid = 0;
    // from_chars stops at the newline, so "4321\ndewlight\n" gives 4321.
    const auto parsed = std::from_chars(text.data(), text.data() + got, pid);
    if (parsed.ec != std::errc() || pid <= 0)
        return std::nullopt;
    return pid;
}

} // namespace DewlightPlatform
