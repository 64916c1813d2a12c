#pragma once

#include "core/Json.h"

#include <QByteArray>

namespace DewlightPlatform {

// Bytes inside a JSON document: a standard, padded Base64 string. Decoding is strict: a string
// that is not exactly the canonical Base64 of some bytes is refused, never partly read.
template <> struct JsonCodec<QByteArray> {
    static void encode(JsonWriter& out, const QByteArray& bytes) {
        const QByteArray text = bytes.toBase64();
        out.string(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    }
    static QByteArray decode(JsonReader& in) {
        const auto text = QByteArray::fromStdString(in.string());
        auto decoded =
            QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.toBase64() != text)
            Json::throwDataCorrupted("not canonical Base64");
        return std::move(decoded.decoded);
    }
};

} // namespace DewlightPlatform
