#pragma once

#include "tests/support/ClockWait.h"

#include <filesystem>
#include <sys/stat.h>

namespace DewlightPlatformTest {

using DewlightTest::runEventsFor;
using DewlightTest::waitUntil;

// Identifies one version of a file: a replaced file has another inode.
inline std::pair<ino_t, long> fileIdentity(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {0, 0};
    return {info.st_ino, info.st_mtim.tv_nsec};
}

} // namespace DewlightPlatformTest
