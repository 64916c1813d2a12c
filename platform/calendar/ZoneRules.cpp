#include "platform/calendar/ZoneRules.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <unicode/dtrule.h>
#include <unicode/rbtz.h>
#include <unicode/simpletz.h>
#include <unicode/tzrule.h>
#include <unicode/ucal.h>
#include <vector>

namespace DewlightPlatform {

namespace {

namespace fs = std::filesystem;

constexpr int secondsPerHour = 3600;
constexpr std::int64_t secondsPerDay = std::int64_t{24} * secondsPerHour;
// A rule ICU cannot repeat by itself is written out change by change from this year through
// the last; past it the last offset holds.
constexpr int firstRuleYear = 1900;
constexpr int lastRuleYear = 2100;
// Changes before 1970, which the database itself does not claim to know for certain, are
// folded into the offset 1970 begins with: ICU rebuilds a zone's every change whenever it copies
// one (each formatted time, each calendar copy), and old history made that several times slower.
constexpr std::int64_t earliestChange = 0;

int floorDivide(int value, int divisor) {
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// An offset from UTC as ICU keeps it: the standard part and the daylight-saving part, in ms.
struct Offset {
    std::int32_t raw = 0, dst = 0;
    bool operator==(const Offset&) const = default;
};

// From this moment (seconds since 1970) on, this offset holds.
struct Change {
    std::int64_t at = 0;
    Offset to;
};

// One end of the daylight time of a POSIX rule: "Jn" (1 to 365, never counting 29 February),
// "n" (0 to 365, counting it) or "Mm.w.d", at a local time that may lie days before or after.
struct RuleDate {
    enum class Form { julian, zeroBased, weekday } form = Form::weekday;
    int month = 0, week = 0, day = 0;
    int seconds = 2 * secondsPerHour;
};

struct PosixRule {
    int standard = 0;            // seconds east of UTC
    std::optional<int> daylight; // seconds east of UTC, when the rule has a daylight time
    RuleDate start{RuleDate::Form::weekday, 3, 2, 0}; // the C library's dates when none are given
    RuleDate end{RuleDate::Form::weekday, 11, 1, 0};

    Offset standardOffset() const { return {standard * 1000, 0}; }
    Offset daylightOffset() const { return {standard * 1000, (*daylight - standard) * 1000}; }
};

// Reads a POSIX rule from left to right.
class RuleReader {
public:
    explicit RuleReader(std::string_view text) : text_(text) {}

    bool done() const { return at_ >= text_.size(); }
    bool next(char c) const { return !done() && text_[at_] == c; }
    bool take(char c) {
        if (!next(c))
            return false;
        ++at_;
        return true;
    }

    // Three letters or more, or "<...>" of three or more letters, digits and signs.
    bool name() {
        if (take('<')) {
            const auto close = text_.find('>', at_);
            if (close == std::string_view::npos || close - at_ < 3)
                return false;
            for (; at_ < close; ++at_)
                if (!std::isalnum(static_cast<unsigned char>(text_[at_])) && text_[at_] != '+' &&
                    text_[at_] != '-')
                    return false;
            return take('>');
        }
        const auto start = at_;
        while (!done() && std::isalpha(static_cast<unsigned char>(text_[at_])))
            ++at_;
        return at_ - start >= 3;
    }

    // [+-]hh[:mm[:ss]] in seconds.
    std::optional<int> time(int maximumHours) {
        const int sign = take('-') ? -1 : (take('+'), 1);
        const auto hours = number(3);
        if (!hours || *hours > maximumHours)
            return std::nullopt;
        int seconds = *hours * secondsPerHour;
        for (int unit : {60, 1}) {
            if (!take(':'))
                break;
            const auto part = number(2);
            if (!part || *part > 59)
                return std::nullopt;
            seconds += *part * unit;
        }
        return sign * seconds;
    }

    std::optional<int> number(std::size_t maximumDigits) {
        const auto start = at_;
        int value = 0;
        while (!done() && at_ - start < maximumDigits &&
               std::isdigit(static_cast<unsigned char>(text_[at_])))
            value = value * 10 + (text_[at_++] - '0');
        if (at_ == start)
            return std::nullopt;
        return value;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

std::optional<RuleDate> readDate(RuleReader& reader) {
    RuleDate date;
    if (reader.take('M')) {
        // -1 stands for a missing part, which every range below refuses.
        date.month = reader.number(2).value_or(-1);
        date.week = reader.take('.') ? reader.number(1).value_or(-1) : -1;
        date.day = reader.take('.') ? reader.number(1).value_or(-1) : -1;
        if (date.month < 1 || date.month > 12 || date.week < 1 || date.week > 5 || date.day < 0 ||
            date.day > 6)
            return std::nullopt;
    } else if (reader.take('J')) {
        date.form = RuleDate::Form::julian;
        date.day = reader.number(3).value_or(0);
        if (date.day < 1 || date.day > 365)
            return std::nullopt;
    } else {
        date.form = RuleDate::Form::zeroBased;
        date.day = reader.number(3).value_or(-1);
        if (date.day < 0 || date.day > 365)
            return std::nullopt;
    }
    if (reader.take('/')) {
        const auto time = reader.time(167);
        if (!time)
            return std::nullopt;
        date.seconds = *time;
    }
    return date;
}

std::optional<PosixRule> parseRule(std::string_view text) {
    RuleReader reader(text);
    PosixRule rule;
    // POSIX offsets count west of Greenwich.
    const auto standard = reader.name() ? reader.time(24) : std::nullopt;
    if (!standard)
        return std::nullopt;
    rule.standard = -*standard;
    if (reader.done())
        return rule;
    if (!reader.name())
        return std::nullopt;
    rule.daylight = rule.standard + secondsPerHour;
    if (!reader.done() && !reader.next(',')) {
        const auto daylight = reader.time(24);
        if (!daylight)
            return std::nullopt;
        rule.daylight = -*daylight;
    }
    if (reader.done())
        return rule;
    if (!reader.take(','))
        return std::nullopt;
    const auto start = readDate(reader);
    const auto end = reader.take(',') ? readDate(reader) : std::nullopt;
    if (!start || !end || !reader.done())
        return std::nullopt;
    rule.start = *start;
    rule.end = *end;
    return rule;
}

// How zic writes daylight time all year: from 1 January 00:00 to the end of 31 December.
bool daylightAllYear(const PosixRule& rule) {
    return rule.start.form == RuleDate::Form::zeroBased && rule.start.day == 0 &&
           rule.start.seconds == 0 && rule.end.form == RuleDate::Form::julian &&
           rule.end.day == 365 &&
           rule.end.seconds + rule.standard - *rule.daylight == int(secondsPerDay);
}

// The one offset of a rule without changes, if it has no others.
std::optional<Offset> fixedOffset(const PosixRule& rule) {
    if (!rule.daylight || *rule.daylight == rule.standard)
        return rule.standardOffset();
    if (daylightAllYear(rule))
        return rule.daylightOffset();
    return std::nullopt;
}

std::int64_t daysFrom1970(int year, unsigned month, unsigned day) {
    using namespace std::chrono;
    return sys_days(std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day))
        .time_since_epoch()
        .count();
}

// The moment of the date in `year`, its time read with `offset` (seconds east) in force.
std::int64_t changeIn(int year, const RuleDate& date, int offset) {
    std::int64_t day = daysFrom1970(year, 1, 1);
    switch (date.form) {
    case RuleDate::Form::julian:
        day += date.day - 1 + (date.day >= 60 && std::chrono::year(year).is_leap() ? 1 : 0);
        break;
    case RuleDate::Form::zeroBased:
        day += date.day;
        break;
    case RuleDate::Form::weekday: {
        using namespace std::chrono;
        const std::int64_t first = daysFrom1970(year, unsigned(date.month), 1);
        const int firstWeekday = int(weekday(sys_days(days(first))).c_encoding());
        const int length = int(unsigned(
            year_month_day_last(std::chrono::year(year) / std::chrono::month(date.month) / last)
                .day()));
        int dayOfMonth = 1 + (date.day - firstWeekday + 7) % 7 + 7 * (date.week - 1);
        while (dayOfMonth > length)
            dayOfMonth -= 7;
        day = first + dayOfMonth - 1;
        break;
    }
    }
    return day * secondsPerDay + date.seconds - offset;
}

// The rule's changes in the years given, in order, one per moment.
std::vector<Change> changesOf(const PosixRule& rule, int firstYear, int lastYear) {
    std::vector<Change> changes;
    for (int year = firstYear; year <= lastYear; ++year) {
        Change begin{changeIn(year, rule.start, rule.standard), rule.daylightOffset()};
        Change end{changeIn(year, rule.end, *rule.daylight), rule.standardOffset()};
        if (end.at < begin.at)
            std::swap(begin, end);
        for (const Change& change : {begin, end})
            if (!changes.empty() && changes.back().at >= change.at)
                changes.back() = change;
            else
                changes.push_back(change);
    }
    return changes;
}

int yearOf(std::int64_t seconds) {
    using namespace std::chrono;
    const auto day = floor<days>(sys_seconds(std::chrono::seconds(seconds)));
    return int(year_month_day(day).year());
}

// The offset the rule gives at the moment.
Offset offsetAt(const PosixRule& rule, std::int64_t at) {
    const int year = yearOf(at);
    // The rule's dates may lie up to a week outside their year.
    const auto changes = changesOf(rule, year - 1, year + 1);
    Offset offset =
        changes.back().to == rule.standardOffset() ? rule.daylightOffset() : rule.standardOffset();
    for (const Change& change : changes)
        if (change.at <= at)
            offset = change.to;
    return offset;
}

// The same yearly date as ICU repeats it, when an ICU date rule can: a day shifted by the
// time's whole days moves the weekday or the day of the month. Null when it cannot (days
// counted with the leap day past February, a shift across a February of either length).
std::unique_ptr<icu::DateTimeRule> icuDate(const RuleDate& date) {
    constexpr auto wall = icu::DateTimeRule::WALL_TIME;
    static constexpr int monthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int shift = floorDivide(date.seconds, int(secondsPerDay));
    const int milliseconds = (date.seconds - shift * int(secondsPerDay)) * 1000;
    switch (date.form) {
    case RuleDate::Form::weekday: {
        const int month = date.month - 1;
        const int weekday = UCAL_SUNDAY + ((date.day + shift) % 7 + 7) % 7;
        if (shift == 0 || shift == -7) {
            // The same weekday, of the week named or of the one before.
            int week = date.week == 5 ? -1 : date.week;
            if (shift == -7 && week == 1)
                return std::make_unique<icu::DateTimeRule>((month + 11) % 12, -1, weekday,
                                                           milliseconds, wall);
            if (shift == -7)
                week = week == -1 ? -2 : week - 1;
            return std::make_unique<icu::DateTimeRule>(month, week, weekday, milliseconds, wall);
        }
        if (date.week < 5) {
            const int first = 7 * (date.week - 1) + 1 + shift; // the first day it may fall on
            if (first >= 1)
                return std::make_unique<icu::DateTimeRule>(month, first, weekday, true,
                                                           milliseconds, wall);
            return std::make_unique<icu::DateTimeRule>(month, 7 + shift, weekday, false,
                                                       milliseconds, wall);
        }
        // The last week, moved: the weekday on or before the month's last day moved alike.
        if (shift > 0)
            return std::make_unique<icu::DateTimeRule>((month + 1) % 12, shift, weekday, false,
                                                       milliseconds, wall);
        if (month == UCAL_FEBRUARY)
            return nullptr;
        return std::make_unique<icu::DateTimeRule>(month, monthLengths[month] + shift, weekday,
                                                   false, milliseconds, wall);
    }
    case RuleDate::Form::julian:
    case RuleDate::Form::zeroBased: {
        const bool julian = date.form == RuleDate::Form::julian;
        const int from = julian ? date.day - 1 : date.day; // days after 1 January
        const int to = from + shift;
        // Without the leap day only a date that stays on its side of it is fixed; with it,
        // only dates before it are.
        if (to < 0 || to > 364 || (from < 59) != (to < 59) || (!julian && to >= 59))
            return nullptr;
        int month = 0;
        int day = to;
        while (day >= monthLengths[month])
            day -= monthLengths[month++];
        return std::make_unique<icu::DateTimeRule>(month, day + 1, milliseconds, wall);
    }
    }
    return nullptr;
}

// Offsets in force: from the start, then at each change; after the last, the yearly rule when
// given (from `ruleYear` on). Null when ICU refuses the rules.
std::unique_ptr<icu::TimeZone> makeZone(std::string_view id, Offset initial,
                                        std::vector<Change> changes, const PosixRule* rule,
                                        int ruleYear) {
    const auto name = icu::UnicodeString::fromUTF8(icu::StringPiece(id.data(), int32_t(id.size())));
    std::unique_ptr<icu::DateTimeRule> start, end;
    if (rule) {
        start = icuDate(rule->start);
        end = icuDate(rule->end);
        if (!start || !end) {
            // Written out instead.
            for (const Change& change : changesOf(*rule, ruleYear, lastRuleYear))
                if (changes.empty() || change.at > changes.back().at)
                    changes.push_back(change);
            rule = nullptr;
        }
    }
    // Changes that change nothing are left out; each offset's moments make one ICU rule.
    std::vector<std::pair<Offset, std::vector<UDate>>> groups;
    Offset current = initial;
    for (const Change& change : changes) {
        if (change.to == current)
            continue;
        current = change.to;
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& g) { return g.first == current; });
        if (group == groups.end())
            group = groups.insert(groups.end(), {current, {}});
        group->second.push_back(UDate(change.at) * 1000.0);
    }
    if (groups.empty() && !rule)
        return std::make_unique<icu::SimpleTimeZone>(initial.raw + initial.dst, name);

    const auto ruleName = [](int index) {
        return icu::UnicodeString::fromUTF8("r" + std::to_string(index));
    };
    auto zone = std::make_unique<icu::RuleBasedTimeZone>(
        name, new icu::InitialTimeZoneRule(ruleName(0), initial.raw, initial.dst));
    UErrorCode status = U_ZERO_ERROR;
    int index = 1;
    for (const auto& [offset, times] : groups)
        zone->addTransitionRule(
            new icu::TimeArrayTimeZoneRule(ruleName(index++), offset.raw, offset.dst, times.data(),
                                           int32_t(times.size()), icu::DateTimeRule::UTC_TIME),
            status);
    if (rule) {
        const Offset daylight = rule->daylightOffset();
        const Offset standard = rule->standardOffset();
        zone->addTransitionRule(new icu::AnnualTimeZoneRule(ruleName(index++), daylight.raw,
                                                            daylight.dst, start.release(), ruleYear,
                                                            icu::AnnualTimeZoneRule::MAX_YEAR),
                                status);
        zone->addTransitionRule(new icu::AnnualTimeZoneRule(ruleName(index++), standard.raw,
                                                            standard.dst, end.release(), ruleYear,
                                                            icu::AnnualTimeZoneRule::MAX_YEAR),
                                status);
    }
    zone->complete(status);
    if (U_FAILURE(status))
        return nullptr;
    return zone;
}

std::unique_ptr<icu::TimeZone> zoneOfRule(std::string_view id, const PosixRule& rule) {
    if (const auto fixed = fixedOffset(rule))
        return makeZone(id, *fixed, {}, nullptr, 0);
    return makeZone(id, rule.standardOffset(), {}, &rule, firstRuleYear);
}

// What tzfile(5) keeps: the changes, their offsets, and the rule for the time after them.
struct ZoneFile {
    struct Type {
        std::int32_t offset = 0;
        bool daylight = false;
    };
    std::vector<std::pair<std::int64_t, std::size_t>> changes; // moment, type
    std::vector<Type> types;
    std::string rule;
};

class Bytes {
public:
    explicit Bytes(std::string_view data) : data_(data) {}

