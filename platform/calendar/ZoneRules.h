#pragma once

// Time-zone rules as the C library reads them, handed to ICU: the zone files of tzfile(5) with
// the POSIX rule they close with, and POSIX TZ rules on their own. ICU's own copy of the rules
// is years older than the system's on a stable release, so ICU gets only what these say, as a
// RuleBasedTimeZone: its calendars then keep their skipped- and repeated-wall-time policies.

#include <filesystem>
#include <memory>
#include <string_view>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

namespace DewlightPlatform {

// The zone of a zone file, named `id`; null when the file cannot be read or is no zone file.
// Before its first change the file's first standard time holds, and after its last change its
// closing rule, as in the C library. Changes before 1970 are not kept: the offset 1970 begins
// with holds before it.
std::unique_ptr<icu::TimeZone> zoneFromFile(const std::filesystem::path& file, std::string_view id);

// A zone with the fixed offset or the yearly daylight-saving rule of a POSIX TZ rule, named by
// the rule ("<+0536>-5:36", "CET-1CEST,M3.5.0,M10.5.0/3", "IST-2IDT,M3.4.4/26,M10.5.0");
// null for text that is not such a rule. Every form tzfile(5) allows is followed: changes at
// hours from -167 to 167, days counted with or without the leap day, a daylight offset equal
// to (or below) the standard one.
std::unique_ptr<icu::TimeZone> posixTimeZone(std::string_view rule);

} // namespace DewlightPlatform
