#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

namespace DewlightPlatform {

// Where the C library looks for zones: the zone files, and the file of the machine's own zone.
struct ZoneFiles {
    std::filesystem::path folder = "/usr/share/zoneinfo";
    std::filesystem::path localtime = "/etc/localtime";
};

// The zone that the C library follows for a value of TZ (none: TZ unset), read from the same
// files: a zone file named by path or relative to the folder, else a POSIX rule
// ("<+0536>-5:36", "CET-1CEST,M3.5.0,M10.5.0/3"); without TZ, the machine's zone file (UTC when
// there is none). A value that neither reading understands is logged once, naming the zone used
// in its place: the machine's own. Never null. A zone of the database is named by its name
// there ("Europe/Berlin"), a zone file elsewhere by its path, a rule by its text.
std::unique_ptr<icu::TimeZone> hostTimeZone(std::optional<std::string_view> tz,
                                            const ZoneFiles& files = {});
// The same for this process's TZ and TZDIR.
std::unique_ptr<icu::TimeZone> hostTimeZone();

// The zone of a name of the time-zone database in `folder` ("Europe/Berlin"), so named; null for
// a name the folder holds no zone file for, or one that leads out of the folder.
std::unique_ptr<icu::TimeZone> databaseTimeZone(std::string_view name,
                                                const std::filesystem::path& folder);
// The folder of the system's time-zone database: $TZDIR, else /usr/share/zoneinfo.
std::filesystem::path zoneFolder();

} // namespace DewlightPlatform
