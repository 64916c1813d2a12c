/*
 * Maps each failure enumeration case to fixed text and builds the longer description used in log
 * lines. After each switch, a fallback string covers any value outside the named cases.
 */
#include "storage/StorageError.h"

namespace DewlightStorage {

namespace {

const char* text(LocalStorageFailure failure) {
    switch (failure) {
    case LocalStorageFailure::unavailable:
        return "local storage: unavailable";
    case LocalStorageFailure::corrupted:
        return "local storage: corrupted";
    case LocalStorageFailure::writeFailed:
        return "local storage: writeFailed";
    }
    return "local storage";
}

const char* text(ApplicationIssue issue) {
    switch (issue) {
    case ApplicationIssue::storage:
        return "application issue: storage";
    case ApplicationIssue::invalidData:
        return "application issue: invalidData";
    case ApplicationIssue::accountChanged:
        return "application issue: accountChanged";
    case ApplicationIssue::scheduling:
        return "application issue: scheduling";
    case ApplicationIssue::discardedWorkday:
        return "application issue: discardedWorkday";
    }
    return "application issue";
}

const char* text(RozivPreferenceFailure failure) {
    switch (failure) {
    case RozivPreferenceFailure::invalidSettings:
        return "settings: invalidSettings";
    case RozivPreferenceFailure::notSaved:
        return "settings: notSaved";
    }
    return "settings";
}

} // namespace

const char* StorageError::what() const noexcept { // NOLINT(bugprone-exception-escape)
    // `std::visit` picks the `text` overload that matches whichever enumeration the variant holds.
    return std::visit([](auto failure) { return text(failure); }, failure_);
}

std::string StorageError::describe() const {
    using Kind = DewlightPlatform::FileFailure::Kind;
    std::string text = what();
    // Only a `corrupted` failure with a path and a file kind other than `damaged` is reworded.
    // Kind `newer` reads "from a newer version"; any other kind reads "cannot be read". An
    // unreadable file would print as "local storage: cannot be read (cause)".
    if (failure_ == Failure(LocalStorageFailure::corrupted) && path_ && fileKind_ != Kind::damaged)
        text = fileKind_ == Kind::newer ? "local storage: from a newer version"
                                        : "local storage: cannot be read";
    if (!cause_.empty())
        text += " (" + cause_ + ")";
    return text;
}

} // namespace DewlightStorage
