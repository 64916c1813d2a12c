/*
 * Reads and writes JSON text. JsonReader is a pull reader over one text: kind() peeks at the next
 * value, and the typed reads (boolean, string, number, beginObject/nextKey,
 * beginArray/nextElement) consume it. depth_, isObject_, empty_ and pending_ track where the
 * reader stands, so skipRest() and whole() can step over whatever a decoder left unread.
 * JsonCodec<JsonValue> builds a tree on top of the reader. JsonWriter appends to text_, and
 * separate() places commas, newlines and indentation before each item. The Json helpers wrap both
 * and throw DecodingError for mismatched or missing data.
 */
#include "platform/json/Json.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace DewlightPlatform {

namespace {

using Kind = DecodingError::Kind;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A number beyond what from_chars gives (an overflow or an underflow), as strtod rounds it: to
// an infinity, which is refused, or towards zero. strtod follows the locale's decimal point, so
// it reads in the C locale.
double outOfRange(const char* first, const char* last) {
    // Created once on the first call and kept for the rest of the process, whatever the global
    // locale is.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    // Copied so that strtod_l sees a NUL-terminated text ending exactly at last; the view into the
    // document has no terminator there.
    const std::string text(first, last);
    return strtod_l(text.c_str(), nullptr, c);
}

// A byte that stands for itself in a string: printable ASCII but the quote and the backslash.
bool isPlain(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 0x80 and above are not plain, so they go through the UTF-8 check.
    return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\';
}

int hexDigit(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // -1 marks a byte that is not a hex digit, and unit() in scanEscape() rejects the escape on
    // it.
    return -1;
}

// Encodes one code point, never a lone surrogate and at most 0x10FFFF, as scanEscape() ensures.
// For example, U+00E9 gives 0xC3 0xA9.
void appendUtf8(std::string& out, std::uint32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// The length of the well-formed UTF-8 sequence at `at` (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0.
std::size_t utf8Length(const unsigned char* at, const unsigned char* end) {
    const unsigned char lead = *at;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 could only start overlong two-byte forms, so two-byte leads begin at 0xC2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The second byte's range closes the remaining gaps. After 0xE0 it must be at least 0xA0
        // (no overlong three-byte form). After 0xED it must be at most 0x9F (no surrogates). After
        // 0xF0 it must be at least 0x90, and after 0xF4 at most 0x8F (nothing above U+10FFFF).
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // Also refuses a sequence cut off by the end of the text.
    if (static_cast<std::size_t>(end - at) < length || at[1] < low || at[1] > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (at[i] < 0x80 || at[i] > 0xBF)
            return 0;
    return length;
}

} // namespace

const char* kindName(JsonKind kind) {
    switch (kind) {
    case JsonKind::null:
        return "null";
    case JsonKind::boolean:
        return "boolean";
    case JsonKind::number:
        return "number";
    case JsonKind::string:
        return "string";
    case JsonKind::array:
        return "array";
    case JsonKind::object:
        return "object";
    }
    // Reached only for a value outside the enumeration.
    return "value";
}

JsonReader::JsonReader(std::string_view text)
    : begin_(text.data()), at_(text.data()), end_(text.data() + text.size()) {
    // JSON text holds no NUL byte anywhere; one is refused before anything else is looked at.
    if (text.find('\0') != std::string_view::npos)
        malformed("a NUL byte in the text");
    // A leading UTF-8 byte order mark is skipped. begin_ still points before it, so the byte
    // offsets in error messages count it.
    if (text.starts_with("\xEF\xBB\xBF"))
        at_ += 3;
}

void JsonReader::malformed(const char* what) const {
    // The offset is where at_ stands when the error is found, counted from the text's first byte.
    throw Json::TextError(Kind::malformed,
                          "malformed JSON at byte " + std::to_string(at_ - begin_) + ": " + what);
}

// The next byte that is not whitespace, not taken; NUL at the end of the text, which is no
// JSON byte anywhere.
char JsonReader::next() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t'))
        ++at_;
    return at_ == end_ ? '\0' : *at_;
}

// Only the first byte is looked at. "tx" counts as a boolean here and fails later in literal(),
// and "-" or a digit counts as a number that scanNumber() then checks.
JsonKind JsonReader::kind() {
    const char c = next();
    switch (c) {
    case '{':
        return JsonKind::object;
    case '[':
        return JsonKind::array;
    case '"':
        return JsonKind::string;
    case 't':
    case 'f':
        return JsonKind::boolean;
    case 'n':
        return JsonKind::null;
    case '-':
        return JsonKind::number;
    default:
        if (isDigit(c))
            return JsonKind::number;
        // malformed() throws, so control never falls off the end of the switch.
        malformed(at_ == end_ ? "the text ends where a value belongs" : "no value here");
    }
}

void JsonReader::literal(std::string_view word) {
    // Compares against the rest of the text, so a literal cut off by the end is refused rather
    // than read past.
    if (!std::string_view(at_, static_cast<std::size_t>(end_ - at_)).starts_with(word))
        malformed("no such literal");
    at_ += word.size();
    // A value has now been consumed, so the slot opened by nextKey() or nextElement() is filled.
    pending_ = false;
}

bool JsonReader::boolean() {
    const JsonKind found = kind();
    if (found != JsonKind::boolean)
        Json::throwTypeMismatch("a boolean", kindName(found));
    // kind() leaves at_ on the value's first byte, so 't' or 'f' picks the word to match.
    const bool value = *at_ == 't';
    literal(value ? "true" : "false");
    return value;
}

bool JsonReader::null() {
    // Unlike the other reads, a non-null value is not an error here: false is returned and nothing
    // is consumed.
    if (kind() != JsonKind::null)
        return false;
    literal("null");
    return true;
}

std::string JsonReader::string() {
    const JsonKind found = kind();
    if (found != JsonKind::string)
        Json::throwTypeMismatch("a string", kindName(found));
    return std::string(scanString());
}

// Reads the string at `at_` (its opening quote): a view into the text when it holds no escape,
// else into `unescaped_`.
std::string_view JsonReader::scanString() {
    ++at_;
    const char* start = at_;
    bool escaped = false;
    while (true) {
        const char* plain = at_;
        while (at_ != end_ && isPlain(*at_))
            ++at_;
        // Once an escape has been seen, every later run is copied too. Before that nothing is
        // copied, so a string without escapes needs no copy.
        if (escaped)
            unescaped_.append(plain, at_);
        if (at_ == end_)
            malformed("the text ends inside a string");
        if (*at_ == '"')
            break;
        if (*at_ == '\\') {
            if (!escaped) {
                // On the first escape, the plain bytes read so far are copied in before the
                // escape's own bytes.
                unescaped_.assign(start, at_);
                escaped = true;
            }
            scanEscape();
            continue;
        }
        // A byte below 0x20 may appear only escaped, never raw.
        if (static_cast<unsigned char>(*at_) < 0x20)
            malformed("a control character in a string");
        // Anything at or above 0x80 must be a whole UTF-8 sequence, and its bytes are kept as they
        // are.
        const std::size_t length = utf8Length(reinterpret_cast<const unsigned char*>(at_),
                                              reinterpret_cast<const unsigned char*>(end_));
        if (length == 0)
            malformed("a string that is not UTF-8");
        if (escaped)
            unescaped_.append(at_, length);
        at_ += length;
    }
    // A view into unescaped_ holds only until the next string is read, because every escaped
    // string reuses that buffer.
    const std::string_view text =
        escaped ? std::string_view(unescaped_) : std::string_view(start, at_ - start);
    ++at_;
    pending_ = false;
    return text;
}

// Reads the escape at `at_` into `unescaped_`: a pair of \u escapes for a character beyond the
// basic plane, never half of one.
void JsonReader::scanEscape() {
    const auto unit = [this] {
        if (end_ - at_ < 6 || at_[0] != '\\' || at_[1] != 'u')
            return -1;
        int value = 0;
        for (int i = 2; i < 6; ++i) {
            const int digit = hexDigit(at_[i]);
            if (digit < 0)
                return -1;
            value = value * 16 + digit;
        }
        at_ += 6;
        return value;
    };
    // A backslash as the text's last byte has no escape letter after it.
    if (end_ - at_ < 2)
        malformed("the text ends inside a string");
    const char kind = at_[1];
    if (kind != 'u') {
        // The letter's position in "from" picks the byte at the same position in "to": n is at
        // position 5 and gives a newline.
        const std::string_view from = "\"\\/bfnrt";
        const std::string_view to = "\"\\/\b\f\n\r\t";
        const auto found = from.find(kind);
        if (found == std::string_view::npos)
            malformed("no such escape");
        unescaped_ += to[found];
        at_ += 2;
        return;
    }
    const int first = unit();
    if (first < 0)
        malformed("a \\u escape needs four hexadecimal digits");
    std::uint32_t point = static_cast<std::uint32_t>(first);
    if (first >= 0xDC00 && first <= 0xDFFF)
        malformed("a low surrogate without its high one");
    if (first >= 0xD800 && first <= 0xDBFF) {
        const int second = unit();
        if (second < 0xDC00 || second > 0xDFFF)
            malformed("a high surrogate without its low one");
        point = 0x10000 + ((point - 0xD800) << 10) + (static_cast<std::uint32_t>(second) - 0xDC00);
    }
    appendUtf8(unescaped_, point);
}

JsonNumber JsonReader::number(const char* expected) {
    const JsonKind found = kind();
    if (found != JsonKind::number)
        Json::throwTypeMismatch(expected, kindName(found));
    return scanNumber();
}

// RFC 8259's number, kept as nlohmann's reader keeps it: an integer as one when it fits in 64
// bits, else as the nearest double; a double beyond every finite one is refused.
JsonNumber JsonReader::scanNumber() {
    const char* start = at_;
    const auto digits = [this] {
        // Every part that needs digits needs at least one, so "1." and "1e" are refused.
        if (at_ == end_ || !isDigit(*at_))
            malformed("a number needs a digit here");
        while (at_ != end_ && isDigit(*at_))
            ++at_;
    };
    const bool negative = *at_ == '-';
    if (negative)
        ++at_;
    // A leading zero stands alone: in "012" the number read is just "0".
    if (at_ != end_ && *at_ == '0')
        ++at_;
    else
        digits();
    bool integer = true;
    if (at_ != end_ && *at_ == '.') {
        ++at_;
        digits();
        integer = false;
    }
    if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
        ++at_;
        if (at_ != end_ && (*at_ == '+' || *at_ == '-'))
            ++at_;
        digits();
        integer = false;
    }
    pending_ = false;
    JsonNumber number;
    if (integer) {
        // An integer that from_chars cannot hold in 64 bits, such as 18446744073709551616, falls
        // through and is read as a double instead.
        const auto parsed = negative ? std::from_chars(start, at_, number.negativeValue)
                                     : std::from_chars(start, at_, number.unsignedValue);
        if (parsed.ec == std::errc()) {
            number.form =
                negative ? JsonNumber::Form::negativeInteger : JsonNumber::Form::unsignedInteger;
            return number;
        }
    }
    number.form = JsonNumber::Form::floating;
    if (std::from_chars(start, at_, number.floating).ec != std::errc())
        number.floating = outOfRange(start, at_);
    // The kind is dataCorrupted, not malformed, because the text is valid JSON that holds a number
    // no double can represent.
    if (!std::isfinite(number.floating))
        throw Json::TextError(Kind::dataCorrupted,
                              "number " + std::string(start, at_) + " is beyond every double");
    return number;
}

