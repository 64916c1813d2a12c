#pragma once

#include "platform/runtime/OwnedDescriptor.h"

#include <QtGlobal>
#include <filesystem>
#include <optional>

namespace DewlightPlatform {

// Keeps a second process of the same user from running beside the first. The lock is a file in
// the data folder, held locked (flock) by the running process, which writes its process id in
// it; the system lets go of it when that process ends however it ends, so a lock is never stale.
// The path is bytes: any home folder the system accepts works.
class InstanceLock {
public:
    enum class Result { acquired, heldByAnother, failed };

    explicit InstanceLock(std::filesystem::path file);
    ~InstanceLock();

    Result acquire();
    // The process id of the holder when another process holds the lock.
    std::optional<qint64> holder() const;

private:
    std::filesystem::path file_;
    OwnedDescriptor descriptor_;
    bool held_ = false;
};

} // namespace DewlightPlatform
