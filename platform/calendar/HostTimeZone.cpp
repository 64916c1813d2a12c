#include "platform/calendar/HostTimeZone.h"

#include "platform/calendar/ZoneRules.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <unicode/simpletz.h>
#include <unicode/timezone.h>

namespace DewlightPlatform {

namespace {

namespace fs = std::filesystem;

std::unique_ptr<icu::TimeZone> utc() {
    return std::make_unique<icu::SimpleTimeZone>(0, icu::UnicodeString(u"UTC"));
}

// The database's name for the zone file at `file` (a link names the zone it points at): what
// follows "zoneinfo/", less the folders of its variants; else the path itself.
std::string idOf(const fs::path& file) {
    std::error_code error;
    fs::path named = file;
    if (fs::is_symlink(file, error))
        if (auto target = fs::read_symlink(file, error); !error)
            named = std::move(target);
    const std::string text = named.lexically_normal().string();
    const auto at = text.rfind("zoneinfo/");
    if (at == std::string::npos)
        return file.string();
    std::string_view name = std::string_view(text).substr(at + 9);
    for (std::string_view variant : {"posix/", "right/"})
        if (name.starts_with(variant))
            name.remove_prefix(variant.size());
    return std::string(name);
}

std::unique_ptr<icu::TimeZone> machineZone(const ZoneFiles& files) {
    if (auto zone = zoneFromFile(files.localtime, idOf(files.localtime)))
        return zone;
    return utc();
}

// The zone TZ names, or null. Like the C library: a leading colon is ignored, an empty value is
// UTC, and a zone file comes before a POSIX rule.
std::unique_ptr<icu::TimeZone> followed(std::string_view value, const ZoneFiles& files) {
    if (value.starts_with(':'))
        value.remove_prefix(1);
    if (value.empty())
        return utc();
    const bool absolute = value.starts_with('/');
    const fs::path file = absolute ? fs::path(value) : files.folder / value;
    if (auto zone = zoneFromFile(file, absolute ? idOf(file) : std::string(value)))
        return zone;
    return posixTimeZone(value);
}

void reportOnce(std::string_view value, const icu::TimeZone& used) {
    static std::mutex guard;
    static std::set<std::string, std::less<>> reported;
    const std::lock_guard lock(guard);
    if (!reported.emplace(value).second)
        return;
    icu::UnicodeString id;
    std::string name;
    used.getID(id).toUTF8String(name);
    std::fprintf(stderr,
                 "dewlight: TZ=%.*s is neither a zone file nor a POSIX rule; the machine's zone, "
                 "%s, is used instead\n",
                 int(value.size()), value.data(), name.c_str());
}

} // namespace

std::unique_ptr<icu::TimeZone> hostTimeZone(std::optional<std::string_view> tz,
                                            const ZoneFiles& files) {
    if (!tz)
        return machineZone(files);
    if (auto zone = followed(*tz, files))
        return zone;
    auto zone = machineZone(files);
    reportOnce(*tz, *zone);
    return zone;
}

std::unique_ptr<icu::TimeZone> hostTimeZone() {
    ZoneFiles files;
    files.folder = zoneFolder();
    const char* tz = std::getenv("TZ");
    return hostTimeZone(tz ? std::optional<std::string_view>(tz) : std::nullopt, files);
}

std::unique_ptr<icu::TimeZone> databaseTimeZone(std::string_view name, const fs::path& folder) {
    // UTC needs no file: every calendar's conversions to civil days go through it.
    if (name == "UTC")
        return utc();
    if (name.empty() || name.starts_with('/'))
        return nullptr;
    for (std::size_t start = 0; start <= name.size();) {
        const auto end = std::min(name.find('/', start), name.size());
        const auto part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return nullptr;
        start = end + 1;
    }
    return zoneFromFile(folder / name, name);
}

fs::path zoneFolder() {
    const char* folder = std::getenv("TZDIR");
    return folder && *folder ? fs::path(folder) : ZoneFiles().folder;
}

} // namespace DewlightPlatform
