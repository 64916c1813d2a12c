#include "platform/storage/AtomicWrite.h"

#include "platform/runtime/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace DewlightPlatform::AtomicWrite {

namespace {

constexpr std::string_view temporaryMark = ".tmp-";
// mkostemp's part of the name: six letters or digits.
constexpr std::size_t uniqueLength = 6;

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        auto written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void syncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The process's umask, read without setting it (umask() sets it, for every thread at once).
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("Umask:"))
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8)) & 0777;
    return 022; // no process file system: the usual one
}

// The mode Permissions::usual gives the file written in place of `target`.
mode_t usualMode(const std::filesystem::path& target) {
    struct stat replaced {};
    if (::stat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode))
        return replaced.st_mode & 07777;
    return 0666 & ~currentUmask();
}

void keepPrevious(const std::filesystem::path& target, const std::filesystem::path& previous) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(target, error))
        return;
    std::filesystem::remove(previous, error);
    // A hard link keeps the old file without copying it; some file systems have none.
    std::filesystem::create_hard_link(target, previous, error);
    if (error)
        std::filesystem::copy_file(target, previous,
                                   std::filesystem::copy_options::overwrite_existing, error);
}

} // namespace

std::optional<std::filesystem::path> linkTarget(const std::filesystem::path& target) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, error)))
        return target;
    auto resolved = std::filesystem::canonical(target, error);
    if (error)
        return std::nullopt;
    return resolved;
}

bool isTemporaryName(const std::string& name) {
    const std::size_t fixed = 1 + temporaryMark.size() + uniqueLength;
    if (name.size() <= fixed || !name.starts_with('.'))
        return false;
    const auto tail =
        std::string_view(name).substr(name.size() - uniqueLength - temporaryMark.size());
    if (!tail.starts_with(temporaryMark))
        return false;
    return std::all_of(tail.begin() + temporaryMark.size(), tail.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

void removeStaleTemporaries(const std::filesystem::path& folder, std::chrono::seconds age,
                            const FileClock& now) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error)
        return;
    const auto cutoff = (now ? now() : FileTime::clock::now()) - age;
    for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (error)
            return;
        const auto& entry = *entries;
        if (!isTemporaryName(entry.path().filename().string()))
            continue;
        // A link of that name is not one of ours: never followed, never removed.
        std::error_code status;
        if (!entry.is_regular_file(status) || entry.is_symlink(status))
            continue;
        const auto written = entry.last_write_time(status);
        if (status || written > cutoff)
            continue;
        if (std::filesystem::remove(entry.path(), status))
            qCInfo(systemLog, "Removed %s, left by an interrupted write", entry.path().c_str());
    }
}

FileTime TemporarySweeper::now() const {
    return now_ ? now_() : FileTime::clock::now();
}

void TemporarySweeper::use(const std::filesystem::path& folder) {
    const auto at = now();
    auto [last, first] = swept_.try_emplace(folder.lexically_normal(), at);
    if (!first && at - last->second < age_)
        return;
    last->second = at;
    removeStaleTemporaries(folder, age_, [at] { return at; });
}

FileResult write(const std::filesystem::path& target, QByteArrayView bytes,
                 const std::optional<std::filesystem::path>& previous, const StageHook& hook,
                 Permissions permissions) {
    // Only a file is replaced: a rename over a device, a pipe or a socket puts a file in its place
    // (run as root, in place of /dev/null), and one over a folder fails only after the write. A
    // link in the target's place is itself what a rename replaces.
    std::error_code found;
    switch (std::filesystem::symlink_status(target, found).type()) {
    case std::filesystem::file_type::directory:
        return FileResult::systemError(target, EISDIR);
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character:
    case std::filesystem::file_type::fifo:
    case std::filesystem::file_type::socket:
        return FileFailure{target, "not a regular file"};
    default:
        break; // nothing there, a file or a link; what cannot be told, the write itself tells
    }
    auto folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::string pattern =
        (folder / ("." + target.filename().string() + std::string(temporaryMark) + "XXXXXX"))
            .string();
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return FileResult::systemError(target, errno);
    // The system's reason is taken before the clean-up can change errno.
    auto fail = [&](int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(pattern.c_str());
        return FileResult::systemError(target, error);
    };
    // The temporary is its owner's alone until then.
    if (permissions == Permissions::usual && ::fchmod(fd, usualMode(target)) != 0)
        return fail(errno);
    auto half = static_cast<std::size_t>(bytes.size()) / 2;
    if (!writeAll(fd, bytes.constData(), half))
        return fail(errno);
    if (hook)
        hook(Stage::halfWritten);
    if (!writeAll(fd, bytes.constData() + half, static_cast<std::size_t>(bytes.size()) - half))
        return fail(errno);
    if (::fsync(fd) != 0)
        return fail(errno);
    if (hook)
        hook(Stage::tempSynced);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return fail(errno);
    if (previous) {
        keepPrevious(target, *previous);
        if (hook)
            hook(Stage::previousKept);
    }
    if (::rename(pattern.c_str(), target.c_str()) != 0)
        return fail(errno);
    if (hook)
        hook(Stage::renamed);
    syncFolder(folder);
    return {};
}

} // namespace DewlightPlatform::AtomicWrite

namespace DewlightPlatform {

FileResult FileResult::systemError(const std::filesystem::path& path, int error) {
    return FileFailure{path, std::strerror(error)};
}

} // namespace DewlightPlatform
