#include "updates/UpdateManifest.h"

#include "platform/json/Json.h"
#include "updates/UpdateFailure.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace DewlightUpdates {

namespace {

// The "apps" object: its keys are whatever applications the manifest names.
struct Apps {
    std::map<std::string, AppVersion> versions;
};

} // namespace

} // namespace DewlightUpdates

template <> struct DewlightPlatform::JsonCodec<DewlightUpdates::Apps> {
    static DewlightUpdates::Apps decode(JsonReader& in) {
        DewlightUpdates::Apps apps;
        in.beginObject();
        std::string_view key;
        while (in.nextKey(key)) {
            std::string app(key);
            // A key given twice counts by its last value, even one that is dropped.
            std::optional<DewlightUpdates::AppVersion> version;
            if (in.kind() == JsonKind::string)
                version = DewlightUpdates::AppVersion::parse(in.string());
            else
                in.skipValue();
            if (version)
                apps.versions.insert_or_assign(std::move(app), std::move(*version));
            else
                apps.versions.erase(app);
        }
        return apps;
    }
};

namespace DewlightUpdates {

UpdateManifest UpdateManifest::decode(std::string_view data) {
    if (data.size() > maximumBytes)
        throw UpdateFailureError(UpdateFailure::unreadable);

    namespace Json = DewlightPlatform::Json;
    // "format" is a signed 64-bit integer written as a JSON integer: 1.0 or "1" is no integer.
    // The shape is checked before the format number.
    DewlightPlatform::Json::Field<std::int64_t> format("format");
    DewlightPlatform::Json::Field<Apps> apps("apps");
    UpdateManifest manifest;
    try {
        DewlightPlatform::JsonReader in(data);
        in.whole([&] { Json::readObject(in, format, apps); });
        manifest.versions = apps.take().versions;
        if (format.take() != 1)
            throw UpdateFailureError(UpdateFailure::unknownFormat);
    } catch (const DewlightPlatform::DecodingError&) {
        throw UpdateFailureError(UpdateFailure::unreadable);
    }
    return manifest;
}

} // namespace DewlightUpdates