    bool has(std::size_t count) const { return data_.size() - at_ >= count; }
    void skip(std::size_t count) { at_ += count; }
    std::string_view rest() const { return data_.substr(at_); }
    // A big-endian two's complement number of `width` bytes; the caller checked has(width).
    std::int64_t number(std::size_t width) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i)
            value = (value << 8) | static_cast<unsigned char>(data_[at_++]);
        if (width < 8 && (value >> (width * 8 - 1)) != 0)
            value -= std::uint64_t(1) << (width * 8);
        return static_cast<std::int64_t>(value);
    }

private:
    std::string_view data_;
    std::size_t at_ = 0;
};

std::optional<ZoneFile> readZoneFile(std::string_view data) {
    Bytes bytes(data);
    struct Counts {
        std::size_t utLocal, standardWall, leaps, changes, types, characters;
    };
    char version = 0;
    const auto header = [&]() -> std::optional<Counts> {
        if (!bytes.has(44) || !bytes.rest().starts_with("TZif"))
            return std::nullopt;
        version = bytes.rest()[4];
        bytes.skip(20);
        std::int64_t counts[6];
        for (auto& count : counts) {
            count = bytes.number(4);
            if (count < 0 || count > 1'000'000)
                return std::nullopt;
        }
        return Counts{std::size_t(counts[0]), std::size_t(counts[1]), std::size_t(counts[2]),
                      std::size_t(counts[3]), std::size_t(counts[4]), std::size_t(counts[5])};
    };
    auto counts = header();
    if (!counts)
        return std::nullopt;
    std::size_t timeWidth = 4;
    if (version != 0) {
        // The 32-bit part comes first; the 64-bit part after it says the same and more.
        const std::size_t skipped = counts->changes * 5 + counts->types * 6 + counts->characters +
                                    counts->leaps * 8 + counts->standardWall + counts->utLocal;
        if (!bytes.has(skipped))
            return std::nullopt;
        bytes.skip(skipped);
        counts = header();
        if (!counts)
            return std::nullopt;
        timeWidth = 8;
    }
    // The time-zone database's own reader refuses a file with more changes than this, and ICU's
    // time to copy a zone grows with the square of its changes.
    constexpr std::size_t maximumChanges = 2000;
    if (counts->changes > maximumChanges || counts->types == 0 || counts->types > 256 ||
        !bytes.has(counts->changes * (timeWidth + 1) + counts->types * 6 + counts->characters +
                   counts->leaps * (timeWidth + 4) + counts->standardWall + counts->utLocal))
        return std::nullopt;
    ZoneFile zone;
    zone.changes.resize(counts->changes);
    for (auto& change : zone.changes)
        change.first = bytes.number(timeWidth);
    for (auto& change : zone.changes) {
        change.second = std::size_t(bytes.number(1) & 0xff);
        if (change.second >= counts->types)
            return std::nullopt;
    }
    // zic writes changes up to 2037 and leaves later ones to the closing rule: one past 2100 is
    // a damaged file's, and had the rule's changes counted for every year up to it.
    const std::int64_t latestChange = daysFrom1970(lastRuleYear + 1, 1, 1) * secondsPerDay;
    for (std::size_t i = 0; i < zone.changes.size(); ++i)
        if ((i > 0 && zone.changes[i].first <= zone.changes[i - 1].first) ||
            zone.changes[i].first >= latestChange)
            return std::nullopt;
    for (std::size_t i = 0; i < counts->types; ++i) {
        const auto offset = bytes.number(4);
        const auto daylight = bytes.number(1) & 0xff;
        bytes.skip(1); // the abbreviation
        // More than a day from UTC is no offset a clock shows.
        if (offset <= -secondsPerDay || offset >= secondsPerDay || daylight > 1)
            return std::nullopt;
        zone.types.push_back({std::int32_t(offset), daylight == 1});
    }
    // Abbreviations, leap seconds (which the system's clock does not count) and indicators.
    bytes.skip(counts->characters + counts->leaps * (timeWidth + 4) + counts->standardWall +
               counts->utLocal);
    const std::string_view rest = bytes.rest();
    if (version != 0 && rest.size() >= 2 && rest.front() == '\n') {
        const auto close = rest.find('\n', 1);
        if (close != std::string_view::npos)
            zone.rule = std::string(rest.substr(1, close - 1));
    }
    return zone;
}

