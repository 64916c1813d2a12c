#pragma once

// Zone files made for a test, and local times as the C library tells them for the same moments.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace DewlightTesting {

struct ZoneType {
    std::int32_t offset; // seconds east of UTC
    bool daylight;
    std::string abbreviation;
};

// A zone file of tzfile(5), version 2: changes (moment, index of the type that begins), the
// types, and the POSIX rule for the time after the last change.
inline void writeZoneFile(const std::filesystem::path& file,
                          const std::vector<std::pair<std::int64_t, unsigned>>& changes,
                          const std::vector<ZoneType>& types, const std::string& rule) {
    std::string out;
    const auto number = [&](std::int64_t value, int width) {
        for (int i = width - 1; i >= 0; --i)
            out.push_back(char((std::uint64_t(value) >> (8 * i)) & 0xff));
    };
    std::string abbreviations;
    std::vector<std::size_t> abbreviationAt;
    for (const auto& type : types) {
        abbreviationAt.push_back(abbreviations.size());
        abbreviations += type.abbreviation + '\0';
    }
    const auto header = [&](std::size_t changeCount, std::size_t typeCount,
                            std::size_t characters) {
        out += "TZif2";
        out.append(15, '\0');
        for (const std::size_t count :
             {std::size_t(0), std::size_t(0), std::size_t(0), changeCount, typeCount, characters})
            number(std::int64_t(count), 4);
    };
    // The 32-bit part, which readers of version 2 skip: one type and no change.
    header(0, 1, 1);
    number(0, 4);
    out += std::string(3, '\0');
    header(changes.size(), types.size(), abbreviations.size());
    for (const auto& change : changes)
        number(change.first, 8);
    for (const auto& change : changes)
        out.push_back(char(change.second));
    for (std::size_t i = 0; i < types.size(); ++i) {
        number(types[i].offset, 4);
        out.push_back(char(types[i].daylight ? 1 : 0));
        out.push_back(char(abbreviationAt[i]));
    }
    out += abbreviations;
    out += '\n' + rule + '\n';
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << out;
}

// A moment's local time as localtime_r(3) gives it.
struct CLocalTime {
    long offset; // seconds east of UTC
    int year, month, day, hour, minute;
};

// Local times of the moments (seconds since 1970) in a child process with these variables set
// (TZ, TZDIR): the test's own process and the machine keep their zone.
inline std::vector<CLocalTime>
cLocalTimes(const std::vector<std::pair<std::string, std::string>>& variables,
            const std::vector<std::int64_t>& moments) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        throw std::runtime_error("no pipe");
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("no child process");
    if (child == 0) {
        ::close(pipeEnds[0]);
        for (const auto& [name, value] : variables)
            ::setenv(name.c_str(), value.c_str(), 1);
        ::tzset();
        std::vector<CLocalTime> times;
        times.reserve(moments.size());
        for (const std::int64_t moment : moments) {
            const std::time_t at = moment;
            std::tm local{};
            ::localtime_r(&at, &local);
            times.push_back({local.tm_gmtoff, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                             local.tm_hour, local.tm_min});
        }
        const char* bytes = reinterpret_cast<const char*>(times.data());
        std::size_t left = times.size() * sizeof(CLocalTime);
        while (left > 0) {
            const auto written = ::write(pipeEnds[1], bytes, left);
            if (written <= 0)
                ::_exit(1);
            bytes += written;
            left -= std::size_t(written);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::vector<CLocalTime> times(moments.size());
    char* bytes = reinterpret_cast<char*>(times.data());
    std::size_t read = 0;
    const std::size_t total = times.size() * sizeof(CLocalTime);
    while (read < total) {
        const auto got = ::read(pipeEnds[0], bytes + read, total - read);
        if (got <= 0)
            break;
        read += std::size_t(got);
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (read != total || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the child process gave no local times");
    return times;
}

} // namespace DewlightTesting
