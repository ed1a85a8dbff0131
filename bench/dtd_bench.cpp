// Reading a DTD whose content model is built from many parameter entities,
// and matching children against a long run of optional members. The
// entities are expanded in one scan of the text per pass, so the time grows
// with the DTD, not with its length times the number of entities; the
// matcher keeps each member's ends as a set, so a run of optional members
// costs members × children, where it doubled with every member.
//
//   cmake -B build-bench -DQW_BENCH=ON && cmake --build build-bench --target qw_dtd_bench
//   build-bench/bench/qw_dtd_bench
#include <benchmark/benchmark.h>

#include <string>

#include "qw/engine/dtd.hpp"

namespace {

using namespace qw;

// n entities of one name each, and one choice of every one of them.
std::string entity_dtd(std::int64_t n) {
  std::string s;
  for (std::int64_t i = 0; i < n; ++i) s += "<!ENTITY % p" + std::to_string(i) + " \"b" + std::to_string(i) + "\">";
  s += "<!ELEMENT a (";
  for (std::int64_t i = 0; i < n; ++i) s += (i ? " | %p" : "%p") + std::to_string(i) + ";";
  return s + ")*>";
}

void BM_ParseDtdWithEntities(benchmark::State& state) {
  const std::string text = entity_dtd(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(engine::parse_dtd(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseDtdWithEntities)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

// (a?, a?, …, a?) against as many a children.
void BM_MatchOptionalMembers(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  std::string text = "<!ELEMENT x (";
  for (std::int64_t i = 0; i < n; ++i) text += i ? ", a?" : "a?";
  const auto dtd = engine::parse_dtd(text + ")>");
  if (!dtd) {
    state.SkipWithError(dtd.error().c_str());
    return;
  }
  const engine::Names names(static_cast<std::size_t>(n), "a");
  for (auto _ : state) benchmark::DoNotOptimize(engine::match_dtd_content_model(dtd->elements[0].content.model, names, 0));
  state.SetComplexityN(n);
}
BENCHMARK(BM_MatchOptionalMembers)->RangeMultiplier(2)->Range(16, 256)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
