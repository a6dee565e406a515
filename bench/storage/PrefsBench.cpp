// What a durable preference write and a whole-file save cost on this disk.
// Set SQ_BENCH_DIR to measure a disk other than the temporary directory's;
// a tmpfs there makes every sync free and the figures meaningless.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/FileSystem.h"
#include "platform/storage/PreferenceStore.h"

namespace sq {
namespace {

class ScratchDir {
public:
    ScratchDir()
    {
        const char* base = std::getenv("SQ_BENCH_DIR");
        std::string pattern =
            (base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) /
            "sq-bench-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDir()
    {
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Per-call latency in microseconds, timed around the one call being measured
// so the bookkeeping stays out of the figures.
class Latencies {
public:
    explicit Latencies(benchmark::State& state) : state_(state)
    {
        samples_.reserve(static_cast<std::size_t>(state.max_iterations));
        cpuSamples_.reserve(static_cast<std::size_t>(state.max_iterations));
    }

    template <typename Call>
    void Time(Call&& call)
    {
        const rusage before = ThreadUsage();
        const double cpuStart = ThreadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        call();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const double cpu = ThreadCpuSeconds() - cpuStart;
        const rusage after = ThreadUsage();
        state_.SetIterationTime(took.count());
        samples_.push_back(took.count() * 1e6);
        cpuSamples_.push_back(cpu * 1e6);
        if (took.count() > 1e-3) {
            // Over a millisecond: did the call wait for the kernel (a
            // voluntary switch: a disk or a lock), or was it only pushed off
            // the processor by other work?
            ++slow_;
            if (after.ru_nvcsw > before.ru_nvcsw) ++slowWaited_;
            if (after.ru_nivcsw > before.ru_nivcsw) ++slowPreempted_;
            if (cpu > 1e-3) ++slowOnCpu_;
        }
    }

    void Report()
    {
        if (samples_.empty()) return;
        std::sort(samples_.begin(), samples_.end());
        std::sort(cpuSamples_.begin(), cpuSamples_.end());
        auto at = [](const std::vector<double>& v, double q) { return v[static_cast<std::size_t>(q * (v.size() - 1))]; };
        state_.counters["median_us"] = at(samples_, 0.50);
        state_.counters["p99_us"] = at(samples_, 0.99);
        state_.counters["max_us"] = samples_.back();
        // On a busy machine the wall-clock tail is mostly time spent off the
        // processor; the time a call actually ran tells them apart.
        state_.counters["p99_cpu_us"] = at(cpuSamples_, 0.99);
        state_.counters["max_cpu_us"] = cpuSamples_.back();
        // Calls above 1 ms of wall time; of those, the ones that waited in
        // the kernel, the ones pushed off the processor, and the ones that
        // ran over 1 ms on it.
        state_.counters["over_1ms"] = slow_;
        state_.counters["over_1ms_preempted"] = slowPreempted_;
        state_.counters["over_1ms_waited"] = slowWaited_;
        state_.counters["over_1ms_cpu"] = slowOnCpu_;
    }

private:
    static double ThreadCpuSeconds()
    {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }

    static rusage ThreadUsage()
    {
        rusage u{};
        ::getrusage(RUSAGE_THREAD, &u);
        return u;
    }

    benchmark::State& state_;
    std::vector<double> samples_, cpuSamples_;
    double slow_ = 0, slowWaited_ = 0, slowPreempted_ = 0, slowOnCpu_ = 0;
};

std::vector<std::string> Keys(int count)
{
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back("Stat" + std::to_string(i));
    return keys;
}

// A game keeps rewriting a few dozen keys: 10,000 writes, each timed alone.
// No write checkpoints, so the tail is a commit's own cost (the log grows
// until the next Save()).
void BM_DurableSetInt(benchmark::State& state)
{
    ScratchDir dir;
    auto store = PreferenceStore::Open(dir.path() + "/prefs.sqlite");
    if (store->IsInMemory()) {
        state.SkipWithError("no file store in the scratch directory");
        return;
    }
    const auto keys = Keys(64);
    Latencies latencies(state);
    int i = 0;
    for (auto _ : state) {
        const std::string& key = keys[static_cast<std::size_t>(i) % keys.size()];
        latencies.Time([&] { store->SetInt(key, i); });
        ++i;
    }
    latencies.Report();
}
BENCHMARK(BM_DurableSetInt)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(10000);

// Save() at a commit point, after the writes of a level (a few dozen keys
// rewritten `state.range(0)` times in all); the syncs of the fold are the cost.
void BM_Save(benchmark::State& state)
{
    ScratchDir dir;
    auto store = PreferenceStore::Open(dir.path() + "/prefs.sqlite");
    if (store->IsInMemory()) {
        state.SkipWithError("no file store in the scratch directory");
        return;
    }
    const auto keys = Keys(64);
    Latencies latencies(state);
    int i = 0;
    for (auto _ : state) {
        for (int w = 0; w < state.range(0); ++w, ++i)
            store->SetInt(keys[static_cast<std::size_t>(i) % keys.size()], i);
        latencies.Time([&] { store->Save(); });
    }
    latencies.Report();
}
BENCHMARK(BM_Save)->UseManualTime()->Unit(benchmark::kMicrosecond)->Arg(10)->Arg(100)->Iterations(300);

void BM_GetInt(benchmark::State& state)
{
    ScratchDir dir;
    auto store = PreferenceStore::Open(dir.path() + "/prefs.sqlite");
    const auto keys = Keys(64);
    for (std::size_t k = 0; k < keys.size(); ++k)
        store->SetInt(keys[k], static_cast<int>(k));
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(store->GetInt(keys[i++ % keys.size()]));
}
BENCHMARK(BM_GetInt)->Unit(benchmark::kMicrosecond);

void BM_WriteAndReadBack1KBText(benchmark::State& state)
{
    ScratchDir dir;
    const std::string path = dir.path() + "/UnlockedStats.data";
    std::string text;
    while (text.size() < 1024)
        text += "{\"stat\": " + std::to_string(text.size()) + "},\n";
    text.resize(1024);
    std::string read;
    std::string error;
    Latencies latencies(state);
    for (auto _ : state) {
        bool ok = true;
        latencies.Time([&] {
            ok = FileSystem::WriteAllText(path, text, &error) && FileSystem::ReadAllText(path, read, &error);
        });
        if (!ok || read != text) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    latencies.Report();
}
BENCHMARK(BM_WriteAndReadBack1KBText)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace sq
