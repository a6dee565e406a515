/*
 * Times saving and loading one small PlayerData record, each benchmark call working in a new
 * temporary directory with its setup outside the timed loop.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "records/PlayerData.h"

namespace {

sq::PlayerData FourSnakes()
{
    // 4 and 3 match the data below: four names and lock flags, and four rows of three skin flags.
    sq::PlayerData data(4, 3);
    std::vector<std::string> names{"Viper", "Cobra", "Mamba", "Python"};
    std::vector<sq::LockFlag> locked{false, true, true, true};
    std::vector<std::vector<sq::LockFlag>> skins(4, std::vector<sq::LockFlag>{false, true, true});
    data.setStats(names, locked, skins);
    return data;
}

std::string TempDir()
{
    // mkdtemp overwrites the X's in place, so this must be a writable array; the returned
    // std::string copies it before it goes out of scope.
    char tmpl[] = "/tmp/sq-bench-XXXXXX";
    return mkdtemp(tmpl);
}

// A durable whole-file write of the unlocked-snakes file (temp file, fsync, rename).
void BM_WriteUnlockedStats(benchmark::State& state)
{
    const std::string path = sq::PlayerData::FilePath(TempDir());
    sq::PlayerData data = FourSnakes();
    for (auto _ : state)
        benchmark::DoNotOptimize(data.WriteStats(data, path));
}
BENCHMARK(BM_WriteUnlockedStats)->Unit(benchmark::kMicrosecond);

void BM_ReadUnlockedStats(benchmark::State& state)
{
    const std::string path = sq::PlayerData::FilePath(TempDir());
    sq::PlayerData data = FourSnakes();
    // Written once, untimed, so that the loop has a file to read.
    data.WriteStats(data, path);
    sq::PlayerData reader(4, 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.ReadStats(path));
}
BENCHMARK(BM_ReadUnlockedStats)->Unit(benchmark::kMicrosecond);

}  // namespace
