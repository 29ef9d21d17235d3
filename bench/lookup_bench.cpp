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

// Each query beside the plain scan, under the name the results show.
struct PlateKey {
    const char* name;
    std::u16string_view province, letter;
};
constexpr PlateKey PlateKeys[] = {
    {"plate 京 + A", u"京", u"A"},
    {"plate 京 + (empty)", u"京", u""},
    {"plate (empty) + A", u"", u"A"},
    {"plate 云 + B (no match)", u"云", u"B"},
};

struct RegionKey {
    const char* name;
    std::u16string_view region;
};
constexpr RegionKey RegionKeys[] = {
    {"place 北京市", u"北京市"},
    {"place 广州", u"广州"},
    {"place 地区 (nothing left to search)", u"地区"},
    {"place 不存在的地方 (no match)", u"不存在的地方"},
};

void QueryByPlate(benchmark::State& state, const PlateKey& key) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(varnolix::QueryByPlate(key.province, key.letter));
    }
}

void PlainPlate(benchmark::State& state, const PlateKey& key) {
    for (auto _ : state) {
        std::u16string joined(key.province);
        joined += key.letter;
        benchmark::DoNotOptimize(varnolix::test_support::PlainScan(AsciiUpper(joined)));
    }
}

void QueryByRegion(benchmark::State& state, const RegionKey& key) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(varnolix::QueryByRegion(key.region));
    }
}

void PlainRegion(benchmark::State& state, const RegionKey& key) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(varnolix::test_support::PlainScan(AsciiUpper(NormaliseRegion(key.region))));
    }
}

// A pasted megabyte in the place field: the whole query, normalising included.
void QueryByRegionMegabyte(benchmark::State& state) {
    std::u16string region;
    while (region.size() < (1U << 20U)) {
        region += u"北京市地区a（）";
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(varnolix::QueryByRegion(region));
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (const PlateKey& key : PlateKeys) {
        benchmark::RegisterBenchmark((std::string(key.name) + ": Varnolix").c_str(), QueryByPlate, key);
        benchmark::RegisterBenchmark((std::string(key.name) + ": plain scan").c_str(), PlainPlate, key);
    }
    for (const RegionKey& key : RegionKeys) {
        benchmark::RegisterBenchmark((std::string(key.name) + ": Varnolix").c_str(), QueryByRegion, key);
        benchmark::RegisterBenchmark((std::string(key.name) + ": plain scan").c_str(), PlainRegion, key);
    }
    benchmark::RegisterBenchmark("place: a pasted megabyte", QueryByRegionMegabyte)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
