#include "platform/calendar/ZoneRules.h"

#include "platform/calendar/HostTimeZone.h"
#include "tests/support/SystemZones.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <unicode/timezone.h>
#include <vector>

using namespace DewlightPlatform;
using DewlightTesting::cLocalTimes;
namespace fs = std::filesystem;

namespace {

// 2028-01-01 00:00 UTC: a leap year, so that rules counting 29 February show it.
constexpr std::int64_t year2028 = 1830297600;
constexpr std::int64_t year2039 = 2177452800;
constexpr std::int64_t year2101 = 4133980800;

// Every half hour of 2028 and of 2039, with the turn of each year.
std::vector<std::int64_t> halfHours() {
    std::vector<std::int64_t> moments;
    for (const std::int64_t start : {year2028, year2039})
        for (std::int64_t at = start - 15 * 86400; at < start + 381 * 86400; at += 1800)
            moments.push_back(at);
    return moments;
}

std::int32_t icuOffset(const icu::TimeZone& zone, std::int64_t moment) {
    std::int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone.getOffset(UDate(moment) * 1000.0, false, raw, dst, status);
    EXPECT_TRUE(U_SUCCESS(status));
    return (raw + dst) / 1000;
}

// Every offset the C library gives for a rule, the zone made of it gives too, but for the hours
// before local midnight on 1 January in UTC when `yearsApart`: the C library reads each UTC year
// on its own, so that "daylight time all year" lapses there until the year begins locally.
void expectAgreement(const icu::TimeZone& zone, const std::string& tz, bool yearsApart) {
    const auto moments = halfHours();
    const auto expected = cLocalTimes({{"TZ", tz}}, moments);
    int mismatches = 0;
    for (std::size_t i = 0; i < moments.size() && mismatches < 5; ++i) {
        const bool lapse = expected[i].month == 12 && expected[i].day == 31 &&
                           expected[i].hour >= 24 + expected[i].offset / 3600;
        if (yearsApart && lapse)
            continue;
        if (icuOffset(zone, moments[i]) != expected[i].offset) {
            ++mismatches;
            ADD_FAILURE() << tz << " at " << moments[i] << ": " << icuOffset(zone, moments[i])
                          << " s east, the C library says " << expected[i].offset;
        }
    }
}

TEST(ZoneRules, EveryPosixRuleOfTzfileAgreesWithTheCLibrary) {
    const char* rules[] = {
        "<+0536>-5:36",                                   // a fixed offset with minutes
        "CET-1CEST,M3.5.0,M10.5.0/3",                     // the common form
        "IST-2IDT,M3.4.4/26,M10.5.0",                     // hours beyond 24 (Israel's files)
        "<-02>2<-01>,M3.5.0/-1,M10.5.0/0",                // negative hours (Nuuk's files)
        "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1",               // more negative hours
        "EST5EDT,0/0,J365/25",                            // daylight time all year (see above)
        "AAA-4BBB-4,M3.5.0,M10.5.0",                      // daylight offset equal to standard
        "IST-1GMT0,M10.5.0,M3.5.0/1",                     // daylight offset below standard
        "AEST-10AEDT,M10.1.0,M4.1.0/3",                   // daylight time across the new year
        "<+10>-10<+11>,J60/2,J300/3",                     // Julian days: J60 is always 1 March
        "<+10>-10<+11>,59/2,299/3",                       // days from 0: 59 is 29 February
        "<+10>-10<+11>,J59/25,J300/-2",                   // a Julian day moved past 28 February
        "<+01>-1<+02>,M2.5.0/-5,M10.5.0",                 // February's last week, moved back
        "<+01>-1<+02>,M4.1.0/-160,M10.1.0/150",           // moved by almost a week
        "<+01>-1<+02>,M4.2.0/-167,M10.5.0/-167",          // by a week less an hour
        "<-0330>3:30<-0230>,M3.2.0/2:30:15,M11.1.0/1:45", // minutes and seconds
        "<-0330>3:30<-0230>2:30,M3.2.0,M11.1.0",          // the daylight offset written out
        "EST5EDT",                                        // no dates: the C library's default
    };
    for (const char* rule : rules) {
        SCOPED_TRACE(rule);
        const auto zone = posixTimeZone(rule);
        ASSERT_NE(zone, nullptr);
        expectAgreement(*zone, rule, std::string_view(rule) == "EST5EDT,0/0,J365/25");
    }
}

// Greenland's rules changed in 2023, after ICU 72's; the machine's zone is a link to its file.
TEST(ZoneRules, TheMachinesZoneLinkedToNuukFollowsItsFile) {
    const fs::path nuuk = "/usr/share/zoneinfo/America/Nuuk";
    if (!fs::exists(nuuk))
        GTEST_SKIP() << "the system has no America/Nuuk";
    const fs::path link =
        fs::temp_directory_path() /
        ("dewlight-localtime-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove(link);
    fs::create_symlink(nuuk, link);
    const auto zone = hostTimeZone(std::nullopt, {.localtime = link});
    icu::UnicodeString id;
    EXPECT_EQ(zone->getID(id), icu::UnicodeString(u"America/Nuuk"));
    expectAgreement(*zone, ":" + link.string(), false);
    fs::remove(link);
}

TEST(ZoneRules, RefusesWhatIsNoPosixRule) {
    for (const char* text : {"", "CET", "CE-1", "CET-1CEST,M3.5.0", "CET-1CEST,M13.5.0,M10.5.0",
                             "CET-1CEST,M3.6.0,M10.5.0", "CET-1CEST,J0,J300", "CET-1CEST,366,300",
                             "CET-1CEST,M3.5.0/168,M10.5.0", "CET-25", "<+1>-1", "Europe/Berlin",
                             "CET-1CEST,M3.5.0,M10.5.0x"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(posixTimeZone(text), nullptr);
    }
}

// Zone files are read from paths the user names: a damaged or hostile one is refused, never
// read past its end nor made into a zone ICU takes seconds to copy.
TEST(ZoneRules, RefusesADamagedZoneFile) {
    const fs::path file =
        fs::temp_directory_path() /
        ("dewlight-damaged-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    const std::vector<DewlightTesting::ZoneType> types = {{3600, false, "A"}, {7200, true, "B"}};
    const std::string rule = "A-1B,M3.5.0,M10.5.0/3";
    const auto changes = [](std::size_t count, std::int64_t last) {
        std::vector<std::pair<std::int64_t, unsigned>> list;
        for (std::size_t i = count; i > 0; --i)
            list.push_back({last - std::int64_t(i - 1) * 86400, unsigned(i % 2)});
        return list;
    };
    struct Case {
        const char* what;
        std::size_t count;
        std::int64_t last;
        bool read;
    };
    const Case cases[] = {
        {"as many changes as the database's reader takes", 2000, year2028, true},
        {"more", 2001, year2028, false},
        {"a change in the last second of 2100", 2, year2101 - 1, true},
        {"a change in 2101", 2, year2101, false},
        {"a change some six million years on", 2, std::int64_t{0xb5} << 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DewlightTesting::writeZoneFile(file, changes(c.count, c.last), types, rule);
        EXPECT_EQ(zoneFromFile(file, "X") != nullptr, c.read);
    }

    // Cut anywhere before its closing rule, a file is no zone.
    DewlightTesting::writeZoneFile(file, changes(3, year2028), types, rule);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const auto footer = bytes.rfind('\n' + rule);
    ASSERT_NE(footer, std::string::npos);
    for (std::size_t length = 0; length < footer; ++length) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, length);
        EXPECT_EQ(zoneFromFile(file, "X"), nullptr) << "cut at " << length;
    }
    fs::remove(file);
}

} // namespace
