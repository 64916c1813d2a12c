// What reading the system's zone costs: at start-up (the machine's zone file, read and handed to
// ICU), for every copy of a calendar (the panel and each drink make some), and for each reading
// of a wall clock.
#include "core/WorkdayID.h"
#include "platform/calendar/Calendar.h"
#include "platform/calendar/HostTimeZone.h"

#include <benchmark/benchmark.h>
#include <unicode/timezone.h>

using DewlightPlatform::Calendar;

namespace {

constexpr DewlightPlatform::Date march2026 = 795139200; // 2026-03-14 00:00 UTC

void readTheMachinesZone(benchmark::State& state) {
    const DewlightPlatform::ZoneFiles files{.localtime = "/usr/share/zoneinfo/Europe/Berlin"};
    for (auto _ : state)
        benchmark::DoNotOptimize(DewlightPlatform::hostTimeZone(std::nullopt, files));
}
BENCHMARK(readTheMachinesZone)->Unit(benchmark::kMicrosecond);

void copyACalendar(benchmark::State& state) {
    const auto calendar = Calendar::gregorian("Europe/Berlin");
    for (auto _ : state) {
        Calendar copy = calendar;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(copyACalendar)->Unit(benchmark::kMicrosecond);

void readAWallClock(benchmark::State& state) {
    const auto calendar = Calendar::gregorian("Europe/Berlin");
    double at = march2026;
    for (auto _ : state) {
        benchmark::DoNotOptimize(calendar.components(at));
        at += 3600;
    }
}
BENCHMARK(readAWallClock)->Unit(benchmark::kMicrosecond);

void findACivilDay(benchmark::State& state) {
    const auto calendar = Calendar::gregorian("Europe/Berlin");
    double at = march2026;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DewlightCore::WorkdayID(at, calendar));
        at += 3600;
    }
}
BENCHMARK(findACivilDay)->Unit(benchmark::kMicrosecond);

} // namespace