void JsonReader::open(bool object) {
    // Nesting stops at maximumDepth, so depth_ never passes it. Level 0 is outside every
    // container, and level 1 is the first container opened.
    if (depth_ == Json::maximumDepth)
        malformed("nested deeper than the limit");
    ++at_;
    ++depth_;
    isObject_[depth_] = object;
    // empty_ tells the next nextKey() or nextElement() whether a comma must come first.
    empty_[depth_] = true;
    pending_ = false;
}

void JsonReader::close() {
    ++at_;
    --depth_;
    pending_ = false;
}

void JsonReader::beginObject() {
    const JsonKind found = kind();
    if (found != JsonKind::object)
        Json::throwTypeMismatch("an object", kindName(found));
    open(true);
}

bool JsonReader::nextKey(std::string_view& key) {
    char c = next();
    if (c == '}') {
        close();
        return false;
    }
    // After the first member a comma must come before the next key, so {"a":1 "b":2} fails here.
    if (!empty_[depth_]) {
        if (c != ',')
            malformed("expected ',' or '}'");
        ++at_;
        c = next();
    }
    if (c != '"')
        malformed("expected a key");
    key = scanString();
    if (next() != ':')
        malformed("expected ':'");
    ++at_;
    empty_[depth_] = false;
    // pending_ marks that this member's value is still unread, which skipRest() relies on.
    pending_ = true;
    return true;
}

