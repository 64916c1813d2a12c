/*
 * Turns dates, minute-of-day counts, weekday numbers, integers and quarter-glass counts into
 * locale text through ICU. Formatters, weekday symbols and number formatters live in two
 * thread-local caches of at most 16 entries each; lookups search them linearly and, when full,
 * evict the oldest entry. Each RozivFormat instance fetches its formatters from these caches on
 * first use and keeps them in its own slots. Zoned times go through the instance's own calendar,
 * whose time is set before each format call, so one instance must not be used from two threads at
 * once.
 */
#include "views/RozivFormat.h"

#include "platform/calendar/Calendar.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <vector>

namespace DewlightViews {

namespace {

constexpr double millisecondsPerSecond = 1000.0;

// UnicodeString holds UTF-16 code units, as QChar does, so the buffer is copied into the QString
// unit for unit with no conversion.
QString toQString(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QLocale& locale) {
    // The C locale has no language tag of its own worth passing on: ICU's root data fits it.
    if (locale.language() == QLocale::C)
        return icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    const auto tag = locale.bcp47Name().toStdString();
    icu::Locale converted = icu::Locale::forLanguageTag(tag, status);
    // A tag ICU cannot parse, or one that yields a bogus locale, falls back to root data instead
    // of failing every formatter built from it.
    if (U_FAILURE(status) || converted.isBogus())
        return icu::Locale::getRoot();
    return converted;
}

// Date counts seconds from the platform's 2001 reference, while ICU's UDate counts milliseconds
// from 1970. The offset is therefore added first and the sum scaled, so a Date of 0 becomes
// secondsFrom1970To2001 × 1000.
UDate toICU(Date date) {
    return (date + DewlightPlatform::secondsFrom1970To2001) * millisecondsPerSecond;
}

// Formats with the formatter's own calendar and zone. A NaN or infinite date returns an empty
// string without reaching ICU.
QString format(const icu::DateFormat& formatter, Date date) {
    if (!std::isfinite(date))
        return {};
    icu::UnicodeString text;
    formatter.format(toICU(date), text);
    return toQString(text);
}

// A formatter is shared by every instance of the same locale, zone and skeleton on the thread;
// an empty skeleton is the locale's short time style in GMT.
struct DateFormatEntry {
    std::string locale;
    // An owned clone, compared by value against the zone of each later request.
    std::unique_ptr<icu::TimeZone> zone;
    std::string skeleton;
    // Shared so that an entry evicted from the cache stays alive for any instance still holding it
    // in a slot.
    std::shared_ptr<const icu::DateFormat> format;
};

struct LocaleEntry {
    std::string locale;
    std::unique_ptr<icu::DateFormatSymbols> symbols;
    std::optional<icu::number::LocalizedNumberFormatter> numbers;
};

// Few locales and zones meet in one run; a zone change adds entries, so the oldest go.
constexpr std::size_t keptEntries = 16;

// Both caches push at the back and drop the front entry at the limit, so the front is the oldest
// entry inserted.
thread_local std::vector<DateFormatEntry> dateFormats;
thread_local std::vector<LocaleEntry> localeData;

// Asks the pattern generator for the locale's best pattern for the skeleton. If the generator
// fails or returns nothing, the skeleton itself serves as the pattern.
std::unique_ptr<icu::DateFormat> makeSkeletonFormat(const icu::Locale& locale,
                                                    const char* skeleton) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    icu::UnicodeString pattern;
    if (U_SUCCESS(status))
        pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status) || pattern.isEmpty()) {
        status = U_ZERO_ERROR;
        pattern = icu::UnicodeString(skeleton); // still a valid pattern, if a plain one
    }
    auto formatter = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    // A locale the formatter rejects is retried with root data and the same pattern.
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        formatter =
            std::make_unique<icu::SimpleDateFormat>(pattern, icu::Locale::getRoot(), status);
    }
    return formatter;
}

