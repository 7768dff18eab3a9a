// PG reader throughput on layout-like texts, repeated in one process: the object tree and the compact
// tree at 5 and 50 MB; the time must grow linearly.
#include "pgformat/pg_format.h"
#include "pgformat/pg_tree.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The text is deterministic (fixed seed) and repeats whole records until it reaches the requested
// size, so it can exceed that size by up to one record.
std::string MakeText(size_t bytes)
{
    std::mt19937 rng(11);
    std::string text;
    int n = 0;
    while (text.size() < bytes) {
        text += "// window " + std::to_string(n) + "\n";
        // The literal "\\\\" puts two backslash characters into the text, so the reader meets an
        // escaped backslash inside a quoted value.
        text += "WINDOW(NAME=W" + std::to_string(n) + ", TYPE=HTML, URL=\"html\\\\page" + std::to_string(rng() % 1000) +
                ".html\", VISIBLE=TRUE)\n{\n";
        text += "  position(X=" + std::to_string(rng() % 1000) + ", Y=-" + std::to_string(rng() % 1000) +
                ", WIDTH=300, HEIGHT=200);\n";
        text += "  globe(GLOBE=2, LAT=" + std::to_string(rng() % 90) + ".25, LON=-" + std::to_string(rng() % 180) +
                ".5, DIST=2000.0);\n}\n";
        ++n;
    }
    return text;
}

void BM_ReadPG(benchmark::State& state)
{
    // The argument is in mebibytes: 5 << 20 = 5,242,880 bytes.
    std::string text = MakeText(static_cast<size_t>(state.range(0)) << 20);
    for (auto _ : state) {
        std::vector<PGObject> objects;
        // A parse error fails the benchmark with the reader's message instead of timing a partial
        // read.
        try {
            ReadPG(text.c_str(), objects);
        } catch (const exception_readPG& error) {
            state.SkipWithError(error.message.c_str());
            return;
        }
        benchmark::DoNotOptimize(objects.data());
    }
    // Throughput is the whole text once per iteration, so the 5 MB and 50 MB runs can be compared
    // as rates.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_PGTree(benchmark::State& state)
{
    std::string text = MakeText(static_cast<size_t>(state.range(0)) << 20);
    for (auto _ : state) {
        PGTree tree;
        try {
            tree.Parse(text);
        } catch (const exception_readPG& error) {
            state.SkipWithError(error.message.c_str());
            return;
        }
        benchmark::DoNotOptimize(tree.BlockCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

} // namespace

// Results are reported in milliseconds because one iteration parses megabytes of text.
BENCHMARK(BM_ReadPG)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PGTree)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);