void JsonReader::beginArray() {
    const JsonKind found = kind();
    if (found != JsonKind::array)
        Json::throwTypeMismatch("an array", kindName(found));
    open(false);
}

bool JsonReader::nextElement() {
    const char c = next();
    if (c == ']') {
        close();
        return false;
    }
    if (!empty_[depth_]) {
        if (c != ',')
            malformed("expected ',' or ']'");
        ++at_;
    }
    empty_[depth_] = false;
    pending_ = true;
    return true;
}

// Containers are walked member by member, and each loop ends once nextKey() or nextElement() has
// closed its container.
void JsonReader::skipValue() {
    std::string_view key;
    switch (kind()) {
    case JsonKind::object:
        beginObject();
        while (nextKey(key))
            skipValue();
        break;
    case JsonKind::array:
        beginArray();
        while (nextElement())
            skipValue();
        break;
    case JsonKind::string:
        scanString();
        break;
    case JsonKind::number:
        scanNumber();
        break;
    case JsonKind::boolean:
        boolean();
        break;
    case JsonKind::null:
        null();
        break;
    }
}

// kind() first skips whitespace, so the view starts at the value's first byte. It ends right after
// the value, for example "[1, 2]" whole, still escaped and unparsed.
std::string_view JsonReader::rawValue() {
    kind();
    const char* start = at_;
    skipValue();
    return {start, static_cast<std::size_t>(at_ - start)};
}