// Null when ICU cannot make the formatter.
std::shared_ptr<const icu::DateFormat>
sharedFormat(const icu::Locale& locale, const icu::TimeZone& zone, const char* skeleton) {
    const std::string name = locale.getName();
    // A hit needs the same locale name, the same skeleton text and a zone that compares equal.
    for (const auto& entry : dateFormats)
        if (entry.locale == name && entry.skeleton == skeleton && *entry.zone == zone)
            return entry.format;
    // A non-empty skeleton goes through the pattern generator; the empty one asks ICU for the
    // locale's short time style.
    std::unique_ptr<icu::DateFormat> made(
        *skeleton ? makeSkeletonFormat(locale, skeleton)
                  : std::unique_ptr<icu::DateFormat>(
                        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale)));
    if (!made)
        return nullptr;
    // The zone is set before the formatter is stored, because the shared entry is const from then
    // on.
    made->setTimeZone(zone);
    // Dropping the front keeps at most keptEntries formatters per thread; formatters already
    // handed out stay alive through their shared_ptr.
    if (dateFormats.size() >= keptEntries)
        dateFormats.erase(dateFormats.begin());
    dateFormats.push_back({name, std::unique_ptr<icu::TimeZone>(zone.clone()), skeleton,
                           std::shared_ptr<const icu::DateFormat>(std::move(made))});
    return dateFormats.back().format;
}

LocaleEntry& localeEntry(const icu::Locale& locale) {
    const std::string name = locale.getName();
    for (auto& entry : localeData)
        if (entry.locale == name)
            return entry;
    if (localeData.size() >= keptEntries)
        localeData.erase(localeData.begin());
    // A new entry starts with no symbols and no number formatter; weekdayName and integer each
    // fill their own field on first use.
    return localeData.emplace_back(LocaleEntry{name, nullptr, std::nullopt});
}

} // namespace

RozivFormat::RozivFormat(const QLocale& locale, const DewlightPlatform::Calendar& calendar)
    : locale_(std::make_unique<icu::Locale>(icuLocale(locale))), calendar_([&] {
          // Of the locale's own kind, as its formatters' calendars are: given another kind, ICU
          // formats through a copy of its own calendar, zone and all.
          UErrorCode status = U_ZERO_ERROR;
          // createInstance takes ownership of the released zone. If it fails, a Gregorian calendar
          // is built on a second zone taken from the platform calendar.
          std::unique_ptr<icu::Calendar> made(
              icu::Calendar::createInstance(calendar.timeZone().release(), *locale_, status));
          if (!made || U_FAILURE(status)) {
              status = U_ZERO_ERROR;
              made = std::make_unique<icu::GregorianCalendar>(calendar.timeZone().release(),
                                                              *locale_, status);
          }
          return made;
      }()) {}

RozivFormat::~RozivFormat() = default;

// Fills the slot once per instance, so later calls return the same formatter without searching the
// cache.
const icu::DateFormat& RozivFormat::skeletonFormat(std::shared_ptr<const icu::DateFormat>& slot,
                                                   const char* skeleton) const {
    if (!slot)
        slot = sharedFormat(*locale_, calendar_->getTimeZone(), skeleton);
    return *slot;
}

QString RozivFormat::zoned(const icu::DateFormat& formatter, Date date) const {
    if (!std::isfinite(date))
        return {};
    UErrorCode status = U_ZERO_ERROR;
    // The instance's calendar carries the zone; setting its time and formatting through it means
    // ICU does not copy the formatter's calendar on each call.
    calendar_->setTime(toICU(date), status);
    icu::UnicodeString text;
    icu::FieldPosition position;
    formatter.format(*calendar_, text, position);
    return toQString(text);
}

QString RozivFormat::time(Date date) const {
    return zoned(skeletonFormat(time_, "jmm"), date);
}

