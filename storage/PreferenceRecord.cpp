/*
 * Validates, orders and serializes preference records. `resolve` picks one whole record from its
 * fields alone, so two computers holding the same pair choose the same winner. The JSON codec
 * reads the version as it stands and leaves any mismatch to `isValid`.
 */
#include "storage/PreferenceRecord.h"

#include "storage/JsonBytes.h"

#include <algorithm>

namespace DewlightStorage::KestraPreferencesCore {

bool PreferenceRecord::isValid() const {
    return version == currentVersion && revision != 0 && !writer.empty() &&
           writer.size() <= maximumWriterBytes &&
           (!payload || static_cast<std::size_t>(payload->size()) <= maximumPayloadBytes);
}

namespace {
// Compares bytes as unsigned, so bytes of 0x80 and above sort after ASCII. For example, {0x41}
// precedes {0xC3}, which a signed `char` comparison would put the other way round.
bool precedes(const QByteArray& a, const QByteArray& b) {
    const auto byte = [](char c) { return static_cast<unsigned char>(c); };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return byte(x) < byte(y); });
}
} // namespace

const PreferenceRecord& PreferenceRecord::resolve(const PreferenceRecord& local,
                                                  const PreferenceRecord& other) {
    if (local.revision != other.revision)
        return local.revision > other.revision ? local : other;
    if (local.writer != other.writer)
        return local.writer > other.writer ? local : other;
    // With revision and writer equal, a removal beats any payload; when both are removals, `local`
    // is returned.
    if (!local.payload)
        return local;
    if (!other.payload)
        return other;
    // Equal payloads make `precedes` false, so `local` is returned.
    return precedes(*local.payload, *other.payload) ? other : local;
}

} // namespace DewlightStorage::KestraPreferencesCore

namespace DewlightPlatform {

using namespace DewlightCore;

using DewlightStorage::KestraPreferencesCore::PreferenceRecord;

void JsonCodec<PreferenceRecord>::encode(JsonWriter& out, const PreferenceRecord& record) {
    out.beginObject();
    out.field("version", record.version);
    out.field("revision", record.revision);
    out.field("writer", record.writer);
    if (record.payload)
        out.field("payload", *record.payload);
    out.endObject();
}

PreferenceRecord JsonCodec<PreferenceRecord>::decode(JsonReader& in) {
    Json::Field<std::int64_t> versionField("version");
    Json::Field<std::uint64_t> revision("revision");
    Json::Field<std::string> writer("writer");
    Json::Field<std::optional<QByteArray>> payload("payload");
    Json::readObject(in, versionField, revision, writer, payload);
    const auto version = versionField.take();
    // The constructor takes no version, so the decoded one is set afterwards. A record with
    // another version still decodes, and `isValid` then rejects it.
    PreferenceRecord record(revision.take(), writer.take(), payload.take());
    record.version = version;
    return record;
}

} // namespace DewlightPlatform
