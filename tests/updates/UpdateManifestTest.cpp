/*
 * Tests UpdateManifest::decode on raw bytes: which inputs fail and with which UpdateFailure, which
 * app entries survive, and the size and nesting limits. failureOf turns a decode into its failure
 * case, and namedVersions turns it into a map from app to version text, so each case is a single
 * comparison.
 */
#include "updates/UpdateManifest.h"

#include "platform/json/Json.h"
#include "tests/support/NestedJson.h"
#include "updates/UpdateFailure.h"

#include <gtest/gtest.h>

namespace DewlightUpdates {
namespace {

// Any exception other than UpdateFailureError propagates and fails the test.
std::optional<UpdateFailure> failureOf(std::string_view data) {
    try {
        UpdateManifest::decode(data);
        return std::nullopt;
    } catch (const UpdateFailureError& error) {
        return error.failure();
    }
}

std::map<std::string, std::string> namedVersions(std::string_view data) {
    std::map<std::string, std::string> named;
    for (const auto& [app, version] : UpdateManifest::decode(data).versions)
        named.emplace(app, version.description());
    return named;
}

// A manifest padded with spaces to exactly `size` bytes.
std::string manifestOfSize(std::size_t size) {
    std::string data = R"({"format":1,"apps":{"dewlight":"1.5"}})";
    // Trailing spaces are JSON whitespace, so the document stays valid. A size below the base text
    // would cut the text instead.
    data.resize(size, ' ');
    return data;
}

TEST(UpdateManifest, RefusesDocumentsOfTheWrongShape) {
    struct Case {
        std::string_view data;
        UpdateFailure failure;
    };
    // The view with length 24 carries a NUL and one more byte after the 22-character document,
    // which a plain literal would cut off. The format must be a JSON integer. A string, 1.0, true
    // and 2^64−1 (which does not fit a signed 64-bit integer) are unreadable. 0, −1 and 2^63−1 are
    // read and are merely unknown. A non-UTF-8 byte inside a version is also unreadable.
    const Case cases[] = {
        {"", UpdateFailure::unreadable},
        {"[]", UpdateFailure::unreadable},
        {"null", UpdateFailure::unreadable},
        {"{", UpdateFailure::unreadable},
        {"not json", UpdateFailure::unreadable},
        {R"({"format":1,"apps":{}} trailing)", UpdateFailure::unreadable},
        {std::string_view("{\"format\":1,\"apps\":{}}\0x", 24), UpdateFailure::unreadable},
        {R"({"format":"1","apps":{}})", UpdateFailure::unreadable},
        {R"({"format":1.0,"apps":{}})", UpdateFailure::unreadable},
        {R"({"format":true,"apps":{}})", UpdateFailure::unreadable},
        {R"({"format":18446744073709551615,"apps":{}})", UpdateFailure::unreadable},
        {R"({"apps":{}})", UpdateFailure::unreadable},
        {R"({"format":1})", UpdateFailure::unreadable},
        {R"({"format":1,"apps":[]})", UpdateFailure::unreadable},
        {R"({"format":1,"apps":null})", UpdateFailure::unreadable},
        {R"({"format":1,"apps":{"dewlight":"1.\xff"}})", UpdateFailure::unreadable},
        // The shape is checked before the format number.
        {R"({"format":2})", UpdateFailure::unreadable},
        {R"({"format":2,"apps":[]})", UpdateFailure::unreadable},
        {R"({"format":2,"apps":{}})", UpdateFailure::unknownFormat},
        {R"({"format":0,"apps":{}})", UpdateFailure::unknownFormat},
        {R"({"format":-1,"apps":{}})", UpdateFailure::unknownFormat},
        {R"({"format":9223372036854775807,"apps":{}})", UpdateFailure::unknownFormat},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf(c.data), c.failure) << c.data;
}

TEST(UpdateManifest, KeepsOnlyEntriesThatNameAVersion) {
    EXPECT_TRUE(namedVersions(R"({"format":1,"apps":{}})").empty());
    // Non-string values and texts that are no version are dropped without failing the decode.
    EXPECT_EQ(namedVersions(R"({"format":1,"apps":{"dewlight":3,"a":"x","b":"2.0"}})"),
              (std::map<std::string, std::string>{{"b", "2.0"}}));
    // Keys compare exactly, so "Dewlight" is kept, while " 1.4" with its leading space is no
    // version. The order of keys and any unknown top-level keys make no difference.
    EXPECT_EQ(namedVersions(R"({"apps":{"n":null,"o":{},"l":[],"t":true,"Dewlight":"1.02",)"
                            R"("dewlight":" 1.4"},"format":1,"extra":[1,2]})"),
              (std::map<std::string, std::string>{{"Dewlight", "1.02"}}));
}

TEST(UpdateManifest, DuplicateKeysKeepTheLastValue) {
    // For a repeated key only the last value counts. Format 2 then 1 reads as 1, and a final 7
    // removes the entry for "a".
    EXPECT_EQ(namedVersions(R"({"format":2,"format":1,"apps":{"a":"1.0","a":"2.0"}})"),
              (std::map<std::string, std::string>{{"a", "2.0"}}));
    EXPECT_EQ(failureOf(R"({"format":1,"format":2,"apps":{}})"), UpdateFailure::unknownFormat);
    EXPECT_EQ(namedVersions(R"({"format":1,"apps":{"a":"1.0","a":7}})").size(), 0u);
}

TEST(UpdateManifest, AcceptsUpToTheSizeLimit) {
    EXPECT_EQ(namedVersions(manifestOfSize(UpdateManifest::maximumBytes)).at("dewlight"), "1.5");
    // One byte past maximumBytes is refused, even though the content is the same valid manifest.
    EXPECT_EQ(failureOf(manifestOfSize(UpdateManifest::maximumBytes + 1)),
              UpdateFailure::unreadable);
}

TEST(UpdateManifest, NestingDeeperThanTheReaderGoesIsUnreadable) {
    const std::size_t limit = DewlightPlatform::Json::maximumDepth;
    struct Case {
        std::size_t depth;
        bool read;
    };
    // The deepest case is as deep as the size limit allows.
    const Case cases[] = {{limit - 1, true}, {limit, true}, {limit + 1, false}, {30'000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        // An entry that names no version makes the document `depth` levels deep.
        const std::string data = R"({"format":1,"apps":{"deep":)" +
                                 DewlightTesting::nestedJson(c.depth - 2) +
                                 R"(,"dewlight":"1.5"}})";
        // Keeps the size limit from being the reason a deep case fails.
        ASSERT_LE(data.size(), UpdateManifest::maximumBytes);
        // Depths up to the reader's maximum decode; one level beyond is unreadable, and so is
        // 30,000.
        if (c.read)
            EXPECT_EQ(namedVersions(data),
                      (std::map<std::string, std::string>{{"dewlight", "1.5"}}));
        else
            EXPECT_EQ(failureOf(data), UpdateFailure::unreadable);
    }
}

TEST(UpdateManifest, EqualWhenTheVersionsCompareEqual) {
    // Equality goes by compared versions rather than text: 1.2 equals 1.2.0, while the same
    // version under another app name differs.
    EXPECT_EQ(UpdateManifest::decode(R"({"format":1,"apps":{"a":"1.2"}})"),
              UpdateManifest::decode(R"({"format":1,"apps":{"a":"1.2.0"}})"));
    EXPECT_NE(UpdateManifest::decode(R"({"format":1,"apps":{"a":"1.2"}})"),
              UpdateManifest::decode(R"({"format":1,"apps":{"b":"1.2"}})"));
}

TEST(UpdateFailure, NamesAreTheCaseNames) {
    // These names are the ones the checker's log lines carry, as in "Update check failed:
    // unreachable".
    EXPECT_EQ(name(UpdateFailure::unreachable), "unreachable");
    EXPECT_EQ(name(UpdateFailure::unreadable), "unreadable");
    EXPECT_EQ(name(UpdateFailure::unknownFormat), "unknownFormat");
}

} // namespace
} // namespace DewlightUpdates
