/*
 * Checks RozivSettings: the bounds its constructor enforces, its defaults, the raw values of its
 * enums, and its JSON form. withHours builds settings that vary only the working hours and
 * weekdays. A bad value there throws invalidSettings. In JSON, decoding failures (missing key,
 * wrong type, out-of-range raw value) are told apart from values that decode but break the bounds,
 * which surface as the DomainError. The encoded defaults form one fixed text that several tests
 * parse and edit one key at a time.
 */
#include "core/RozivSettings.h"

#include "core/CupVolume.h"
#include "core/ReminderInterval.h"
#include "core/Weekday.h"
#include "tests/core/Expect.h"

#include <gtest/gtest.h>
#include <optional>

using namespace DewlightCore;
using DewlightCoreTesting::throwsDecodingError;
using DewlightCoreTesting::throwsDomainError;
using Kind = DecodingError::Kind;

namespace {

// Every field except the hours and weekdays takes its default value, so only those two can make
// construction fail.
RozivSettings withHours(std::int64_t start, std::int64_t end,
                        std::set<Weekday> days = {Weekday::monday}) {
    return RozivSettings(true, std::move(days), start, end, CupVolume::ml250,
                         ReminderInterval::minutes60, false);
}

TEST(RozivSettingsBounds, WorkingHours) {
    struct Case {
        std::int64_t start, end;
        bool valid;
    };
    // Valid rows keep both ends on the half hour, the start from 300 to 780, the end from 600 to
    // 1410, and at least 60 minutes apart. Each invalid row breaks one of these at its edge: for
    // example 810 as a start, 1395 or 1440 as an end, or a span of only 30.
    const Case cases[] = {
        {300, 600, true},  {299, 600, false}, {301, 600, false},  {810, 1080, false},
        {780, 1080, true}, {540, 1410, true}, {540, 1440, false}, {540, 1395, false},
        {780, 840, true},  {780, 810, false}, {600, 600, false},  {660, 600, false},
        {300, 570, false}, {570, 1080, true}, {300, 1410, true},  {0, 600, false},
        {-30, 600, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "-" << c.end);
        if (c.valid) {
            // Caught here, so that a refused valid row fails under its own trace.
            std::optional<RozivSettings> settings;
            EXPECT_NO_THROW(settings.emplace(withHours(c.start, c.end)));
            if (settings) {
                EXPECT_EQ(settings->startMinute(), c.start);
                EXPECT_EQ(settings->endMinute(), c.end);
            }
        } else {
            EXPECT_TRUE(throwsDomainError([&] { withHours(c.start, c.end); },
                                          DomainError::invalidSettings()));
        }
    }
}

TEST(RozivSettingsBounds, AtLeastOneWeekday) {
    // An empty weekday set is refused, while a single day is enough.
    EXPECT_TRUE(
        throwsDomainError([] { withHours(540, 1080, {}); }, DomainError::invalidSettings()));
    EXPECT_EQ(withHours(540, 1080, {Weekday::sunday}).weekdays(),
              std::set<Weekday>{Weekday::sunday});
}

TEST(RozivSettingsDefaults, WeekdaysNineToSix) {
    const auto settings = RozivSettings::defaults();
    EXPECT_TRUE(settings.remindersEnabled());
    // Monday to Friday, 9:00 to 18:00 as minutes from midnight, with reminders on and no launch at
    // login.
    EXPECT_EQ(settings.weekdays(),
              (std::set<Weekday>{Weekday::monday, Weekday::tuesday, Weekday::wednesday,
                                 Weekday::thursday, Weekday::friday}));
    EXPECT_EQ(settings.startMinute(), 540);
    EXPECT_EQ(settings.endMinute(), 1080);
    EXPECT_EQ(settings.cupVolume(), CupVolume::ml250);
    EXPECT_EQ(settings.interval(), ReminderInterval::minutes60);
    EXPECT_FALSE(settings.openAtLogin());
}

TEST(RozivSettingsEnums, RawValuesInDeclarationOrder) {
    // Weekday raw values run 1 to 7, so 0 and 8 map to no case.
    EXPECT_EQ(rawValue(allCases<Weekday>().front()), 1);
    EXPECT_EQ(rawValue(allCases<Weekday>().back()), 7);
    EXPECT_EQ(fromRawValue<Weekday>(0), std::nullopt);
    EXPECT_EQ(fromRawValue<Weekday>(8), std::nullopt);

    std::vector<std::int64_t> volumes;
    for (const auto volume : allCases<CupVolume>())
        volumes.push_back(rawValue(volume));
    // CupVolume's raw value is its millilitres, and 450 is not among them.
    EXPECT_EQ(volumes, (std::vector<std::int64_t>{150, 200, 250, 300, 350, 400, 500}));
    EXPECT_EQ(fromRawValue<CupVolume>(450), std::nullopt);

    std::vector<double> spans;
    for (const auto interval : allCases<ReminderInterval>())
        spans.push_back(seconds(interval));
    // ReminderInterval's raw value is written in minutes (minutes60 encodes as 60), and seconds
    // turns it into 1800 to 7200. 15 is not a valid raw value.
    EXPECT_EQ(spans, (std::vector<double>{1800, 2700, 3600, 5400, 7200}));
    EXPECT_EQ(fromRawValue<ReminderInterval>(15), std::nullopt);
}

// The exact encoding of the defaults, with keys in a fixed order and weekdays as ascending raw
// values 2 to 6.
constexpr const char* defaultsText =
    R"({"remindersEnabled":true,"weekdays":[2,3,4,5,6],"startMinute":540,"endMinute":1080,)"
    R"("cupVolume":250,"interval":60,"openAtLogin":false})";

TEST(RozivSettingsJson, DefaultsRoundTripInKeyOrder) {
    const auto text = Json::serialize(Json::encode(RozivSettings::defaults()));
    // The comparison is on the serialized string, so key order and spacing are part of the
    // contract.
    EXPECT_EQ(text, defaultsText);
    EXPECT_EQ(Json::decode<RozivSettings>(Json::parse(text)), RozivSettings::defaults());
}

TEST(RozivSettingsJson, RepeatedWeekdaysCollapse) {
    auto json = Json::parse(defaultsText);
    // Duplicates collapse into the set: 2, 2, 3 decode to Monday and Tuesday.
    json["weekdays"] = Json::parse("[2, 2, 3]");
    EXPECT_EQ(Json::decode<RozivSettings>(json).weekdays(),
              (std::set<Weekday>{Weekday::monday, Weekday::tuesday}));
}

TEST(RozivSettingsJson, EveryKeyIsRequired) {
    for (const char* key : {"remindersEnabled", "weekdays", "startMinute", "endMinute", "cupVolume",
                            "interval", "openAtLogin"}) {
        SCOPED_TRACE(key);
        // Parsed afresh on each pass, so only one key is missing at a time.
        auto json = Json::parse(defaultsText);
        json.erase(key);
        EXPECT_TRUE(
            throwsDecodingError([&] { Json::decode<RozivSettings>(json); }, Kind::keyNotFound));
    }
}

TEST(RozivSettingsJson, BadValues) {
    struct Case {
        const char* key;
        const char* value;
        std::optional<Kind> decoding; // none: the bounds refuse it
    };
    // A kind means decoding itself fails. 250.0 and 540.5 are not integers, and 2^63 does not fit
    // in 64 signed bits. Rows without a kind decode and are refused by the bounds instead. -2^63
    // fits the integer type but lies far below any allowed end.
    const Case cases[] = {
        {"cupVolume", "450", Kind::dataCorrupted},
        {"cupVolume", "250.0", Kind::dataCorrupted},
        {"interval", "61", Kind::dataCorrupted},
        {"weekdays", "[8]", Kind::dataCorrupted},
        {"weekdays", "[0, 2]", Kind::dataCorrupted},
        {"weekdays", "[true]", Kind::typeMismatch},
        {"weekdays", "2", Kind::typeMismatch},
        {"startMinute", "true", Kind::typeMismatch},
        {"startMinute", "540.5", Kind::dataCorrupted},
        {"startMinute", "9223372036854775808", Kind::dataCorrupted},
        {"remindersEnabled", "1", Kind::typeMismatch},
        {"openAtLogin", "null", Kind::typeMismatch},
        {"weekdays", "[]", std::nullopt},
        {"startMinute", "299", std::nullopt},
        {"endMinute", "1440", std::nullopt},
        {"endMinute", "-9223372036854775808", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << ": " << c.value);
        auto json = Json::parse(defaultsText);
        json[c.key] = Json::parse(c.value);
        if (c.decoding)
            EXPECT_TRUE(
                throwsDecodingError([&] { Json::decode<RozivSettings>(json); }, *c.decoding));
        else
            EXPECT_TRUE(throwsDomainError([&] { Json::decode<RozivSettings>(json); },
                                          DomainError::invalidSettings()));
    }
}

// A missing key and a broken bound together report keyNotFound, so the bounds are only checked
// after every key has decoded.
TEST(RozivSettingsJson, AMissingKeyIsReportedBeforeBrokenBounds) {
    auto json = Json::parse(defaultsText);
    json["startMinute"] = 299;
    json.erase("openAtLogin");
    EXPECT_TRUE(throwsDecodingError([&] { Json::decode<RozivSettings>(json); }, Kind::keyNotFound));
}

} // namespace
