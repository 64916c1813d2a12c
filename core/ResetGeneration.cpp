/*
 * Advances an erase epoch with an overflow check, and maps a generation to and from a two-key JSON
 * object.
 */
#include "core/ResetGeneration.h"

#include <limits>

namespace DewlightCore {

ResetGeneration ResetGeneration::next(Identity<WriterTag> writer) const {
    // At the largest counter, adding one would wrap to zero and sort below the current generation,
    // so it throws instead.
    if (counter_ == std::numeric_limits<std::uint64_t>::max())
        throw DomainError::invalidLedger();
    return ResetGeneration(counter_ + 1, std::move(writer));
}

} // namespace DewlightCore

namespace DewlightPlatform {

// Written with the core's names.
using namespace DewlightCore;

void JsonCodec<ResetGeneration>::encode(JsonWriter& out, const ResetGeneration& generation) {
    out.beginObject();
    out.field("counter", generation.counter());
    out.field("writer", generation.writer());
    out.endObject();
}

ResetGeneration JsonCodec<ResetGeneration>::decode(JsonReader& in) {
    Json::Field<std::uint64_t> counter("counter");
    Json::Field<Identity<WriterTag>> writer("writer");
    Json::readObject(in, counter, writer);
    // The counter is taken in its own statement before the writer, so the two keys fail in a fixed
    // order.
    const auto counterValue = counter.take();
    return ResetGeneration(counterValue, writer.take());
}

} // namespace DewlightPlatform
