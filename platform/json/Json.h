#pragma once

// The one JSON codec of every stored or sent value: strict reading and ordered writing, both
// straight between text and values, without a document tree in between.
//
// Reading never coerces:
// - Integers come only from JSON integers. A fraction, an exponent form (1e2), a number beyond
//   the target type (18446744073709551616 for 64 bits) or a negative number for an unsigned type
//   is `dataCorrupted`; a boolean, string or other kind is `typeMismatch`.
// - Doubles accept any JSON number and round-trip bit for bit through `write` and `read`.
//   Non-finite doubles have no JSON form (they are written as null): the date rule keeps them out.
// - Booleans come only from true and false, strings only from strings.
// The text is RFC 8259 JSON in UTF-8 (a leading byte order mark is skipped), read whole: anything
// after the value, a NUL byte included, is `malformed`, and so is a value with arrays and objects
// nested deeper than `Json::maximumDepth`; a number beyond every double (1e309) is
// `dataCorrupted`. A failure in the text wins over any failure of the values in it.
//
// Writing emits compact text as the values come: keys in the order an encoder writes them, sets
// in their sorted order.
//
// A type becomes codable by specialising `JsonCodec<T>` in this namespace:
//     template <> struct DewlightPlatform::JsonCodec<Thing> {
//         static void encode(JsonWriter& out, const Thing& thing);
//         static Thing decode(JsonReader& in);
//     };
// An object is decoded through `Json::Field`s, read by `Json::readObject`: a key given twice
// counts by its last value, other keys are skipped, and the decoder asks for its fields in its
// documented order, which is the order their failures come in. Then `Json::write(thing)` and
// `Json::read<Thing>(text)` work for it and for vectors and sets of it.
//
// `JsonValue` (nlohmann's ordered_json) is one more codable value: a tree for texts whose keys
// are not known in advance, and for tests that edit a value's text.
//
// Failures: a malformed text, a missing key or a value of the wrong kind throws `DecodingError`
// (the ordinary decoding failure); rules of the values themselves throw their own errors (the
// core's `DomainError`), which pass through these helpers untouched and end the whole decoding.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace DewlightPlatform {

using JsonValue = nlohmann::ordered_json;

class DecodingError : public std::runtime_error {
public:
    enum class Kind {
        malformed,     // not JSON text
        keyNotFound,   // a required key is missing
        typeMismatch,  // a value of another JSON kind
        dataCorrupted, // the right kind, but not a value of the type
    };

    DecodingError(Kind kind, const std::string& message)
        : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// A value with no JSON form: a text that is not UTF-8, which no reader would take back as it was.
// Writing refuses it rather than change it, so that every text written reads back as written.
class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T> struct JsonCodec;
class JsonReader;
class JsonWriter;

namespace Json {

// Far above every format of ours, which nest a few levels; well below any depth that strains
// the stack: the tree's copies and writer, and the decoders, recurse once per level.
inline constexpr std::size_t maximumDepth = 64;

template <class T> void encode(JsonWriter& out, const T& value) {
    JsonCodec<T>::encode(out, value);
}
template <class T> T decode(JsonReader& in) {
    return JsonCodec<T>::decode(in);
}

// The compact text of a value.
template <class T> std::string write(const T& value);
// The value of a whole text.
template <class T> T read(std::string_view text);

// A text as a tree, and a tree as compact text.
JsonValue parse(std::string_view text);
std::string serialize(const JsonValue& value);
// Through the value's text: for tests, and for what is already a tree.
template <class T> JsonValue encode(const T& value) {
    return parse(write(value));
}
template <class T> T decode(const JsonValue& value) {
    return read<T>(serialize(value));
}

// The value under a required key of a tree's object.
const JsonValue& at(const JsonValue& object, std::string_view key);
// Decodes the value under a required key of a tree's object; a failure names the key.
template <class T> T field(const JsonValue& object, std::string_view key) {
    const JsonValue& value = at(object, key);
    try {
        return decode<T>(value);
    } catch (const DecodingError& error) {
        throw DecodingError(error.kind(), std::string(key) + ": " + error.what());
    }
}

[[noreturn]] void throwTypeMismatch(const char* expected, const char* found);
[[noreturn]] void throwDataCorrupted(const std::string& message);

} // namespace Json

// The names of JSON's kinds of value, as messages give them.
enum class JsonKind { null, boolean, number, string, array, object };
const char* kindName(JsonKind kind);

// A number as the text gives it: an integer without a sign, a negative integer, or anything
// with a fraction or an exponent, or an integer beyond 64 bits, as a double.
struct JsonNumber {
    enum class Form { unsignedInteger, negativeInteger, floating };
    Form form = Form::unsignedInteger;
    std::uint64_t unsignedValue = 0;
    std::int64_t negativeValue = 0;
    double floating = 0;
};

// Reads one JSON text front to back, checking every byte as it goes. A value of the wrong kind
// throws `typeMismatch` before any of it is taken, so that the caller may skip it.
class JsonReader {
public:
    explicit JsonReader(std::string_view text);

