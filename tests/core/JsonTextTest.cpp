// A stored ledger read from its text: every way a file can differ from what was written, and
// what the reader makes of it. A failure of the text wins over a failure of the values in it,
// and the values fail in the order the decoders take their keys, whatever the text's order.
#include "core/LedgerShard.h"
#include "core/Versioned.h"
#include "tests/core/LedgerFixtures.h"

#include <gtest/gtest.h>
#include <string>

namespace DewlightCoreTesting {
namespace {

using Kind = DecodingError::Kind;

// Reads the text as T and names how that went: "read" on success, the decoding kind's name, or
// "domain" for a DomainError. Any other exception leaves the helper and fails the test, so a case
// can only match one of these six strings.
template <class T> std::string outcome(const std::string& text) {
    try {
        (void)Json::read<T>(text);
        return "read";
    } catch (const DecodingError& error) {
        // The kind is used as an index, so this order must follow DecodingError::Kind's
        // declarations one for one.
        const char* names[] = {"malformed", "keyNotFound", "typeMismatch", "dataCorrupted"};
        return names[int(error.kind())];
    } catch (const DomainError&) {
        return "domain";
    }
}

// Replaces only the first occurrence of from. A fragment that is not in the text records a failure
// naming it and returns the text unchanged, so a case can never quietly test the unedited ledger.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(JsonText, ReadsAStoredLedgerStrictly) {
    // The two drinks differ in id, group, kind and sequence, which gives the cases distinct
    // fragments to edit.
    const HydrationLedger ledger(
        generation(),
        {Drink{.id = "d1"}.record(),
         Drink{.id = "d2", .group = "g2", .kind = DrinkKind::sip, .sequence = 2}.record()});
    // Written through Versioned, so the text carries the version key that the last cases change.
    const std::string text = Json::write(Versioned<HydrationLedger>(ledger));
    const std::string first = R"({"id":"d1")";
    // Runs from the first "[{" through the first "}]" (the +2 keeps the closing brace and
    // bracket). With two records this is the whole drinks array, which cases swap for "[]", "{}"
    // or 7.
    const std::string drinks = text.substr(text.find("[{"), text.find("}]") - text.find("[{") + 2);
    const std::string wrongKind = replaced(text, R"("id":"d1")", R"("id":1)");
    // Drops the final brace and appends a number too large for any double. The wrong-typed id
    // comes earlier in the text, yet the expected outcome is dataCorrupted: the unreadable number
    // is a failure of the text, and that is reported before any value is decoded.
    const std::string wrongThenHuge = wrongKind.substr(0, wrongKind.size() - 1) + R"(,"x":-1e400})";
    // Edits reach the text through replaced. A repeated key keeps its last copy, and only that
    // copy is checked. Unknown keys are skipped at any depth. A missing id beats a wrong kind
    // because id is taken first. Broken text (escapes, bytes, leading zeros, depth, trailing data,
    // truncation) reads as malformed even where the values would also fail. A version other than 1
    // is refused as domain before its value is looked at.
    const struct {
        const char* name;
        std::string text;
        const char* outcome;
    } cases[] = {
        {"a valid ledger", text, "read"},
        {"no drinks", replaced(text, drinks, "[]"), "read"},
        {"a key repeated in a record, the last kept",
         replaced(text, first, R"({"kind":"sip","id":"d1")"), "read"},
        {"a broken first copy of a key, a good last one",
         replaced(text, first, R"({"id":7,"id":"d1")"), "read"},
        {"a repeated key that breaks the record", replaced(text, first, first + R"(,"id":7)"),
         "typeMismatch"},
        {"an unknown scalar key", replaced(text, first, first + R"(,"note":"x")"), "read"},
        {"an unknown nested key", replaced(text, first, first + R"(,"note":{"a":[1]})"), "read"},
        {"a missing key", replaced(text, R"(,"kind":"cup")", ""), "keyNotFound"},
        {"a missing key taken before a wrong one",
         replaced(replaced(text, R"("id":"d1",)", ""), R"("kind":"cup")", R"("kind":7)"),
         "keyNotFound"},
        {"a number as a string", replaced(text, R"("writerSequence":1)", R"("writerSequence":"1")"),
         "typeMismatch"},
        {"a fraction for a counter",
         replaced(text, R"("writerSequence":1)", R"("writerSequence":1.5)"), "dataCorrupted"},
        {"a negative counter", replaced(text, R"("writerSequence":1)", R"("writerSequence":-1)"),
         "dataCorrupted"},
        {"a counter beyond 64 bits",
         replaced(text, R"("writerSequence":1)", R"("writerSequence":18446744073709551616)"),
         "dataCorrupted"},
        {"a number beyond every double",
         replaced(text, R"("writerSequence":1)", R"("writerSequence":1e309)"), "dataCorrupted"},
        {"a number beyond every double after a wrong kind", wrongThenHuge, "dataCorrupted"},
        {"a timestamp outside its day", replaced(text, R"("timestamp":)", R"("timestamp":1,"x":)"),
         "domain"},
        {"an identity breaking its rule", replaced(text, R"("id":"d1")", R"("id":"")"), "domain"},
        {"a conflicting identity", replaced(text, R"("id":"d2")", R"("id":"d1")"), "domain"},
        {"a conflicting identity in a text cut short",
         replaced(text, R"("id":"d2")", R"("id":"d1")").substr(0, text.size() - 1), "malformed"},
        {"a null in a record", replaced(text, R"("kind":"cup")", R"("kind":null)"), "typeMismatch"},
        {"a drink that is no object", replaced(text, "[{", "[1,{"), "typeMismatch"},
        {"a nested array of drinks", replaced(text, "[{", "[[],{"), "typeMismatch"},
        {"drinks that are no array", replaced(text, drinks, "{}"), "typeMismatch"},
        {"drinks twice, the last kept", replaced(text, R"("drinks":)", R"("drinks":[],"drinks":)"),
         "read"},
        {"an escaped identity", replaced(text, R"("id":"d1")", R"("id":"\u0064\u0031")"), "read"},
        {"a lone surrogate", replaced(text, R"("id":"d1")", R"("id":"\udc00")"), "malformed"},
        {"a control character in a text", replaced(text, R"("id":"d1")", "\"id\":\"d\x01\""),
         "malformed"},
        {"bytes that are no UTF-8", replaced(text, R"("id":"d1")", "\"id\":\"d\xff\""),
         "malformed"},
        {"minus zero for a counter",
         replaced(text, R"("writerSequence":1)", R"("writerSequence":-0)"), "read"},
        {"the largest counter",
         replaced(text, R"("writerSequence":1)", R"("writerSequence":18446744073709551615)"),
         "read"},
        {"a leading zero", replaced(text, R"("writerSequence":1)", R"("writerSequence":01)"),
         "malformed"},
        {"a day as an integer", replaced(text, R"("workday":86400.0)", R"("workday":86400)"),
         "read"},
        {"a byte order mark first", "\xEF\xBB\xBF" + text, "read"},
        {"half a byte order mark", "\xEF\xBB" + text, "malformed"},
        {"a nesting deeper than the limit",
         replaced(text, R"({"version":1)",
                  R"({"deep":)" + std::string(100, '[') + std::string(100, ']') +
                      R"(,"version":1)"),
         "malformed"},
        {"trailing text", text + "x", "malformed"},
        {"a NUL byte after the value", text + std::string(1, '\0') + "x", "malformed"},
        {"cut short", text.substr(0, text.size() - 3), "malformed"},
        {"another version", replaced(text, R"("version":1)", R"("version":2)"), "domain"},
        {"another version whose value does not read",
         replaced(replaced(text, R"("version":1)", R"("version":2)"), drinks, "7"), "domain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The trace names the failing row, because every row shares this one assertion.
        EXPECT_EQ(outcome<Versioned<HydrationLedger>>(c.text), c.outcome);
    }
    // Beyond the outcome strings, the valid text must give back a ledger equal to the one written,
    // so the round trip keeps every field.
    EXPECT_EQ(Json::read<Versioned<HydrationLedger>>(text).value(), ledger);
}

TEST(JsonText, ReadsShards) {
    const HydrationLedger ledger(generation(), {Drink{.id = "d1"}.record()});
    // A shard ties the ledger to a day and to writer "writerA", and the edit below targets that
    // writer.
    const LedgerShard shard(ledger, day(1), writerId("writerA"));
    const std::string text = Json::write(shard);
    // Reading and writing again must reproduce the text byte for byte, not just an equal value.
    EXPECT_EQ(Json::write(Json::read<LedgerShard>(text)), text);
    // The changed writer still decodes, but the shard refuses it when its values are checked, so
    // the failure is domain rather than a decoding kind.
    EXPECT_EQ(outcome<LedgerShard>(replaced(text, R"("writer":"writerA")", R"("writer":"other")")),
              "domain");
}

} // namespace
} // namespace DewlightCoreTesting
