#include "platform/json/Json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace DewlightPlatform::Json {

namespace {

// The library's own tree builder, refusing to open an array or object deeper than the limit.
// The reader keeps its nesting on the heap; what recurses is every later use of the tree. The
// library's parse has no depth limit, and its callback reader searches a container's members
// each time one of them ends, which is quadratic for a ledger's array of drinks.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<JsonValue> {
public:
    using Base = nlohmann::detail::json_sax_dom_parser<JsonValue>;
    explicit DepthLimitedBuilder(JsonValue& root) : Base(root) {}

    bool start_object(std::size_t size) {
        enter();
        return Base::start_object(size);
    }
    bool end_object() {
        --depth_;
        return Base::end_object();
    }
    bool start_array(std::size_t size) {
        enter();
        return Base::start_array(size);
    }
    bool end_array() {
        --depth_;
        return Base::end_array();
    }

private:
    void enter() {
        if (++depth_ > maximumDepth)
            throw DecodingError(DecodingError::Kind::malformed,
                                "nested deeper than " + std::to_string(maximumDepth) + " levels");
    }

    std::size_t depth_ = 0;
};

} // namespace

JsonValue parse(std::string_view text) {
    // The library's reader ends the text at a NUL byte, so a document followed by one and more
    // bytes would pass as one value; JSON text holds no NUL byte anywhere.
    if (text.find('\0') != std::string_view::npos)
        throw DecodingError(DecodingError::Kind::malformed, "a NUL byte in JSON text");
    try {
        JsonValue result;
        DepthLimitedBuilder builder(result);
        // Strict: the value must be the whole text. Errors are thrown as the library's parse does.
        if (!JsonValue::sax_parse(text.begin(), text.end(), &builder))
            throw DecodingError(DecodingError::Kind::malformed, "not JSON text");
        return result;
    } catch (const JsonValue::parse_error& error) {
        throw DecodingError(DecodingError::Kind::malformed, error.what());
    } catch (const JsonValue::out_of_range& error) {
        // A number beyond every double (1e309).
        throw DecodingError(DecodingError::Kind::dataCorrupted, error.what());
    } catch (const JsonValue::exception& error) {
        throw DecodingError(DecodingError::Kind::malformed, error.what());
    }
}

std::string serialize(const JsonValue& value) {
    return value.dump();
}

const JsonValue& at(const JsonValue& object, std::string_view key) {
    if (!object.is_object())
        throwTypeMismatch("an object", object);
    const auto found = object.find(key);
    if (found == object.end())
        throw DecodingError(DecodingError::Kind::keyNotFound,
                            "missing key \"" + std::string(key) + "\"");
    return *found;
}

void throwTypeMismatch(const char* expected, const JsonValue& found) {
    throw DecodingError(DecodingError::Kind::typeMismatch,
                        std::string("expected ") + expected + ", found " + found.type_name());
}

void throwDataCorrupted(const std::string& message) {
    throw DecodingError(DecodingError::Kind::dataCorrupted, message);
}

} // namespace DewlightPlatform::Json

namespace DewlightPlatform {

void JsonWriter::string(std::string_view value) {
    separate();
    // Printable ASCII needs no escape; anything else takes the library's escapes and its refusal
    // of a text that is not UTF-8.
    const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
        return c >= 0x20 && c != '"' && c != '\\' && static_cast<unsigned char>(c) < 0x80;
    });
    if (plain) {
        text_ += '"';
        text_ += value;
        text_ += '"';
    } else {
        text_ += JsonValue(std::string(value)).dump();
    }
}

void JsonWriter::number(double value) {
    separate();
    if (!std::isfinite(value)) {
        text_ += "null"; // as the library writes it
        return;
    }
    std::array<char, 64> buffer{};
    char* end = nlohmann::detail::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    text_.append(buffer.data(), end);
}

void JsonWriter::number(std::int64_t value) {
    separate();
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    text_.append(buffer.data(), result.ptr);
}

void JsonWriter::number(std::uint64_t value) {
    separate();
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    text_.append(buffer.data(), result.ptr);
}

void JsonWriter::boolean(bool value) {
    separate();
    text_ += value ? "true" : "false";
}

void JsonWriter::value(const JsonValue& tree) {
    separate();
    text_ += tree.dump();
}

} // namespace DewlightPlatform
