#include "storage/AccountSession.h"

#include "core/Versioned.h"
#include "platform/storage/IdentityTokenSource.h"
#include "platform/storage/UserDefaults.h"

#include <QUuid>

namespace DewlightStorage {

using DewlightCore::Versioned;
using Registry = std::vector<AccountIdentityEntry>;

std::string makeAccountMarker() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

AccountSession AccountIdentityStore::current() {
    AccountSession failedSession{unavailableMarker, false, true};
    // Defaults that exist but cannot be read hold the markers given so far: never start afresh.
    if (!defaults_.readable()) {
        failedSession.failure = defaults_.failure();
        return failedSession;
    }
    const auto token = tokens_.currentToken();
    if (!token) {
        // Asked on every plan: a marker is made only for a computer that has none yet.
        std::optional<std::string> marker = defaults_.text(localKey);
        if (!marker) {
            marker = makeAccountMarker();
            defaults_.setText(localKey, *marker);
            // A marker that did not reach the disk names another, empty account at the next
            // start, and what is counted now would be lost to it: no session rather than that.
            // (The defaults kept nothing of it.)
            if (const auto failure = defaults_.failure()) {
                failedSession.failure = failure;
                return failedSession;
            }
        }
        return {*marker, false, false};
    }

    const auto archive = tokens_.archive(*token);
    if (!archive)
        return failedSession;

    Registry registry;
    const auto stored = defaults_.bytes(registryKey);
    if (stored) {
        try {
            registry = DewlightCore::Json::read<Versioned<Registry>>(stored->toStdString()).value();
        } catch (const std::exception&) {
            // Never overwrite a registry we cannot read: it holds every marker given so far.
            return failedSession;
        }
    }

    std::optional<std::string> marker;
    for (const auto& entry : registry) {
        // Entries that cannot be read are passed over and kept.
        const auto unarchived = tokens_.unarchive(entry.archive);
        const auto* known = std::get_if<DewlightPlatform::IdentityToken>(&unarchived);
        if (known && *known == *token) {
            marker = entry.marker;
            break;
        }
    }
    const bool made = !marker;
    if (made) {
        marker = makeAccountMarker();
        registry.push_back({*archive, *marker});
    }

    try {
        const auto encoded = DewlightCore::Json::write(Versioned<Registry>(registry));
        defaults_.setBytes(registryKey, QByteArray::fromStdString(encoded));
    } catch (const std::exception&) {
        // The marker still serves this session; the next call makes a new one.
    }
    if (const auto failure = defaults_.failure(); made && failure) {
        // As for this computer's own marker: the next start would not know this one, and the
        // defaults kept the registry as it was.
        failedSession.failure = failure;
        return failedSession;
    }
    return {*marker, true, false};
}

} // namespace DewlightStorage

namespace DewlightPlatform {

using namespace DewlightCore;

void JsonCodec<DewlightStorage::AccountIdentityEntry>::encode(
    JsonWriter& out, const DewlightStorage::AccountIdentityEntry& entry) {
    out.beginObject();
    out.field("archive", entry.archive);
    out.field("marker", entry.marker);
    out.endObject();
}

DewlightStorage::AccountIdentityEntry
JsonCodec<DewlightStorage::AccountIdentityEntry>::decode(JsonReader& in) {
    Json::Field<QByteArray> archive("archive");
    Json::Field<std::string> marker("marker");
    Json::readObject(in, archive, marker);
    return {archive.take(), marker.take()};
}

} // namespace DewlightPlatform