QString RozivFormat::weekdayTime(Date date) const {
    return zoned(skeletonFormat(weekdayTime_, "EEEjmm"), date);
}

QString RozivFormat::clockText(std::int64_t minuteOfDay) const {
    // GMT with the empty skeleton gives the short time style with no zone offset applied.
    if (!clock_)
        clock_ = sharedFormat(*locale_, *icu::TimeZone::getGMT(), "");
    // Without a formatter the text is built by hand: 540 gives 540/60 = 9 and 540%60 = 0, padded
    // to "9:00".
    if (!clock_)
        return QString::number(minuteOfDay / 60) + u':' +
               QString::number(minuteOfDay % 60).rightJustified(2, u'0');
    // Minutes after 2001-01-01 00:00 GMT, formatted in GMT: a wall-clock time no zone can move.
    return format(*clock_, double(minuteOfDay) * 60.0);
}

QString RozivFormat::weekdayName(std::int64_t day, WeekdayWidth width) const {
    if (day < 1 || day > 7)
        return {};
    auto& symbols = localeEntry(*locale_).symbols;
    if (!symbols) {
        UErrorCode status = U_ZERO_ERROR;
        // Built once per locale per thread and reused by every instance for that locale.
        symbols = std::make_unique<icu::DateFormatSymbols>(*locale_, status);
    }
    int32_t count = 0;
    const icu::UnicodeString* names =
        symbols->getWeekdays(count, icu::DateFormatSymbols::STANDALONE,
                             width == WeekdayWidth::narrow ? icu::DateFormatSymbols::NARROW
                                                           : icu::DateFormatSymbols::WIDE);
    // ICU's list starts at index 1 with Sunday; ours starts with Monday.
    const auto index = int32_t(day % 7 + 1);
    // Mapping example: Monday (1) gives 1%7+1 = 2, ICU's Monday slot, and Sunday (7) gives 0+1 =
    // 1. A missing list, or an index at or past the returned count, yields an empty name.
    if (names == nullptr || index >= count)
        return {};
    return toQString(names[index]);
}

QString RozivFormat::integer(std::int64_t value) const {
    UErrorCode status = U_ZERO_ERROR;
    auto& numbers = localeEntry(*locale_).numbers;
    // Kept per locale on the thread. If formatting fails, the plain decimal digits are shown
    // instead.
    if (!numbers)
        numbers = icu::number::NumberFormatter::withLocale(*locale_);
    const auto text = numbers->formatInt(value, status).toString(status);
    if (U_FAILURE(status))
        return QString::number(value);
    return toQString(text);
}

ui::LocalizedText RozivFormat::countText(std::int64_t quarters) const {
    // The model never publishes a negative count; show nothing drunk rather than a broken text.
    quarters = std::max<std::int64_t>(quarters, 0);
    // Example: 7 quarters gives whole 1 and rest 3, so "1¾"; 2 quarters gives whole 0 and the bare
    // "½"; 8 quarters takes the "%lld glasses" text with 2.
    const std::int64_t whole = quarters / 4;
    const std::int64_t rest = quarters % 4;
    if (rest == 0)
        return {QStringLiteral("%lld glasses"), {static_cast<long long>(whole)}};
    static const QString fractions[] = {QString(), QStringLiteral("¼"), QStringLiteral("½"),
                                        QStringLiteral("¾")};
    const QString number = whole == 0 ? QString() : integer(whole);
    return {QStringLiteral("%@ glasses"), {number + fractions[rest]}};
}

ui::LocalizedText RozivFormat::rangeText(std::int64_t lower, std::int64_t upper) {
    // Both bounds are plain digits from QString::number, without the locale grouping that
    // integer() applies.
    if (lower == 1 && upper == 1)
        return {QStringLiteral("A range, not a goal: 1 glass.")};
    return {QStringLiteral("A range, not a goal: %@–%@ glasses."),
            {QString::number(lower), QString::number(upper)}};
}

} // namespace DewlightViews
