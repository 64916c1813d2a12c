// This computer's settings file with many keys (a file that grew over years of accounts, or one
// padded by hand): opening it and a change written back must both stay linear in its size.

#include "platform/storage/FileUserDefaults.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>

namespace {

using DewlightPlatform::FileUserDefaults;
using DewlightPlatform::UserDefaultsValue;

FileUserDefaults::Contents manyKeys(int count) {
    FileUserDefaults::Contents contents;
    for (int i = 0; i < count; ++i)
        contents.values.emplace("account-" + std::to_string(i) + ".roziv.v1.p.1.writer.start",
                                UserDefaultsValue(std::string("{\"v\":540}")));
    return contents;
}

void BM_SettingsDecode(benchmark::State& state) {
    const QByteArray bytes = FileUserDefaults::encode(manyKeys(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(FileUserDefaults::decode(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes.size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SettingsDecode)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_SettingsEncode(benchmark::State& state) {
    const auto contents = manyKeys(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(FileUserDefaults::encode(contents));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SettingsEncode)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// What a person feels: the file opened at the start, and one setting changed and written.
void BM_SettingsOpenAndChange(benchmark::State& state) {
    QTemporaryDir temp;
    const std::filesystem::path file =
        std::filesystem::path(temp.path().toStdString()) / "defaults.json";
    {
        const QByteArray bytes =
            FileUserDefaults::encode(manyKeys(static_cast<int>(state.range(0))));
        std::ofstream(file, std::ios::binary).write(bytes.constData(), bytes.size());
    }
    int round = 0;
    for (auto _ : state) {
        FileUserDefaults defaults(file);
        defaults.setText("saturday", std::to_string(++round));
    }
}
BENCHMARK(BM_SettingsOpenAndChange)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