// Drops the last changes that the rule makes by itself, which zone files list up to 2037: ICU
// repeats the rule from the last change kept, and each copy of a zone (every calendar copy)
// rebuilds its list of changes in time that grows with the square of their number.
void leaveToTheRule(std::vector<Change>& changes, const PosixRule& rule) {
    std::map<std::int64_t, Offset> byRule;
    for (const Change& change :
         changesOf(rule, yearOf(changes.front().at) - 1, yearOf(changes.back().at) + 1))
        byRule[change.at] = change.to;
    std::size_t kept = changes.size();
    while (kept >= 2) {
        const Change& change = changes[kept - 1];
        const auto made = byRule.find(change.at);
        // The rule makes this change, and none between the one before and this.
        if (made == byRule.end() || !(made->second == change.to) ||
            byRule.upper_bound(changes[kept - 2].at) != made)
            break;
        --kept;
    }
    // From the last change kept on, the rule must give its offset.
    while (kept < changes.size() && !(offsetAt(rule, changes[kept - 1].at) == changes[kept - 1].to))
        ++kept;
    changes.resize(kept);
}

std::unique_ptr<icu::TimeZone> zoneOfFile(std::string_view id, const ZoneFile& file) {
    // Before the first change, and without changes, the C library takes the first standard
    // time of the file (the first type when all are daylight time).
    const auto firstStandard = std::find_if(file.types.begin(), file.types.end(),
                                            [](const auto& type) { return !type.daylight; });
    const ZoneFile::Type& first =
        firstStandard == file.types.end() ? file.types.front() : *firstStandard;
    // ICU counts daylight time on top of the standard time it interrupts.
    std::int32_t standard = first.offset;
    const auto offsetOf = [&](const ZoneFile::Type& type) {
        if (!type.daylight)
            standard = type.offset;
        return Offset{standard * 1000, (type.offset - standard) * 1000};
    };
    Offset initial = offsetOf(first);
    std::vector<Change> changes;
    for (const auto& [at, type] : file.changes) {
        const Offset offset = offsetOf(file.types[type]);
        if (at < earliestChange)
            initial = offset;
        else
            changes.push_back({at, offset});
    }
    const auto rule = parseRule(file.rule);
    if (!rule)
        return makeZone(id, initial, std::move(changes), nullptr, 0);
    if (changes.empty())
        // From the last change on the rule holds; with no change at all, the first type does.
        return file.changes.empty() ? makeZone(id, initial, {}, nullptr, 0) : zoneOfRule(id, *rule);
    // From the last change on, the rule says which offset holds.
    if (const auto fixed = fixedOffset(*rule)) {
        changes.back().to = *fixed;
        return makeZone(id, initial, std::move(changes), nullptr, 0);
    }
    changes.back().to = offsetAt(*rule, changes.back().at);
    if (icuDate(rule->start) && icuDate(rule->end))
        leaveToTheRule(changes, *rule);
    // The rule's changes of the last change's year and the next are written out: ICU would
    // also apply a yearly rule before the last change of its first year. Its dates may be moved
    // across the new year by up to a week, so the years after lie wholly past the last change.
    const int year = yearOf(changes.back().at);
    for (const Change& change : changesOf(*rule, year - 1, year + 1))
        if (change.at > changes.back().at)
            changes.push_back(change);
    return makeZone(id, initial, std::move(changes), &*rule, year + 2);
}

} // namespace

std::unique_ptr<icu::TimeZone> posixTimeZone(std::string_view text) {
    const auto rule = parseRule(text);
    if (!rule)
        return nullptr;
    return zoneOfRule(text, *rule);
}

std::unique_ptr<icu::TimeZone> zoneFromFile(const fs::path& file, std::string_view id) {
    std::error_code error;
    // Only a regular file: a pipe or a device named by TZ must not hang the reading.
    // The largest zone file of the database is a few KiB, and one of 2000 changes fits too.
    constexpr std::uintmax_t limit = std::uintmax_t{64} * 1024;
    if (!fs::is_regular_file(file, error))
        return nullptr;
    const auto size = fs::file_size(file, error);
    if (error || size > limit)
        return nullptr;
    std::ifstream stream(file, std::ios::binary);
    std::string bytes(size, '\0');
    stream.read(bytes.data(), std::streamsize(size));
    bytes.resize(std::size_t(stream.gcount()));
    const auto zone = readZoneFile(bytes);
    if (!zone)
        return nullptr;
    return zoneOfFile(id, *zone);
}

} // namespace DewlightPlatform
