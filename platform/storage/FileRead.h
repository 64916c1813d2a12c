#pragma once

// The one way the application reads a file of its own: checked before a byte is read.

#include "platform/storage/FileResult.h"

#include <QByteArray>
#include <cstddef>
#include <filesystem>
#include <variant>

namespace DewlightPlatform {

enum class FollowLinks { yes, no };

// The whole of a regular file of at most `limit` bytes, else why not. Anything else is refused
// before it is read: a folder, a named pipe (which would hold the reader for ever), a device (a
// link to /dev/zero never ends), a socket, and a file larger than `limit`, so that a huge file
// costs no memory. With `FollowLinks::no` a symbolic link is refused too. A link that cannot be
// followed says so, and where it points. The path is bytes: any name the system accepts works.
std::variant<QByteArray, FileFailure> readRegularFile(const std::filesystem::path& file,
                                                      std::size_t limit,
                                                      FollowLinks links = FollowLinks::yes);

} // namespace DewlightPlatform
