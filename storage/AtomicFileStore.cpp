#include "storage/AtomicFileStore.h"

#include "core/Json.h"

namespace DewlightStorage {

std::optional<AtomicFileStore::Stored> AtomicFileStore::load(const std::string& marker) const {
    if (!directory_)
        throw StorageError(LocalStorageFailure::unavailable);
    const auto file = fileFor(marker);
    if (!files_.exists(file))
        return std::nullopt;
    auto read = files_.readAtMost(file, maximumFileBytes);
    if (const auto* failure = std::get_if<DewlightPlatform::FileFailure>(&read))
        throw StorageError(LocalStorageFailure::corrupted, *failure);
    const auto* bytes = std::get_if<QByteArray>(&read);
    try {
        return DewlightCore::Json::read<Stored>(
            std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
    } catch (const std::exception& error) {
        // Left in place: a damaged file is never replaced by a fresh state behind the user's back.
        throw StorageError(LocalStorageFailure::corrupted,
                           DewlightPlatform::FileFailure{file, error.what()});
    }
}

void AtomicFileStore::save(const CommittedState& state, const std::string& marker) {
    if (!directory_)
        throw StorageError(LocalStorageFailure::unavailable);
    if (const auto created = files_.createFolders(*directory_); !created)
        throw StorageError(LocalStorageFailure::writeFailed, *created.failure());
    std::string text;
    try {
        text = DewlightCore::versionedText(state);
    } catch (const std::exception& error) {
        throw StorageError(LocalStorageFailure::writeFailed,
                           DewlightPlatform::FileFailure{
                               fileFor(marker), std::string("cannot be encoded: ") + error.what()});
    }
    const auto written = files_.writeAtomically(
        fileFor(marker), QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (!written)
        throw StorageError(LocalStorageFailure::writeFailed, *written.failure());
}

} // namespace DewlightStorage
