#include "platform/storage/LinuxFileSystem.h"

#include "platform/runtime/FileWatch.h"
#include "platform/storage/AtomicWrite.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace DewlightPlatform {

namespace {

class InotifyWatch final : public FileSystem::Watch {
public:
    InotifyWatch(const FileSystem::Path& file, Clock& clock, std::function<void()> changed)
        : files_(clock, [changed = std::move(changed)](std::uint32_t) { changed(); }) {
        files_.addToward(file);
        std::error_code error;
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, error))) {
            const auto target = std::filesystem::read_symlink(file, error);
            if (!error)
                files_.addToward(file.parent_path() / target);
        }
    }

private:
    FileWatch files_;
};

} // namespace

std::unique_ptr<FileSystem::Watch> LinuxFileSystem::watch(const Path& file,
                                                          std::function<void()> changed) {
    return std::make_unique<InotifyWatch>(file, clock_, std::move(changed));
}

void LinuxFileSystem::sweep(const Path& folder) const {
    sweeper_.use(folder);
}

FileResult LinuxFileSystem::createFolders(const Path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return FileFailure{folder, error.message()};
    if (!std::filesystem::is_directory(folder, error))
        return FileFailure{folder, "not a folder"};
    sweep(folder);
    return {};
}

bool LinuxFileSystem::exists(const Path& path) const {
    // A link that cannot be followed exists too: it is a file that cannot be read, never none.
    // So does an entry the system cannot tell about (a looping link above it, an input/output
    // error): the read that follows says why, and a state that is there is never taken for none.
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() !=
           std::filesystem::file_type::not_found;
}

std::variant<QByteArray, FileFailure> LinuxFileSystem::readAtMost(const Path& file,
                                                                  std::size_t limit) const {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        // A link whose target is missing says so, and where it points, rather than "no such
        // file" about a file that plainly is there.
        std::error_code linkError;
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, linkError))) {
            const auto target = std::filesystem::read_symlink(file, linkError);
            return FileFailure{file, "a link that cannot be followed (to " + target.string() +
                                         (error ? ": " + error.message() : "") + ")"};
        }
        return FileFailure{file, error ? error.message() : "not a file"};
    }
    sweep(file.parent_path());
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return *FileResult::systemError(file, errno).failure();
    QFile handle;
    if (!handle.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return FileFailure{file, handle.errorString().toStdString()};
    }
    // The size of the file opened, not of whatever the name points at by now.
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return *FileResult::systemError(file, errno).failure();
    if (static_cast<std::uintmax_t>(info.st_size) > limit)
        return FileFailure{file, "larger than " + std::to_string(limit) + " bytes"};
    auto bytes = handle.readAll();
    if (handle.error() != QFileDevice::NoError)
        return FileFailure{file, handle.errorString().toStdString()};
    return bytes;
}

FileResult LinuxFileSystem::writeAtomically(const Path& file, QByteArrayView bytes) {
    const auto target = AtomicWrite::linkTarget(file);
    if (!target)
        return FileFailure{file, "a link that cannot be followed"};
    std::error_code error;
    if (std::filesystem::is_directory(*target, error))
        return FileResult::systemError(*target, EISDIR);
    sweep(target->parent_path());
    return AtomicWrite::write(*target, bytes);
}

} // namespace DewlightPlatform
