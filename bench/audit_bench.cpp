// The audit and the explanation beside the placement they check, on the automatic run's
// populations:  audit_bench [benchmark options]
#include <benchmark/benchmark.h>

#include "audit/audit.h"
#include "core/generator.h"
#include "core/placement.h"
#include "core/sort.h"

namespace {

// The first population after program start, initialised and sorted.
core::TablesPtr Sorted(const benchmark::State& state) {
  core::TablesPtr t = core::Tables::Create();
  t->TotStud = static_cast<int32_t>(state.range(0));
  t->TotCh = static_cast<int32_t>(state.range(1));
  core::Silent q;
  core::InitStudents(*t, q);
  core::InitSchools(*t);
  core::QSortStud(*t, q, 1, t->TotStud);
  return t;
}

void Place(benchmark::State& state) {
  const core::TablesPtr sorted = Sorted(state);
  core::TablesPtr t = core::Tables::Create();
  core::Silent q;
  for (auto _ : state) {
    state.PauseTiming();
    *t = *sorted;
    state.ResumeTiming();
    core::PlaceStudents(*t, q);
  }
}

void Audit(benchmark::State& state) {
  const core::TablesPtr t = Sorted(state);
  core::Silent q;
  core::PlaceStudents(*t, q);
  for (auto _ : state) {
    const audit::Result r = audit::Check(*t);
    if (r.total != 0) state.SkipWithError("violations found");
  }
}

void Explain(benchmark::State& state) {
  const core::TablesPtr t = Sorted(state);
  core::Silent q;
  core::PlaceStudents(*t, q);
  for (auto _ : state) benchmark::DoNotOptimize(audit::Explain(*t, 1));
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({100000, 30})->Args({200000, 100})->Unit(benchmark::kMillisecond);
}

BENCHMARK(Place)->Apply(Sizes);
BENCHMARK(Audit)->Apply(Sizes);
BENCHMARK(Explain)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
