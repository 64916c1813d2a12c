#pragma once

#include "platform/storage/FileResult.h"
#include "storage/ApplicationIssue.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace DewlightStorage {

// Why the committed state of an account could not be read or written.
enum class LocalStorageFailure {
    unavailable, // there is no folder
    corrupted,   // an existing file cannot be read or decoded
    writeFailed, // the folder cannot be created, or the file cannot be encoded or written
};

// The two ways the stored settings can fail the application.
enum class RozivPreferenceFailure {
    invalidSettings, // the stored keys do not make valid settings
    notSaved,        // a written key did not read back
};

// The one exception the persistence layer throws. It carries the failure, and its text names
// the failure's kind and case ("local storage: corrupted"), so a caught or logged error says
// what went wrong without a catch for each enumeration. A failure of the file system also carries
// its cause: the path and the system's reason.
class StorageError : public std::exception {
public:
    using Failure = std::variant<LocalStorageFailure, ApplicationIssue, RozivPreferenceFailure>;

    explicit StorageError(Failure failure, std::string cause = {})
        : failure_(failure), cause_(std::move(cause)) {}
    StorageError(Failure failure, const DewlightPlatform::FileFailure& cause)
        : failure_(failure), cause_(cause.text()), path_(cause.path), fileKind_(cause.kind) {}

    const Failure& failure() const { return failure_; }
    // "<path>: <reason>", or empty when nothing more is known than the failure.
    const std::string& cause() const { return cause_; }
    // The file or folder that failed, when the cause names one.
    const std::optional<std::filesystem::path>& path() const { return path_; }
    // What is wrong with that file, when the cause names one.
    std::optional<DewlightPlatform::FileFailure::Kind> fileKind() const {
        return path_ ? std::optional(fileKind_) : std::nullopt;
    }
    // What went wrong followed by the cause, for a log line: a file that cannot be read, or that
    // a newer version wrote, is not called corrupted.
    std::string describe() const;
    // Another failure with the same cause.
    StorageError withFailure(Failure failure) const {
        StorageError copy = *this;
        copy.failure_ = failure;
        return copy;
    }
    // The failure when it is of the enumeration `E`.
    template <class E> std::optional<E> as() const {
        if (const auto* found = std::get_if<E>(&failure_))
            return *found;
        return std::nullopt;
    }

    // std::visit throws only for a valueless variant, which failure_ never is.
    const char* what() const noexcept override; // NOLINT(bugprone-exception-escape)

    // The same failure, whatever its cause.
    bool operator==(const StorageError& other) const { return failure_ == other.failure_; }

private:
    Failure failure_;
    std::string cause_;
    std::optional<std::filesystem::path> path_;
    DewlightPlatform::FileFailure::Kind fileKind_ = DewlightPlatform::FileFailure::Kind::unreadable;
};

} // namespace DewlightStorage
