/*
 * Turns an identity token into a small JSON object holding `kind`, `version` and the token text,
 * and back again. `decode` sorts its failures in two: bytes that are not one whole object of the
 * expected version are `cannotOpen`, while a readable object of another kind is `otherKind`.
 */
#include "platform/storage/IdentityTokenSource.h"

#include "platform/json/Json.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace DewlightPlatform::IdentityTokenArchive {

std::optional<QByteArray> encode(const IdentityToken& token) {
    JsonWriter out;
    try {
        out.beginObject();
        out.key("kind");
        out.string(kind);
        out.field("version", std::int64_t{version});
        out.field("token", token.text());
        out.endObject();
    } catch (const EncodingError&) {
        return std::nullopt; // the text is not UTF-8
    }
    return QByteArray::fromStdString(out.take());
}

IdentityUnarchiveResult decode(const QByteArray& bytes) {
    Json::Field<std::int64_t> versionField("version");
    Json::Field<std::string> kindField("kind");
    Json::Field<std::string> tokenField("token");
    try {
        JsonReader in(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        in.whole([&] { Json::readObject(in, versionField, kindField, tokenField); });
        // The version is checked before the kind, so an object of another version is `cannotOpen`
        // whatever its kind says.
        if (versionField.take() != version)
            return IdentityUnarchiveFailure::cannotOpen;
    } catch (const DecodingError&) {
        return IdentityUnarchiveFailure::cannotOpen;
    }
    // From here on a `DecodingError` means `otherKind`, not `cannotOpen`.
    try {
        if (kindField.take() != kind)
            return IdentityUnarchiveFailure::otherKind;
        return IdentityToken(tokenField.take());
    } catch (const DecodingError&) {
        return IdentityUnarchiveFailure::otherKind;
    }
}

} // namespace DewlightPlatform::IdentityTokenArchive