    // The kind of the value that comes next; `malformed` if none does.
    JsonKind kind();
    bool boolean();
    std::string string();
    JsonNumber number(const char* expected = "a number");
    // Takes a null, if one comes next.
    bool null();

    void beginObject();
    // The next key of the open object, valid until the next read; false at its end.
    bool nextKey(std::string_view& key);
    void beginArray();
    // Whether the open array holds one more value, which comes next.
    bool nextElement();

    void skipValue();
    // Skips the value that comes next, checking it, and gives its text as it stands.
    std::string_view rawValue();
    // After a failure in a value read at `depth` (see `depth()`), skips what is left of it.
    void skipRest(std::size_t depth);
    std::size_t depth() const { return depth_; }
    // Reads the whole text: `read` and then nothing but whitespace. A failure of the values
    // still has the rest of the text checked, whose own failure wins.
    void whole(const std::function<void()>& read);

private:
    [[noreturn]] void malformed(const char* what) const;
    char next();
    void open(bool object);
    void close();
    void literal(std::string_view word);
    std::string_view scanString();
    void scanEscape();
    JsonNumber scanNumber();

    const char* begin_;
    const char* at_;
    const char* end_;
    // Open containers, innermost last: whether an object, and whether it still has no member.
    std::array<bool, Json::maximumDepth + 1> isObject_{};
    std::array<bool, Json::maximumDepth + 1> empty_{};
    std::size_t depth_ = 0;
    // A value comes next, after a key or at an element or at the start.
    bool pending_ = true;
    std::string unescaped_;
};

// JSON text, written as the values come; the caller writes well-formed nesting. Compact, or with
// each member and element on a line of its own, indented by `indent` spaces a level.
class JsonWriter {
public:
    JsonWriter() = default;
    explicit JsonWriter(int indent) : indent_(indent) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void key(std::string_view key) {
        string(key);
        text_ += indent_ > 0 ? ": " : ":";
        afterKey_ = true;
    }
    template <class T> void field(std::string_view key, const T& value) {
        this->key(key);
        Json::encode(*this, value);
    }
    // Escapes the quote, the backslash and control characters; throws `EncodingError` for a text
    // that is not UTF-8.
    void string(std::string_view value);
    // The shortest text that reads back as the same double, with a fraction or an exponent.
    void number(double value);
    void number(std::int64_t value);
    void number(std::uint64_t value);
    void boolean(bool value);
    void value(const JsonValue& tree);
    // A value's text as `JsonReader::rawValue` gave it, written as it stands.
    void verbatim(std::string_view text);

    std::string take() { return std::move(text_); }

private:
    void separate();
    void open(char bracket) {
        separate();
        text_ += bracket;
        ++depth_;
        first_ = true;
    }
    void close(char bracket);
    void newline();

