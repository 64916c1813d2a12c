#include "core/WorkdayID.h"
#include "platform/calendar/Calendar.h"
#include "tests/support/SystemZones.h"
#include "ui/Localization.h"
#include "views/RozivFormat.h"
#include "views/RozivPanelTexts.h"

#include <QLocale>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unicode/timezone.h>
#include <vector>

using DewlightCore::WorkdayID;
using DewlightPlatform::Calendar;
using DewlightPlatform::secondsFrom1970To2001;
using DewlightTesting::cLocalTimes;
using DewlightViews::RozivFormat;
using DewlightViews::RozivUndoState;
namespace fs = std::filesystem;

namespace {

// Sets variables of this process for one test; the host calendar follows them.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::vector<std::int64_t>
every(std::int64_t step, std::initializer_list<std::pair<std::int64_t, std::int64_t>> spans) {
    std::vector<std::int64_t> moments;
    for (const auto& [from, to] : spans)
        for (std::int64_t at = from; at < to; at += step)
            moments.push_back(at);
    return moments;
}

// The undo row's time as the C library's clock shows it in en_US.
QString clockText(const DewlightTesting::CLocalTime& local) {
    const int hour = local.hour % 12 == 0 ? 12 : local.hour % 12;
    return QString::number(hour) + u':' + QString::number(local.minute).rightJustified(2, u'0') +
           QChar(0x202F) + QString::fromUtf16(local.hour < 12 ? u"AM" : u"PM");
}

// The host calendar with these TZ and TZDIR gives every moment the C library's offset, and
// every tenth its day and its clock time in the undo row (formatting all would take seconds).
void expectTheCLibrarysLocalTime(const std::string& tz, const std::string& tzdir,
                                 const std::vector<std::int64_t>& moments) {
    const ScopedVariable zone("TZ", tz);
    const ScopedVariable folder("TZDIR", tzdir);
    const Calendar calendar = Calendar::current();
    const auto icuZone = calendar.timeZone();
    const RozivFormat format(QLocale("en_US"), calendar);
    const auto english = ui::shippedLocalizer(QLocale("en_US"));
    const auto expected = cLocalTimes({{"TZ", tz}, {"TZDIR", tzdir}}, moments);
    int mismatches = 0;
    for (std::size_t i = 0; i < moments.size() && mismatches < 5; ++i) {
        const auto& c = expected[i];
        std::int32_t raw = 0, dst = 0;
        UErrorCode status = U_ZERO_ERROR;
        icuZone->getOffset(double(moments[i]) * 1000.0, false, raw, dst, status);
        if (i % 10 != 0 && (raw + dst) / 1000 == c.offset)
            continue;
        const double date = double(moments[i]) - secondsFrom1970To2001;
        using namespace std::chrono;
        const double civilDate =
            double(sys_days(year(c.year) / month(unsigned(c.month)) / day(unsigned(c.day)))
                       .time_since_epoch()
                       .count()) *
                86400.0 -
            secondsFrom1970To2001;
        const QString undo =
            DewlightViews::undoTitle(RozivUndoState{RozivUndoState::Drink::sip, 1, date}, format,
                                     english)
                .localized(english);
        const bool agrees = (raw + dst) / 1000 == c.offset &&
                            WorkdayID(date, calendar).civilDate() == civilDate &&
                            undo == "Undo 1 sip from " + clockText(c);
        if (!agrees) {
            ++mismatches;
            ADD_FAILURE() << "TZ=" << tz << " at " << moments[i] << ": offset "
                          << (raw + dst) / 1000 << ", \"" << undo.toStdString()
                          << "\"; the C library says " << c.offset << ", " << c.year << "-"
                          << c.month << "-" << c.day << " " << c.hour << ":" << c.minute;
        }
    }
}

// 2024-01-01 00:00 UTC and the like, in seconds since 1970.
constexpr std::int64_t year2015 = 1420070400, year2024 = 1704067200, year2026 = 1767225600,
                       year2039 = 2177452800;
constexpr std::int64_t dayLength = 86400;

// Zones ICU's own rules cannot know: one made up for the test, its closing rule with hours below
// 0 and beyond 24 as in Nuuk's and Israel's files, and one whose rule ICU cannot repeat by
// itself (a Julian day moved across 28 February).
TEST(LocalTime, AZoneMadeForTheTestReadsAsTheCLibraryReadsIt) {
    const fs::path folder = fs::temp_directory_path() /
                            ("dewlight-made-up-zones-" +
                             std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    const std::vector<DewlightTesting::ZoneType> types = {{4 * 3600, false, "+04"},
                                                          {3 * 3600 + 1800, false, "+0330"},
                                                          {4 * 3600 + 1800, true, "+0430"}};
    const std::vector<std::pair<std::int64_t, unsigned>> changes = {
        {1275350400, 1}, {1425168000, 2}, {1446336000, 1}, {year2024, 1}};
    DewlightTesting::writeZoneFile(folder / "Made_Up" / "Capital", changes, types,
                                   "<+0330>-3:30<+0430>,M3.5.0/-1,M10.4.4/26");
    DewlightTesting::writeZoneFile(folder / "Made_Up" / "Harbour", changes, types,
                                   "<+0330>-3:30<+0430>,J60/-3,J300/25");
    const auto moments = every(600, {{1275350400 - 2 * dayLength, 1275350400 + 2 * dayLength},
                                     {year2015 + 55 * dayLength, year2015 + 310 * dayLength},
                                     // The closing rule holds only from the last change on.
                                     {year2024 - 300 * dayLength, year2024 + 100 * dayLength},
                                     {year2026, year2026 + 366 * dayLength},
                                     {year2039, year2039 + 366 * dayLength}});
    for (const char* name : {"Made_Up/Capital", "Made_Up/Harbour"}) {
        SCOPED_TRACE(name);
        expectTheCLibrarysLocalTime(name, folder.string(), moments);
    }
    // The same file named by its path.
    expectTheCLibrarysLocalTime(":" + (folder / "Made_Up/Capital").string(), folder.string(),
                                moments);
    fs::remove_all(folder);
}

// Kazakhstan moved to +05 on 1 March 2024; ICU 72's rules still say +06.
TEST(LocalTime, AlmatyFollowsTheSystemsZoneFile) {
    const fs::path folder = "/usr/share/zoneinfo";
    if (!fs::exists(folder / "Asia/Almaty"))
        GTEST_SKIP() << "the system has no Asia/Almaty";
    const std::int64_t march2024 = 1709229600; // 2024-03-01 00:00 at +06
    const auto moments = every(600, {{march2024 - 2 * dayLength, march2024 + 2 * dayLength},
                                     {year2026, year2026 + 40 * dayLength},
                                     {year2039, year2039 + 10 * dayLength}});
    expectTheCLibrarysLocalTime("Asia/Almaty", folder.string(), moments);
    expectTheCLibrarysLocalTime(":/usr/share/zoneinfo/Asia/Almaty", folder.string(), moments);
}

} // namespace
