// Keyword index lookups against the floor of an in-memory sorted array searched with the same
// comparison. "Warm": the probe's pages are in the 10-slot cache; "cold": random probes over the
// whole index, so every level below the root is a page read (from memory or from the file).
#include "alloc_counter.h"

#include "kwdindex/keyword_index.h"
#include "kwdwriter/kwd_writer.h"

#include "platform/files.h"
#include "platform/path_mapper.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A generated keyword set together with its built index, kept both in memory and on disk so the
// lookups can be compared against each other.
struct Fixture {
    std::vector<std::string> sorted; // the keywords in index order
    std::vector<uint8_t> bytes;      // the index file
    std::string path;                // the same bytes on disk
};

// Fixtures are built once per key count and cached for the rest of the run; the generator is
// seeded with the key count, so every size has the same keys each run.
Fixture& Get(int keys)
{
    static std::map<int, std::unique_ptr<Fixture>> cache;
    auto& slot = cache[keys];
    if (slot)
        return *slot;
    slot = std::make_unique<Fixture>();
    // The fold table is set up before both BuildIndex and the FoldCompare sort, since both compare
    // folded keys.
    InitAccentFoldTable();
    std::mt19937 rng(static_cast<unsigned>(keys));
    // Keys are drawn from the lowercase letters, a space and two high bytes; sizeof letters - 1
    // leaves out the terminating zero.
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz \xE9\xE8";
    std::vector<kwdwriter::Entry> entries;
    entries.reserve(static_cast<size_t>(keys));
    for (int k = 0; k < keys; ++k) {
        std::string key;
        // Each key is 6 to 15 characters long (6 + 0..9).
        for (size_t n = 6 + rng() % 10; n > 0; --n)
            key += letters[rng() % (sizeof letters - 1)];
        entries.push_back({key, {static_cast<int32_t>(rng()), k}});
    }
    kwdwriter::BuildIndex(entries, slot->bytes);
    for (auto& e : entries)
        slot->sorted.push_back(e.keyword);
    // A stable sort on FoldCompare, so keys that compare equal keep the order in which they were
    // generated.
    std::stable_sort(slot->sorted.begin(), slot->sorted.end(),
                     [](const std::string& a, const std::string& b) { return FoldCompare(a, b) < 0; });
    // One temporary directory per process, shared by every fixture size, and removed at exit by a
    // handler that is registered only once.
    static const std::string dir =
        std::filesystem::temp_directory_path() / ("atlas-kwd-bench-" + std::to_string(::getpid()));
    static bool cleanup = [] {
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
        return true;
    }();
    (void)cleanup;
    std::filesystem::create_directories(dir);
    slot->path = dir + "/index" + std::to_string(keys) + ".kwd";
    // The same bytes as the in-memory index are written to disk, so the file benchmark reads
    // exactly the index the memory benchmarks use.
    files::WriteAll(slot->path, slot->bytes.data(), slot->bytes.size());
    return *slot;
}

// A fixed seed gives every benchmark the same probe sequence for a fixture; probes are existing
// keys, so each lookup has an exact match and duplicates are possible.
std::vector<std::string> Probes(const Fixture& f, size_t n)
{
    std::mt19937 rng(1);
    std::vector<std::string> probes;
    for (size_t k = 0; k < n; ++k)
        probes.push_back(f.sorted[rng() % f.sorted.size()]);
    return probes;
}

// Allocations made since before, averaged over the iterations: 2048 allocations over 1024 lookups
// reports 2.
void Report(benchmark::State& state, long long allocationsBefore)
{
    state.counters["allocs_per_lookup"] = benchmark::Counter(
        static_cast<double>(g_allocations.load() - allocationsBefore) / static_cast<double>(state.iterations()));
}

void BM_SortedArrayLowerBound(benchmark::State& state)
{
    Fixture& f = Get(static_cast<int>(state.range(0)));
    auto probes = Probes(f, 4096);
    size_t k = 0;
    for (auto _ : state) {
        // k & 4095 cycles through the 4096 probes without a modulo, because 4096 is a power of
        // two.
        const std::string& p = probes[k++ & 4095];
        auto it = std::lower_bound(f.sorted.begin(), f.sorted.end(), p,
                                   [](const std::string& a, const std::string& b) { return FoldCompare(a, b) < 0; });
        benchmark::DoNotOptimize(it);
    }
}