// Reads on from wherever a decoder stopped until the reader is back at depth. An unread member
// value is skipped first, then each open container is walked to its closing bracket.
void JsonReader::skipRest(std::size_t depth) {
    std::string_view key;
    while (true) {
        if (pending_)
            skipValue();
        if (depth_ <= depth)
            return;
        // Either gives the next value, skipped above, or closes the container.
        if (isObject_[depth_])
            nextKey(key);
        else
            nextElement();
    }
}

// Runs read over the whole text and requires nothing but whitespace after it. A syntax error is
// rethrown as it is. Any other error first has the rest of the text skipped, so a broken or
// overlong text reports its syntax error instead of the original one.
void JsonReader::whole(const std::function<void()>& read) {
    try {
        read();
    } catch (const Json::TextError&) {
        throw;
    } catch (...) {
        skipRest(0);
        if (next() != '\0' || at_ != end_)
            malformed("more after the value");
        throw;
    }
    if (next() != '\0' || at_ != end_)
        malformed("more after the value");
}

JsonValue JsonCodec<JsonValue>::decode(JsonReader& in) {
    switch (in.kind()) {
    case JsonKind::object: {
        JsonValue object = JsonValue::object();
        in.beginObject();
        std::string_view key;
        while (in.nextKey(key)) {
            // A key given twice keeps its first place and its last value.
            std::string name(key);
            object[name] = decode(in);
        }
        return object;
    }
    case JsonKind::array: {
        JsonValue array = JsonValue::array();
        in.beginArray();
        while (in.nextElement())
            array.push_back(decode(in));
        return array;
    }
    case JsonKind::string:
        return in.string();
    case JsonKind::number: {
        const JsonNumber number = in.number();
        switch (number.form) {
        case JsonNumber::Form::unsignedInteger:
            return number.unsignedValue;
        case JsonNumber::Form::negativeInteger:
            return number.negativeValue;
        case JsonNumber::Form::floating:
            break;
        }
        return number.floating;
    }
    case JsonKind::boolean:
        return in.boolean();
    case JsonKind::null:
        in.null();
        // Consumes the literal; the tree value is the null returned after the switch.
        break;
    }
    return nullptr;
}

