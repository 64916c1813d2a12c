/*
 * Loads and saves one account's committed state as a versioned JSON file named after its marker,
 * and reports every failure as a `StorageError`. `load` reads the file up to `maximumFileBytes`
 * and maps any decoding error to a `FileFailure` of kind newer or damaged. `inWords` turns a
 * broken domain rule into the reason shown. `save` creates the folder, encodes the whole state
 * first, and then has the file system write it atomically.
 */
#include "storage/AtomicFileStore.h"

#include "core/DomainError.h"
#include "core/Json.h"

#include <string>

namespace DewlightStorage {

namespace {

// What a rule the file's contents break means, for a person looking at the file.
std::string inWords(const DewlightCore::DomainError& error) {
    using Case = DewlightCore::DomainError::Case;
    // Every case is listed. `invalidPayload` and `invalidPlan` break out to the generic wording
    // after the switch.
    switch (error.kind()) {
    case Case::unsupportedVersion:
        // `load` reports versions above `Stored::version` itself, so only versions it does not
        // exceed get this wording.
        return "not a format of Dewlight's (format " + std::to_string(error.version()) + ")";
    case Case::conflictingIdentity:
        return "two different drinks carry one identity";
    case Case::invalidIdentity:
        return "an identity that is not valid";
    case Case::invalidSettings:
        return "settings out of their bounds";
    case Case::invalidDate:
        return "a date out of bounds";
    case Case::wrongGeneration:
        return "a reset that is no longer in force";
    case Case::discardedWorkday:
        return "drinks on a day that was discarded";
    case Case::invalidLedger:
        return "drinks that break the ledger's rules";
    case Case::invalidPayload:
    case Case::invalidPlan:
        break;
    }
    return "a value out of bounds";
}

} // namespace

std::optional<AtomicFileStore::Stored> AtomicFileStore::load(const std::string& marker) const {
    // With no data folder the store is unavailable, which is reported apart from a damaged file.
    if (!directory_)
        throw StorageError(LocalStorageFailure::unavailable);
    const auto file = fileFor(marker);
    // A missing file is an account with nothing saved yet, not a failure.
    if (!files_.exists(file))
        return std::nullopt;
    // A failed read, including a file over the size limit, is reported as `corrupted` and carries
    // the file system's failure.
    auto read = files_.readAtMost(file, maximumFileBytes);
    if (const auto* failure = std::get_if<DewlightPlatform::FileFailure>(&read))
        throw StorageError(LocalStorageFailure::corrupted, *failure);
    const auto* bytes = std::get_if<QByteArray>(&read);
    // Left in place whatever is wrong: never replaced by a fresh state behind the user's back.
    using Kind = DewlightPlatform::FileFailure::Kind;
    try {
        return DewlightCore::Json::read<Stored>(
            std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
    } catch (const DewlightCore::DomainError& error) {
        // A format above `Stored::version` marks a newer writer. For example, a file of format
        // `Stored::version` + 1 is reported as newer, while any other version error falls through
        // to damaged.
        if (error.kind() == DewlightCore::DomainError::Case::unsupportedVersion &&
            error.version() > Stored::version)
            throw StorageError(
                LocalStorageFailure::corrupted,
                DewlightPlatform::FileFailure{file,
                                              "written by a newer version of Dewlight (format " +
                                                  std::to_string(error.version()) + ")",
                                              Kind::newer});
        throw StorageError(
            LocalStorageFailure::corrupted,
            DewlightPlatform::FileFailure{file, "damaged: " + inWords(error), Kind::damaged});
    } catch (const std::exception& error) {
        // Errors that are not domain rules, such as malformed JSON, are also reported as damaged,
        // with the exception's own text.
        throw StorageError(LocalStorageFailure::corrupted,
                           DewlightPlatform::FileFailure{
                               file, std::string("damaged: ") + error.what(), Kind::damaged});
    }
}

void AtomicFileStore::save(const CommittedState& state, const std::string& marker) {
    if (!directory_)
        throw StorageError(LocalStorageFailure::unavailable);
    // The result tests false on failure and then carries the reason.
    if (const auto created = files_.createFolders(*directory_); !created)
        throw StorageError(LocalStorageFailure::writeFailed, *created.failure());
    std::string text;
    try {
        // The state is encoded before anything is written, so a state that cannot be encoded
        // leaves the existing file untouched.
        text = DewlightCore::versionedText(state);
    } catch (const std::exception& error) {
        throw StorageError(LocalStorageFailure::writeFailed,
                           DewlightPlatform::FileFailure{
                               fileFor(marker), std::string("cannot be encoded: ") + error.what()});
    }
    // The view borrows `text`, which stays alive until the write returns.
    const auto written = files_.writeAtomically(
        fileFor(marker), QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (!written)
        throw StorageError(LocalStorageFailure::writeFailed, *written.failure());
}

} // namespace DewlightStorage