    std::string text_;
    int indent_ = 0;
    int depth_ = 0;
    bool first_ = true;
    bool afterKey_ = false;
};

namespace Json {

// A failure of the text itself, which no field holds back.
class TextError : public DecodingError {
public:
    using DecodingError::DecodingError;
};

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

// One key of an object read by `readObject`. Its value is decoded when the key comes and a
// failure kept until `take`, so that a later copy of the key replaces it and failures come in
// the order the decoder takes its fields. A `Field<std::optional<T>>` is absent or null as none.
template <class T> class Field {
public:
    explicit Field(std::string_view key) : key_(key) {}

    std::string_view key() const { return key_; }

    void read(JsonReader& in) {
        value_.reset();
        failure_ = nullptr;
        present_ = true;
        const std::size_t depth = in.depth();
        try {
            if constexpr (IsOptional<T>::value) {
                if (!in.null())
                    value_.emplace(decode<typename T::value_type>(in));
                else
                    value_.emplace();
            } else {
                value_.emplace(decode<T>(in));
            }
        } catch (const TextError&) {
            throw;
        } catch (const DecodingError& error) {
            failure_ = std::make_exception_ptr(
                DecodingError(error.kind(), std::string(key_) + ": " + error.what()));
        } catch (...) {
            failure_ = std::current_exception();
        }
        if (failure_)
            in.skipRest(depth);
    }

    T take() {
        if (failure_)
            std::rethrow_exception(failure_);
        if (!present_) {
            if constexpr (IsOptional<T>::value)
                return std::nullopt;
            throw DecodingError(DecodingError::Kind::keyNotFound,
                                "missing key \"" + std::string(key_) + "\"");
        }
        return std::move(*value_);
    }

private:
    std::string_view key_;
    std::optional<T> value_;
    std::exception_ptr failure_;
    bool present_ = false;
};

// Reads an object into its fields.
template <class... Fields> void readObject(JsonReader& in, Fields&... fields) {
    in.beginObject();
    std::string_view key;
    while (in.nextKey(key))
        if (!((key == fields.key() && (fields.read(in), true)) || ...))
            in.skipValue();
}

template <class T> std::string write(const T& value) {
    JsonWriter out;
    encode(out, value);
    return out.take();
}

template <class T> T read(std::string_view text) {
    JsonReader in(text);
    std::optional<T> value;
    in.whole([&] { value.emplace(decode<T>(in)); });
    return std::move(*value);
}

} // namespace Json

template <> struct JsonCodec<bool> {
    static void encode(JsonWriter& out, bool value) { out.boolean(value); }
    static bool decode(JsonReader& in) { return in.boolean(); }
};

std::string numberText(const JsonNumber& number);

template <std::integral Int>
requires(!std::same_as<Int, bool>) struct JsonCodec<Int> {
    static void encode(JsonWriter& out, Int value) {
        if constexpr (std::numeric_limits<Int>::is_signed)
            out.number(static_cast<std::int64_t>(value));
        else
            out.number(static_cast<std::uint64_t>(value));
    }
    static Int decode(JsonReader& in) {
        const JsonNumber number = in.number("an integer");
        switch (number.form) {
        case JsonNumber::Form::unsignedInteger:
            if (number.unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<Int>::max()))
                Json::throwDataCorrupted("integer " + numberText(number) + " out of range");
            return static_cast<Int>(number.unsignedValue);
        case JsonNumber::Form::negativeInteger:
            if (number.negativeValue < 0 && !std::numeric_limits<Int>::is_signed)
                Json::throwDataCorrupted("negative integer " + numberText(number) +
                                         " for an unsigned value");
            if (!std::in_range<Int>(number.negativeValue))
                Json::throwDataCorrupted("integer " + numberText(number) + " out of range");
            return static_cast<Int>(number.negativeValue);
        case JsonNumber::Form::floating:
            break;
        }
        Json::throwDataCorrupted("number " + numberText(number) + " is not an integer");
    }
};

template <> struct JsonCodec<double> {
    static void encode(JsonWriter& out, double value) { out.number(value); }
    static double decode(JsonReader& in) {
        const JsonNumber number = in.number();
        switch (number.form) {
        case JsonNumber::Form::unsignedInteger:
            return static_cast<double>(number.unsignedValue);
        case JsonNumber::Form::negativeInteger:
            return static_cast<double>(number.negativeValue);
        case JsonNumber::Form::floating:
            break;
        }
        return number.floating;
    }
};

template <> struct JsonCodec<std::string> {
    static void encode(JsonWriter& out, const std::string& value) { out.string(value); }
    static std::string decode(JsonReader& in) { return in.string(); }
};

template <> struct JsonCodec<JsonValue> {
    static void encode(JsonWriter& out, const JsonValue& value) { out.value(value); }
    static JsonValue decode(JsonReader& in);
};

template <class T> struct JsonCodec<std::vector<T>> {
    static void encode(JsonWriter& out, const std::vector<T>& values) {
        out.beginArray();
        for (const auto& value : values)
            Json::encode(out, value);
        out.endArray();
    }
    static std::vector<T> decode(JsonReader& in) {
        std::vector<T> values;
        in.beginArray();
        while (in.nextElement())
            values.push_back(Json::decode<T>(in));
        return values;
    }
};

// Written in the set's order so that equal sets give equal bytes; a repeated entry collapses.
template <class T> struct JsonCodec<std::set<T>> {
    static void encode(JsonWriter& out, const std::set<T>& values) {
        out.beginArray();
        for (const auto& value : values)
            Json::encode(out, value);
        out.endArray();
    }
    static std::set<T> decode(JsonReader& in) {
        std::set<T> values;
        in.beginArray();
        while (in.nextElement())
            values.insert(Json::decode<T>(in));
        return values;
    }
};

} // namespace DewlightPlatform