// Integers keep their exact digits; only a floating number goes through Json::write.
std::string numberText(const JsonNumber& number) {
    switch (number.form) {
    case JsonNumber::Form::unsignedInteger:
        return std::to_string(number.unsignedValue);
    case JsonNumber::Form::negativeInteger:
        return std::to_string(number.negativeValue);
    case JsonNumber::Form::floating:
        break;
    }
    return Json::write(number.floating);
}

// Called before every item. Directly after a key nothing is added, because the value follows its
// key. Otherwise a comma comes before every item but the first at this level, and inside a
// container each item starts on a new indented line.
void JsonWriter::separate() {
    if (std::exchange(afterKey_, false))
        return;
    if (!first_)
        text_ += ',';
    first_ = false;
    if (depth_ > 0)
        newline();
}

void JsonWriter::close(char bracket) {
    --depth_;
    // An empty container closes right after its opening bracket, giving [] with no newline
    // between.
    if (!first_)
        newline();
    text_ += bracket;
    // The closed container is itself an item of its parent, so the next sibling needs a comma.
    first_ = false;
}

void JsonWriter::newline() {
    // An indent of zero or less writes everything on one line, with no indentation spaces.
    if (indent_ <= 0)
        return;
    text_ += '\n';
    // At depth 2 with an indent of 4, a line starts with 8 spaces.
    text_.append(static_cast<std::size_t>(indent_) * static_cast<std::size_t>(depth_), ' ');
}

void JsonWriter::string(std::string_view value) {
    separate();
    text_ += '"';
    // Printable ASCII needs no escape and is copied in runs: every key and id of a save passes
    // here.
    const char* at = value.data();
    const char* const end = at + value.size();
    while (at != end) {
        const char* plain = at;
        while (at != end && isPlain(*at))
            ++at;
        text_.append(plain, at);
        if (at == end)
            break;
        const auto byte = static_cast<unsigned char>(*at);
        // Valid UTF-8 is copied raw, not escaped. An invalid sequence stops the writing with an
        // EncodingError that names its offset.
        if (byte >= 0x80) {
            const std::size_t length = utf8Length(reinterpret_cast<const unsigned char*>(at),
                                                  reinterpret_cast<const unsigned char*>(end));
            if (length == 0)
                throw EncodingError("a text that is not UTF-8 at byte " +
                                    std::to_string(at - value.data()));
            text_.append(at, length);
            at += length;
            continue;
        }
        switch (byte) {
        case '"':
            text_ += "\\\"";
            break;
        case '\\':
            text_ += "\\\\";
            break;
        case '\b':
            text_ += "\\b";
            break;
        case '\f':
            text_ += "\\f";
            break;
        case '\n':
            text_ += "\\n";
            break;
        case '\r':
            text_ += "\\r";
            break;
        case '\t':
            text_ += "\\t";
            break;
        default: {
            constexpr std::string_view hex = "0123456789abcdef";
            text_ += "\\u00";
            text_ += hex[byte >> 4];
            text_ += hex[byte & 0xF];
        }
        }
        ++at;
    }
    text_ += '"';
}

