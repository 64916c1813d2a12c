#include "platform/calendar/HostTimeZone.h"

#include "platform/calendar/Calendar.h"
#include "tests/support/SystemZones.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unicode/timezone.h>

using namespace DewlightPlatform;
namespace fs = std::filesystem;

namespace {

constexpr int32_t hour = 3'600'000;
constexpr int32_t minute = 60'000;

// A zone file of one fixed offset, as zic writes it.
void writeZoneFile(const fs::path& file, int32_t seconds) {
    const std::string name = seconds % 3600 == 0 ? "<+0" + std::to_string(seconds / 3600) + ">"
                                                 : "<+" + std::to_string(seconds) + ">";
    const std::string posix = std::to_string(-seconds / 3600) +
                              (seconds % 3600 ? ":" + std::to_string(seconds % 3600 / 60) : "");
    DewlightTesting::writeZoneFile(file, {}, {{seconds, false, "X"}}, name + posix);
}

class HostTimeZone : public ::testing::Test {
protected:
    void SetUp() override {
        root_ =
            fs::temp_directory_path() /
            ("dewlight-zones-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        files_.folder = root_ / "zoneinfo";
        files_.localtime = root_ / "localtime";
        writeZoneFile(files_.localtime, 3 * 3600);
        writeZoneFile(root_ / "zones 2024" / "India", 5 * 3600 + 30 * 60);
        fs::create_directories(files_.folder);
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
    ZoneFiles files_;
};

TEST_F(HostTimeZone, FollowsTzAsTheCLibraryDoesAndFallsBackToTheMachinesZone) {
    struct Case {
        std::string tz;
        int32_t rawOffset;
        bool daylight;
    };
    const std::string pathWithDigits = ":" + (root_ / "zones 2024" / "India").string();
    const Case cases[] = {
        {"<+0536>-5:36", 5 * hour + 36 * minute, false}, // a POSIX fixed offset, east of UTC
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1 * hour, true},  // a POSIX rule with its dates
        {"EST5EDT", -5 * hour, true},                    // a POSIX rule with default dates
        {pathWithDigits, 5 * hour + 30 * minute, false}, // a zone file whose path has digits
        {"Europe/Paris", 3 * hour, false},               // a name the folder lacks: unusable
        {"", 0, false},                                  // set but empty: UTC
        {"not a zone, surely", 3 * hour, false},         // unusable: the machine's zone
    };
    for (const auto& c : cases) {
        const auto zone = hostTimeZone(c.tz, files_);
        ASSERT_NE(zone, nullptr) << c.tz;
        EXPECT_EQ(zone->getRawOffset(), c.rawOffset) << c.tz;
        EXPECT_EQ(zone->useDaylightTime() != 0, c.daylight) << c.tz;
    }
}

// A TZ no reading understands is told once, with the zone followed instead.
TEST_F(HostTimeZone, AnUnreadableTzIsLoggedOnceNamingTheZoneUsed) {
    const std::string value = "no zone " + root_.filename().string();
    ::testing::internal::CaptureStderr();
    hostTimeZone(value, files_);
    hostTimeZone(value, files_);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "dewlight: TZ=" + value +
                       " is neither a zone file nor a POSIX rule; the machine's zone, " +
                       files_.localtime.string() + ", is used instead\n");
}

TEST_F(HostTimeZone, WithoutTzTheMachinesZoneFileHolds) {
    EXPECT_EQ(hostTimeZone(std::nullopt, files_)->getRawOffset(), 3 * hour);
    fs::remove(files_.localtime);
    EXPECT_EQ(hostTimeZone(std::nullopt, files_)->getRawOffset(), 0) << "no zone file: UTC";
}

// The host's calendar is read once, and again for another $TZ or after a change of the zone is
// reported: the same zone file read anew without one would cost every drink a file read.
TEST_F(HostTimeZone, TheHostCalendarFollowsTzAndReportedChanges) {
    const char* saved = std::getenv("TZ");
    const std::optional<std::string> before =
        saved ? std::optional<std::string>(saved) : std::nullopt;
    const auto offset = [] { return Calendar::current().timeZone()->getRawOffset(); };
    const fs::path file = root_ / "zones 2024" / "India";
    ::setenv("TZ", (":" + file.string()).c_str(), 1);
    EXPECT_EQ(offset(), 5 * hour + 30 * minute);
    writeZoneFile(file, 3 * 3600);
    Calendar::hostZoneChanged();
    EXPECT_EQ(offset(), 3 * hour);
    ::setenv("TZ", "<+0536>-5:36", 1);
    EXPECT_EQ(offset(), 5 * hour + 36 * minute);
    if (before)
        ::setenv("TZ", before->c_str(), 1);
    else
        ::unsetenv("TZ");
    Calendar::hostZoneChanged();
}

} // namespace
