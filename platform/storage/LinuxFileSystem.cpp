#include "platform/storage/LinuxFileSystem.h"

#include "platform/runtime/FileWatch.h"
#include "platform/storage/AtomicWrite.h"
#include "platform/storage/FileRead.h"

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
    auto read = readRegularFile(file, limit);
    if (std::holds_alternative<QByteArray>(read))
        sweep(file.parent_path());
    return read;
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