// The shortest digits that read back as the value (std::to_chars), laid out as the files
// written so far have them: plain decimals while the point falls within 15 digits and no more
// than 4 places to the right (with ".0" for a whole number), else one digit, the rest as a
// fraction and an exponent of at least two digits with its sign.
void JsonWriter::number(double value) {
    separate();
    if (!std::isfinite(value)) {
        text_ += "null"; // no JSON form; the date rule keeps such values out of stored files
        return;
    }
    // The sign is written first, so the code below works on a non-negative value; -0.0 comes out
    // as "-0.0".
    if (std::signbit(value)) {
        text_ += '-';
        value = -value;
    }
    if (value == 0) {
        text_ += "0.0";
        return;
    }
    std::array<char, 32> buffer{};
    // The scientific format gives the shortest round-trip digits as d.ddde±XX, for example 1234.5
    // gives "1.2345e+03".
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::scientific);
    const std::string_view scientific(buffer.data(),
                                      static_cast<std::size_t>(written.ptr - buffer.data()));
    const auto e = scientific.find('e');
    // digits collects the significant digits without the point: "12345" for that example, and
    // exponent becomes 3.
    std::string digits(1, scientific[0]);
    if (e > 1)
        digits.append(scientific.substr(2, e - 2));
    int exponent = 0;
    // Skips a '+' before parsing the exponent; a '-' is read as part of the number.
    std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+' ? 1 : 0),
                    scientific.data() + scientific.size(), exponent);
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1; // where the point falls, counted from the first digit
    constexpr int minExponent = -4;
    constexpr int maxExponent = 15;
    // A whole number with the point inside 15 digits: 1e3 has digits "1" and n = 4, and is padded
    // to "1000.0".
    if (k <= n && n <= maxExponent) {
        text_ += digits;
        text_.append(static_cast<std::size_t>(n - k), '0');
        text_ += ".0";
    } else if (0 < n && n <= maxExponent) {
        text_.append(digits, 0, static_cast<std::size_t>(n));
        text_ += '.';
        text_.append(digits, static_cast<std::size_t>(n));
    } else if (minExponent < n && n <= 0) {
        text_ += "0.";
        text_.append(static_cast<std::size_t>(-n), '0');
        text_ += digits;
    } else {
        text_ += digits[0];
        if (k > 1) {
            text_ += '.';
            text_.append(digits, 1);
        }
        const int shown = n - 1;
        text_ += shown < 0 ? "e-" : "e+";
        const int magnitude = shown < 0 ? -shown : shown;
        if (magnitude < 10)
            text_ += '0';
        text_ += std::to_string(magnitude);
    }
}

void JsonWriter::number(std::int64_t value) {
    separate();
    std::array<char, 24> buffer{};
    // 24 bytes hold any 64-bit integer with its sign, which needs at most 20 characters.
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
    switch (tree.type()) {
    case JsonValue::value_t::object:
        beginObject();
        for (const auto& [name, member] : tree.items()) {
            key(name);
            value(member);
        }
        endObject();
        return;
    case JsonValue::value_t::array:
        beginArray();
        for (const auto& element : tree)
            value(element);
        endArray();
        return;
    case JsonValue::value_t::string:
        string(tree.get_ref<const std::string&>());
        return;
    case JsonValue::value_t::boolean:
        boolean(tree.get<bool>());
        return;
    case JsonValue::value_t::number_integer:
        number(tree.get<std::int64_t>());
        return;
    case JsonValue::value_t::number_unsigned:
        number(tree.get<std::uint64_t>());
        return;
    case JsonValue::value_t::number_float:
        number(tree.get<double>());
        return;
    case JsonValue::value_t::null:
        separate();
        text_ += "null";
        return;
    case JsonValue::value_t::binary:
    case JsonValue::value_t::discarded:
        break;
    }
    // Binary and discarded values have no JSON text.
    throw EncodingError(std::string("a tree value of kind ") + tree.type_name());
}

// Inserted as given, with only the separator before it; the text itself is not checked.
void JsonWriter::verbatim(std::string_view text) {
    separate();
    text_ += text;
}

namespace Json {

JsonValue parse(std::string_view text) {
    return read<JsonValue>(text);
}

std::string serialize(const JsonValue& value) {
    JsonWriter out;
    out.value(value);
    return out.take();
}

// A non-object throws a type mismatch naming its kind, and a missing key throws keyNotFound.
const JsonValue& at(const JsonValue& object, std::string_view key) {
    if (!object.is_object())
        throwTypeMismatch("an object", object.type_name());
    const auto found = object.find(key);
    if (found == object.end())
        throw DecodingError(Kind::keyNotFound, "missing key \"" + std::string(key) + "\"");
    return *found;
}

void throwTypeMismatch(const char* expected, const char* found) {
    throw DecodingError(Kind::typeMismatch,
                        std::string("expected ") + expected + ", found " + found);
}

void throwDataCorrupted(const std::string& message) {
    throw DecodingError(Kind::dataCorrupted, message);
}

} // namespace Json

} // namespace DewlightPlatform
