#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace DewlightPlatform {

// What a file operation could not do: the path it failed on and the system's reason, so that a
// log line or a stored error tells a person what to look at.
struct FileFailure {
    // What a person can do about it.
    enum class Kind {
        unreadable, // the system does not give the file: mending it, or trying again, helps
        newer,      // a newer version of the application wrote it: this one cannot open it
        damaged,    // read whole, it is not the application's data
    };

    std::filesystem::path path;
    std::string reason; // the system's words (strerror), or what was found in the way
    Kind kind = Kind::unreadable;

    // "<path>: <reason>"
    std::string text() const { return path.string() + ": " + reason; }
    bool operator==(const FileFailure&) const = default;
};

// The answer of a file operation: true on success, else the failure.
class [[nodiscard]] FileResult {
public:
    FileResult() = default;
    FileResult(FileFailure failure) : failure_(std::move(failure)) {} // NOLINT: an answer

    // The failure of `path` with strerror(`error`).
    static FileResult systemError(const std::filesystem::path& path, int error);

    explicit operator bool() const { return !failure_; }
    const std::optional<FileFailure>& failure() const { return failure_; }

private:
    std::optional<FileFailure> failure_;
};

} // namespace DewlightPlatform