void BM_LowerBoundWarm(benchmark::State& state)
{
    Fixture& f = Get(static_cast<int>(state.range(0)));
    KWDIndexQuery q;
    q.OpenMemory(f.bytes.data(), f.bytes.size());
    std::string probe = Probes(f, 1)[0];
    // One lookup before counting warms the page cache, so the timed loop finds the probe's pages
    // already cached.
    q.LowerBound(probe.c_str());
    long long before = g_allocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(q.LowerBound(probe.c_str()));
    Report(state, before);
}

void BM_LowerBoundCold(benchmark::State& state)
{
    Fixture& f = Get(static_cast<int>(state.range(0)));
    KWDIndexQuery q;
    q.OpenMemory(f.bytes.data(), f.bytes.size());
    auto probes = Probes(f, 4096);
    size_t k = 0;
    long long before = g_allocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(q.LowerBound(probes[k++ & 4095].c_str()));
    Report(state, before);
}

void BM_LowerBoundColdFile(benchmark::State& state)
{
    Fixture& f = Get(static_cast<int>(state.range(0)));
    KWDIndexQuery q;
    // A file that cannot be opened marks the benchmark as failed instead of timing nothing.
    if (!q.Open(f.path.c_str())) {
        state.SkipWithError("cannot open the index file");
        return;
    }
    auto probes = Probes(f, 4096);
    size_t k = 0;
    long long before = g_allocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(q.LowerBound(probes[k++ & 4095].c_str()));
    Report(state, before);
}

void BM_SortedArrayByOrdinal(benchmark::State& state)
{
    Fixture& f = Get(static_cast<int>(state.range(0)));
    std::mt19937 rng(3);
    char text[256];
    for (auto _ : state) {
        const std::string& s = f.sorted[rng() % f.sorted.size()];
        // Keys are at most 15 bytes, so the copy with its terminator fits in the 256-byte buffer.
        std::memcpy(text, s.c_str(), s.size() + 1);
        benchmark::DoNotOptimize(text);
    }
}

void BM_ByOrdinalWarm(benchmark::State& state)
{
    // A list box scrolling: neighbouring ordinals.
    Fixture& f = Get(static_cast<int>(state.range(0)));
    KWDIndexQuery q;
    q.OpenMemory(f.bytes.data(), f.bytes.size());
    int count = q.Count();
    // The walk starts in the middle and jumps back there at the last ordinal, so consecutive reads
    // always fall on neighbouring entries.
    int i = count / 2;
    char text[256];
    long long before = g_allocations.load();
    for (auto _ : state) {
        q.GetText(text, sizeof text, i);
        i = i + 1 < count ? i + 1 : count / 2;
        benchmark::DoNotOptimize(text);
    }
    Report(state, before);
}

void BM_ByOrdinalCold(benchmark::State& state)
{
    Fixture& f = Get(static_cast<int>(state.range(0)));
    KWDIndexQuery q;
    q.OpenMemory(f.bytes.data(), f.bytes.size());
    std::mt19937 rng(3);
    int count = q.Count();
    char text[256];
    long long before = g_allocations.load();
    for (auto _ : state) {
        // Random ordinals in [0, count), from the same seed as the sorted-array baseline.
        q.GetText(text, sizeof text, static_cast<int>(rng() % static_cast<unsigned>(count)));
        benchmark::DoNotOptimize(text);
    }
    Report(state, before);
}

} // namespace

// Each benchmark runs with 10,000, 100,000 and 1,000,000 keys.
BENCHMARK(BM_SortedArrayLowerBound)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_LowerBoundWarm)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_LowerBoundCold)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_LowerBoundColdFile)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_SortedArrayByOrdinal)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_ByOrdinalWarm)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_ByOrdinalCold)->Arg(10000)->Arg(100000)->Arg(1000000);
