/*
 * Pins down how the Json layer reads and writes. Integers come only from integer tokens and refuse
 * what their target cannot hold. Doubles survive a round trip bit for bit and keep a fixed written
 * form. Strings escape what they must and refuse anything that is not UTF-8. Object fields fail in
 * the decoder's order and name their key. Malformed or too deeply nested text is a decoding error,
 * and a small Pair codec reads objects the way the codecs do.
 */
#include "core/Json.h"

#include "tests/core/Expect.h"
#include "tests/support/NestedJson.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <set>
#include <string>

using namespace DewlightCore;
using DewlightCoreTesting::throwsDecodingError;
using DewlightTesting::nestedJson;
using Kind = DecodingError::Kind;

namespace {

// Parses and decodes in one call, so a case can fail in either step and still be checked with
// throwsDecodingError.
template <class T> T decodeText(const std::string& text) {
    return Json::read<T>(text);
}

// One integer text that must be refused, with the kind of error it must raise.
struct RefusedInteger {
    const char* text;
    Kind kind;
};

TEST(JsonIntegers, NeverCoerced) {
    // Another kind of value is a type mismatch. A number written with a fraction or an exponent is
    // data corrupted, even 1.0, whose value is whole. So is a number one past either end of the
    // int64 range, or one past the uint64 maximum.
    const RefusedInteger cases[] = {
        {"true", Kind::typeMismatch},
        {"false", Kind::typeMismatch},
        {"\"1\"", Kind::typeMismatch},
        {"null", Kind::typeMismatch},
        {"[1]", Kind::typeMismatch},
        {"1.9", Kind::dataCorrupted},
        {"2.5", Kind::dataCorrupted},
        {"1.0", Kind::dataCorrupted},
        {"1e2", Kind::dataCorrupted},
        {"18446744073709551616", Kind::dataCorrupted},
        {"9223372036854775808", Kind::dataCorrupted},
        {"-9223372036854775809", Kind::dataCorrupted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(throwsDecodingError([&] { decodeText<std::int64_t>(c.text); }, c.kind));
    }
}

// Both ends of each target's range decode exactly, and -0 read into an unsigned target is plain 0.
TEST(JsonIntegers, ReadsTheWholeRangeOfTheTarget) {
    EXPECT_EQ(decodeText<std::int64_t>("9223372036854775807"),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(decodeText<std::int64_t>("-9223372036854775808"),
              std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(decodeText<std::uint64_t>("18446744073709551615"),
              std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(decodeText<std::uint64_t>("0"), 0u);
    EXPECT_EQ(decodeText<std::uint64_t>("-0"), 0u);
    EXPECT_EQ(decodeText<int>("-2147483648"), std::numeric_limits<int>::min());
}

TEST(JsonIntegers, UnsignedAndNarrowTargetsRefuseWhatTheyCannotHold) {
    const char* refusedUnsigned[] = {"-1", "18446744073709551616", "2.5", "true"};
    for (const char* text : refusedUnsigned) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(throwsDecodingError([&] { decodeText<std::uint64_t>(text); }));
    }
    // The narrow targets refuse one past their maximum, 2147483648 for int and 256 for uint8_t, as
    // data corrupted rather than wrapping.
    EXPECT_TRUE(throwsDecodingError([] { decodeText<int>("2147483648"); }, Kind::dataCorrupted));
    EXPECT_TRUE(throwsDecodingError([] { decodeText<std::uint8_t>("256"); }, Kind::dataCorrupted));
    // Values built in code keep signed storage even when non-negative.
    EXPECT_EQ(Json::decode<std::uint64_t>(JsonValue(std::int64_t{5})), 5u);
    // A negative value held as int64 is refused for uint64 as data corrupted, not wrapped round to
    // a large unsigned number.
    EXPECT_TRUE(throwsDecodingError(
        [] { Json::decode<std::uint64_t>(JsonValue(std::int64_t{-1})); }, Kind::dataCorrupted));
}

TEST(JsonDoubles, RoundTripBitForBit) {
    // Each value is compared by its bit pattern after writing and reading, so -0.0 must come back
    // distinct from 0.0, and the smallest denormal and the largest finite double must survive
    // unchanged.
    const double values[] = {0.0,
                             -0.0,
                             0.1,
                             1.0 / 3.0,
                             795139200.0,
                             795139200.123456789,
                             -99999999999.9,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max(),
                             std::nextafter(1e11, 0.0)};
    for (const double value : values) {
        SCOPED_TRACE(value);
        const auto text = Json::serialize(Json::encode(value));
        const double back = decodeText<double>(text);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(value)) << text;
    }
}

// The text of a double as files have always held it: a plain decimal while the point falls
// within 15 digits and no more than 4 places right, with ".0" for a whole number; else one digit,
// a fraction and a signed exponent of two digits or more.
TEST(JsonDoubles, KeepTheirWrittenForm) {
    // 1e14 has 15 digits and stays plain, while 1e15 needs 16 and turns exponential.
    // 789264000.123456789 keeps 16 significant digits, ending 1234568. 0.00001 sits five places
    // right and becomes 1e-05. Infinity, which JSON cannot hold, is written as null.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1.0, "1.0"},
        {-3.0, "-3.0"},
        {0.1, "0.1"},
        {795139200.0, "795139200.0"},
        {789264000.123456789, "789264000.1234568"},
        {1e14, "100000000000000.0"},
        {1e15, "1e+15"},
        {123456789012345.6, "123456789012345.6"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {1.5e-7, "1.5e-07"},
        {1.0 / 3.0, "0.3333333333333333"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Json::write(value), text);
    }
}

// Every text goes out as it reads back, or not at all: the quote, the backslash and the control
// characters are escaped (the sync token, which people type, is written through here), other
// UTF-8 stands for itself, and a text that is not UTF-8 is refused with where it fails rather
// than changed.
TEST(JsonStrings, EscapeWhatTheyMustAndRefuseWhatIsNotUtf8) {
    struct Case {
        std::string text;
        const char* written; // none: refused
    };
    // The slash is not escaped, and 0x7f is not one of the control characters below 0x20, so it
    // goes out as itself.
    const Case cases[] = {
        {"plain token-1.2_3", R"("plain token-1.2_3")"},
        {"", R"("")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\sync\\", R"("C:\\sync\\")"},
        {"a/b", R"("a/b")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        {"\x7f", "\"\x7f\""},
        {"J\xc3\xa9r\xc3\xb4me \xe2\x82\xac \xf0\x9f\x92\xa7",
         "\"J\xc3\xa9r\xc3\xb4me \xe2\x82\xac \xf0\x9f\x92\xa7\""},
        {"J\xe9r\xf4me", nullptr},     // Latin-1
        {"half \xc3", nullptr},        // cut short
        {"\xc0\xaf", nullptr},         // overlong
        {"\xed\xa0\x80", nullptr},     // a surrogate
        {"\xf4\x90\x80\x80", nullptr}, // beyond U+10FFFF
        {"\x80 alone", nullptr},       // a continuation byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        // A refused text throws EncodingError both through write and when a tree holding it is
        // serialized.
        if (!c.written) {
            EXPECT_THROW(Json::write(c.text), DewlightPlatform::EncodingError);
            EXPECT_THROW(Json::serialize(JsonValue(c.text)), DewlightPlatform::EncodingError);
            continue;
        }
        EXPECT_EQ(Json::write(c.text), c.written);
        EXPECT_EQ(decodeText<std::string>(c.written), c.text) << "reads back";
        // Each accepted text is also used as an object key, which must come out escaped exactly as
        // the value does.
        JsonValue object = JsonValue::object();
        object[c.text] = c.text;
        const auto tree = Json::serialize(object);
        EXPECT_EQ(tree, std::string("{") + c.written + ":" + c.written + "}") << "as keys too";
    }
}

// A JSON integer widens to a double, but a boolean or a quoted number does not.
TEST(JsonDoubles, AcceptIntegersButNotBooleans) {
    EXPECT_EQ(decodeText<double>("795139200"), 795139200.0);
    EXPECT_EQ(decodeText<double>("-3"), -3.0);
    EXPECT_TRUE(throwsDecodingError([] { decodeText<double>("true"); }, Kind::typeMismatch));
    EXPECT_TRUE(throwsDecodingError([] { decodeText<double>("\"1.5\""); }, Kind::typeMismatch));
}

TEST(JsonValues, BooleansAndStringsOnlyFromTheirOwnKind) {
    EXPECT_TRUE(decodeText<bool>("true"));
    EXPECT_TRUE(throwsDecodingError([] { decodeText<bool>("1"); }, Kind::typeMismatch));
    EXPECT_TRUE(throwsDecodingError([] { decodeText<bool>("\"true\""); }, Kind::typeMismatch));
    EXPECT_EQ(decodeText<std::string>("\"a\\u00e9\""), "a\xc3\xa9");
    EXPECT_TRUE(throwsDecodingError([] { decodeText<std::string>("7"); }, Kind::typeMismatch));
}

// {"a": int, "b": optional int}, read as the codecs read their objects.
struct Pair {
    int a = 0;
    std::optional<int> b;
};

} // namespace

// The encoder writes only a. The decoder declares both fields, lets readObject fill them in one
// pass over the object, and then takes each one, and a take is where a missing or ill-typed field
// throws.
template <> struct DewlightPlatform::JsonCodec<Pair> {
    static void encode(JsonWriter& out, const Pair& pair) {
        out.beginObject();
        out.field("a", pair.a);
        out.endObject();
    }
    static Pair decode(JsonReader& in) {
        Json::Field<int> a("a");
        // An optional field reads a missing key or null as empty.
        Json::Field<std::optional<int>> b("b");
        Json::readObject(in, a, b);
        // a is taken before b, so when both are wrong the error is a's: {"b": true} reports a's
        // missing key, not b's mismatch.
        const int aValue = a.take();
        return Pair{aValue, b.take()};
    }
};

namespace {

TEST(JsonFields, MissingKeysNullsAndNonObjects) {
    // For a repeated key the last one wins, so a:1 then a:true is a mismatch and a:true then a:1
    // reads 1. Keys the decoder never asks for, such as c, are skipped whatever they hold. 1e999
    // is a fault in the text itself, so its data corrupted wins over a's mismatch.
    const struct {
        const char* text;
        std::optional<Kind> failure;
        std::optional<int> b;
    } cases[] = {
        {R"({"a": 1, "b": 2})", std::nullopt, 2},
        {R"({"a": 1})", std::nullopt, std::nullopt},
        {R"({"a": 1, "b": null})", std::nullopt, std::nullopt},
        {R"({"a": 1, "c": [{"d": null}]})", std::nullopt, std::nullopt},
        {R"({"b": 2})", Kind::keyNotFound, std::nullopt},
        {R"({"a": null})", Kind::typeMismatch, std::nullopt},
        {R"({"a": 1, "b": true})", Kind::typeMismatch, std::nullopt},
        {R"([1])", Kind::typeMismatch, std::nullopt},
        {R"({"a": 1, "a": true})", Kind::typeMismatch, std::nullopt},
        {R"({"a": true, "a": 1})", std::nullopt, std::nullopt},
        // Failures come in the decoder's order, not the text's.
        {R"({"b": true})", Kind::keyNotFound, std::nullopt},
        {R"({"b": "x", "a": 1.5})", Kind::dataCorrupted, std::nullopt},
        // The text's own failure wins, wherever it is.
        {R"({"a": true, "b": 1)", Kind::malformed, std::nullopt},
        {R"({"b": 2} x)", Kind::malformed, std::nullopt},
        {R"({"a": true, "b": 1e999})", Kind::dataCorrupted, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.failure) {
            EXPECT_TRUE(throwsDecodingError([&] { Json::read<Pair>(c.text); }, c.failure));
        } else {
            // Every case that decodes has a equal to 1; only b varies.
            const Pair pair = Json::read<Pair>(c.text);
            EXPECT_EQ(pair.a, 1);
            EXPECT_EQ(pair.b, c.b);
        }
    }
}

TEST(JsonFields, AFailureNamesItsKey) {
    try {
        // A field's error message starts with its key and a colon.
        Json::read<Pair>(R"({"a": true})");
        FAIL() << "decoded";
    } catch (const DecodingError& error) {
        EXPECT_EQ(std::string(error.what()).substr(0, 3), "a: ");
    }
    // A tree's field likewise.
    try {
        Json::field<int>(Json::parse(R"({"startMinute": true})"), "startMinute");
        FAIL() << "decoded";
    } catch (const DecodingError& error) {
        EXPECT_NE(std::string(error.what()).find("startMinute"), std::string::npos);
    }
}

TEST(JsonText, MalformedTextIsADecodingError) {
    using namespace std::string_literals;
    // A stray 0xff byte inside a string is malformed text, not a type error.
    const std::pair<std::string, Kind> cases[] = {
        {"", Kind::malformed},
        {"{", Kind::malformed},
        {"{\"a\": 1} x", Kind::malformed},
        {"[1,]", Kind::malformed},
        {"\"\xff\"", Kind::malformed},
        // The whole range is read: a NUL byte does not end the text.
        {"{\"a\":1}\0{\"b\":2}"s, Kind::malformed},
        {"{\"a\":1}\0"s, Kind::malformed},
        {"\"a\0b\""s, Kind::malformed},
        // Numbers beyond every double, which the library reports with an exception of its own.
        {"1e309", Kind::dataCorrupted},
        {"[-1e400]", Kind::dataCorrupted},
        {"{\"a\": 1E+999}", Kind::dataCorrupted},
    };
    for (const auto& [text, kind] : cases) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(throwsDecodingError([&text = text] { Json::parse(text); }, kind));
    }
}

TEST(JsonText, NestingDeeperThanTheLimitIsMalformed) {
    const std::size_t limit = Json::maximumDepth;
    struct Case {
        std::size_t depth;
        bool read;
    };
    // The cases are one level under the limit, exactly at it, one over it and far over it. Text at
    // the limit must parse and write back unchanged, and anything deeper is malformed.
    const Case cases[] = {{limit - 1, true}, {limit, true}, {limit + 1, false}, {100'000, false}};
    for (const auto& c : cases) {
        // Each depth is tried once with nested arrays and once with nested objects.
        for (const bool objects : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.depth << (objects ? " objects" : " arrays"));
            const auto text = nestedJson(c.depth, objects);
            if (c.read) {
                // A copy and the writer recurse once per level.
                const JsonValue copy = Json::parse(text);
                EXPECT_EQ(Json::serialize(copy), text);
            } else {
                EXPECT_TRUE(throwsDecodingError([&] { Json::parse(text); }, Kind::malformed));
            }
        }
    }
    // The depth is that of the deepest value, not a count of every array and object.
    std::string wide = "[";
    // A thousand siblings, each nested limit - 1 deep and alternating arrays and objects, then one
    // small object, all inside one array that must parse to 1001 elements.
    for (int sibling = 0; sibling < 1000; ++sibling)
        wide += nestedJson(limit - 1, sibling % 2 == 0) + ",";
    wide += "{\"a\":[]}]";
    EXPECT_EQ(Json::parse(wide).size(), 1001u);
}

// Keys are written in the order they were set, not sorted. A std::set encodes in its sorted order.
// Reading into a set drops the repeated 3, while a vector keeps both the repeat and the written
// order.
TEST(JsonText, KeysKeepTheirInsertionOrderAndSetsAreSorted) {
    JsonValue object = JsonValue::object();
    object["zeta"] = 1;
    object["alpha"] = Json::encode(std::set<int>{3, 1, 2});
    object["mid"] = true;
    EXPECT_EQ(Json::serialize(object), R"({"zeta":1,"alpha":[1,2,3],"mid":true})");
    EXPECT_EQ(decodeText<std::set<int>>("[3, 1, 3]"), (std::set<int>{1, 3}));
    EXPECT_EQ(decodeText<std::vector<int>>("[3, 1, 3]"), (std::vector<int>{3, 1, 3}));
}

} // namespace
