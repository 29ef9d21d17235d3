// Query speed against the plain algorithm that copies and folds every line,
// measured side by side in one run.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "lookup/plate_query.h"
#include "tests/plain_scan.h"

namespace {

using varnolix::AsciiUpper;
using varnolix::NormaliseRegion;

struct PlateKey {
    std::u16string_view province, letter;
};
constexpr PlateKey PlateKeys[] = {{u"京", u"A"}, {u"京", u""}, {u"", u"A"}, {u"云", u"B"}};
constexpr std::u16string_view RegionKeys[] = {u"北京市", u"广州", u"地区", u"不存在的地方"};

void QueryByPlate(benchmark::State& state) {
    const PlateKey& key = PlateKeys[state.range(0)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(varnolix::QueryByPlate(key.province, key.letter));
    }
}

void NaivePlate(benchmark::State& state) {
    const PlateKey& key = PlateKeys[state.range(0)];
    for (auto _ : state) {
        std::u16string joined(key.province);
        joined += key.letter;
        benchmark::DoNotOptimize(varnolix::test_support::PlainScan(AsciiUpper(joined)));
    }
}

void QueryByRegion(benchmark::State& state) {
    const std::u16string_view region = RegionKeys[state.range(0)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(varnolix::QueryByRegion(region));
    }
}

void NaiveRegion(benchmark::State& state) {
    const std::u16string_view region = RegionKeys[state.range(0)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(varnolix::test_support::PlainScan(AsciiUpper(NormaliseRegion(region))));
    }
}

// A pasted megabyte in the place field: the whole query, normalising included.
void QueryByRegionMegabyte(benchmark::State& state) {
    std::u16string region;
    while (region.size() < (1u << 20)) {
        region += u"北京市地区a（）";
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(varnolix::QueryByRegion(region));
    }
}
BENCHMARK(QueryByRegionMegabyte)->Unit(benchmark::kMillisecond);

// Arguments index the key tables above: 京A, 京 + empty, empty + A, 云B
// (no match); 北京市, 广州, 地区, a place that is not there.
BENCHMARK(QueryByPlate)->DenseRange(0, 3);
BENCHMARK(NaivePlate)->DenseRange(0, 3);
BENCHMARK(QueryByRegion)->DenseRange(0, 3);
BENCHMARK(NaiveRegion)->DenseRange(0, 3);

}  // namespace

BENCHMARK_MAIN();
