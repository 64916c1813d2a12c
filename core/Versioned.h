#pragma once

#include "core/DomainError.h"
#include "core/Json.h"

#include <cstdint>
#include <string>
#include <utility>

namespace DewlightCore {

// The envelope of every JSON document the application stores or sends:
// {"version": 1, "value": ...}. Only version 1 exists; another version is refused before its
// value is looked at, so a newer writer's document is never misread.
template <class T> class Versioned {
public:
    static constexpr std::int64_t version = 1;

    explicit Versioned(T value) : value_(std::move(value)) {}

    const T& value() const { return value_; }

    bool operator==(const Versioned&) const = default;

private:
    T value_;
};

} // namespace DewlightCore

template <class T> struct DewlightPlatform::JsonCodec<DewlightCore::Versioned<T>> {
    using Versioned = DewlightCore::Versioned<T>;

    static void encode(JsonWriter& out, const Versioned& versioned) {
        encodeValue(out, versioned.value());
    }
    // The envelope around a value held elsewhere, which a large value need not be copied into.
    static void encodeValue(JsonWriter& out, const T& value) {
        out.beginObject();
        out.field("version", Versioned::version);
        out.field("value", value);
        out.endObject();
    }
    static Versioned decode(JsonReader& in) {
        Json::Field<std::int64_t> found("version");
        Json::Field<T> value("value");
        Json::readObject(in, found, value);
        const auto version = found.take();
        if (version != Versioned::version)
            throw DewlightCore::DomainError::unsupportedVersion(version);
        return Versioned(value.take());
    }
};

namespace DewlightCore {

// The compact text of Versioned<T>(value), without that copy of the value.
template <class T> std::string versionedText(const T& value) {
    JsonWriter out;
    DewlightPlatform::JsonCodec<Versioned<T>>::encodeValue(out, value);
    return out.take();
}

} // namespace DewlightCore
