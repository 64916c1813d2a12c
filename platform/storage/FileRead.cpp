#include "platform/storage/FileRead.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace DewlightPlatform {

namespace {

// What a person would call the entry in the file's place.
std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder, not a file";
    if (S_ISFIFO(mode))
        return "a named pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device, not a file";
    if (S_ISSOCK(mode))
        return "a socket, not a file";
    if (S_ISLNK(mode))
        return "a symbolic link, not a file";
    return "not a file";
}

FileFailure tooLarge(const std::filesystem::path& file, std::size_t limit) {
    return FileFailure{file, "larger than " + std::to_string(limit) + " bytes"};
}

FileFailure systemFailure(const std::filesystem::path& file, int error) {
    return *FileResult::systemError(file, error).failure();
}

// Refuses what `info` describes unless it is a regular file of at most `limit` bytes.
std::optional<FileFailure> refusal(const std::filesystem::path& file, const struct stat& info,
                                   std::size_t limit) {
    if (!S_ISREG(info.st_mode))
        return FileFailure{file, kindOf(info.st_mode)};
    if (static_cast<std::uintmax_t>(info.st_size) > limit)
        return tooLarge(file, limit);
    return std::nullopt;
}

} // namespace

std::variant<QByteArray, FileFailure> readRegularFile(const std::filesystem::path& file,
                                                      std::size_t limit, FollowLinks links) {
    const bool follow = links == FollowLinks::yes;
    struct stat info {};
    if ((follow ? ::stat(file.c_str(), &info) : ::lstat(file.c_str(), &info)) != 0) {
        const int error = errno;
        // A link whose target is missing says so, and where it points, rather than "no such
        // file" about a file that plainly is there.
        struct stat link {};
        if (follow && ::lstat(file.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            std::error_code ignored;
            const auto target = std::filesystem::read_symlink(file, ignored);
            return FileFailure{file, "a link that cannot be followed (to " + target.string() +
                                         ": " + systemFailure(file, error).reason + ")"};
        }
        return systemFailure(file, error);
    }
    if (auto refused = refusal(file, info, limit))
        return *refused;
    // Not blocking: should a pipe take the file's place after the look above, opening it does
    // not wait for a writer, and the look below refuses it.
    const int fd = ::open(file.c_str(),
                          O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return systemFailure(file, errno);
    const auto close = [fd] { ::close(fd); };
    // The file opened, not whatever the name points at by now.
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        close();
        return systemFailure(file, error);
    }
    if (auto refused = refusal(file, info, limit)) {
        close();
        return *refused;
    }
    // The size read is the one seen; a file that grows meanwhile is read up to one byte past the
    // limit, which refuses it.
    const std::size_t cap = limit == std::numeric_limits<std::size_t>::max() ? limit : limit + 1;
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(info.st_size) + 1);
    std::size_t size = 0;
    while (true) {
        if (size == static_cast<std::size_t>(bytes.size())) {
            if (size > limit)
                break;
            bytes.resize(static_cast<qsizetype>(std::min(size * 2, cap)));
        }
        const auto got =
            ::read(fd, bytes.data() + size, static_cast<std::size_t>(bytes.size()) - size);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            close();
            return systemFailure(file, error);
        }
        if (got == 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    close();
    if (size > limit)
        return tooLarge(file, limit);
    bytes.resize(static_cast<qsizetype>(size));
    return bytes;
}

} // namespace DewlightPlatform
